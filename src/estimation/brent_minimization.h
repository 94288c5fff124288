// TBrentMinimization: one maximisation of an objective (TObjective) over the simple
// parameters of a parameter set.  Each cycle optimises every free simple parameter in
// turn by Brent's method inside a search range that shrinks from cycle to cycle, the
// others held at their current values; the best set seen is kept apart from the working
// set, which goes back to it after resetAfter cycles without improvement.  From cycle
// minLoops on, the reference parameters stay at their best values and the objective
// leaves the monomorphic sites out.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "estimation/lhood_objective.h"
#include "estimation/result_files.h"
#include "parameters/sample_parameters.h"

// The settings of a search (from the command line: -n, -L, -l, -w, -z, -y, -q).
struct TSearchOptions {
  int simsPerLhood = 0;     // genealogies per likelihood at the start
  int maxSimsPerLhood = 0;  // at most, the count growing by 5000 per cycle
  int minLoops = 0;         // cycles before the reference parameters are left out
  int numLoops = 1;         // cycles
  double tol = 0.01;        // relative tolerance of a Brent step
  double finalRange = 1.0;  // the last cycle's range as a fraction of the first
  int resetAfter = 0;       // cycles without improvement before the best values return
                            // (0: never)
  bool console = true;      // progress of every step on the console
  // The search of the estimation by default; all false is the classic search.
  bool commonStreams = false;     // a step's evaluations share their random streams
  bool rangeTolerance = false;    // a step's tolerance is tol x its prior range / 20 (on its
                                  // scale), not tol x |value|
  bool independentLhood = false;  // the best values are scored again on fresh streams
  bool countEvaluations = false;  // ".brent_lhoods" lines end with the evaluations so far
  bool bracketedSteps = false;    // a step brackets the maximum outward from the current
                                  // value before Brent's search (bracketedBrentMinimize)
  // Cycles of Powell's conjugate-direction search (TConjugateDirections) instead of one
  // parameter at a time: in the box of the priors (log10 values for log-uniform ones,
  // each scaled to 0 .. 1), on the streams of the initial likelihood throughout, from the
  // best of the initial values and a few spread draws, ending once a cycle gains less
  // than kConvergedGain after leastLoops cycles.  A search with a parameter-range
  // parameter keeps the cycles of single parameters.
  bool conjugateDirections = false;
  int leastLoops = 1;     // cycles before a search that gains nothing more may end (-l)
  uint64_t drawSeed = 0;  // the seed of the spread starting draws
};

// A cycle of the conjugate-direction search that gains less log10 likelihood than this
// ends it: far less than the log10 unit a user reads as a difference between estimates.
constexpr double kConvergedGain = 0.01;

// The options of the default search: those of `classic` with common random numbers, the
// range tolerance, bracketed steps, the independent likelihood of the result and the
// evaluation counts.
TSearchOptions withCommonStreams(TSearchOptions classic);
// The options of the default search: withCommonStreams and the conjugate directions.
TSearchOptions withConjugateDirections(TSearchOptions classic);

// The stream keys of the common random numbers: a Brent step of cycle c and parameter i
// (c = -1: the initial values), and the fresh streams of the independent likelihood.
uint64_t stepStreamKey(int c, int i);
constexpr uint64_t kIndependentStreamKey = uint64_t{1} << 63;

class TBrentMinimization {
 public:
  // `work` is the working set the search moves; `stepLines` receives one line per Brent
  // step (the values and the likelihood).  All must outlive the search.
  TBrentMinimization(TObjective& objective, TSampleParameters& work, const TSearchOptions& options,
                     std::ostream& stepLines);

  // The cycles, from the working set whose likelihood is `initial`; the best set is then
  // in bestParams with bestLhood.  False when the search must end early (the messages
  // written; `fatal` when a report ends the program, `stopped` on a stop request).
  bool run(double initial);

  // Likelihood of a whole parameter set, which becomes the working set.
  double computeLhood(const TSampleParameters& params);
  // Likelihood after parameter `index` takes `value` (an integer parameter keeps the
  // real value, the model receives its nearest integer).
  double computeLhoodForParameterNew(int index, double value);
  // The working set becomes a copy of `params`, with its derived values.
  void takeValues(const TSampleParameters& params);
  // Parameter `index` takes `value`, with the derived values.
  void setParameterValue(int index, double value);
  // The position of a parameter-range parameter (paramIndex == index) within its
  // bounds, and every complex parameter.
  void updateComplexParameterValues(int index);

  TObjective& objective;
  TSampleParameters& workParams;
  TSearchOptions options;
  std::ostream& lhoodStream;
  TSampleParameters bestParams;
  double bestLhood = kWorstLhood;
  int simsPerLhood = 0;  // genealogies per likelihood in the current cycle
  int curParam = -1;
  bool logScale = false;  // the current step searches log10 values
  bool fatal = false;     // a report that ends the program was written
  int evaluations = 0;    // likelihoods computed so far
  // Asked before and after every evaluation (the user's SIGINT or SIGTERM by default):
  // once true, no likelihood is computed any more, the step under way is dropped and
  // the search ends with `stopped` set.  `cycle` and curParam then tell where.
  std::function<bool()> stopRequested;
  bool stopped = false;
  int cycle = -1;     // the cycle under way (-1: the initial likelihood)
  int stepsDone = 0;  // Brent steps completed (one line of the step file each)

 private:
  void initialiseSearchRanges();
  void leaveOutReferenceParameters();
  bool optimiseParameter(int i, int c, double shrink, double& lastLhood, bool& improved);
  void showProgress(int c, int i);
  // The conjugate-direction search (conjugate_cycles.cpp); the parameters it moves.
  bool runDirections();
  bool directionsApply() const;
  std::vector<int> boxParameters(bool withReference) const;
  std::vector<double> toBox(const std::vector<int>& moved) const;
  void fromBox(const std::vector<int>& moved, const std::vector<double>& z);
  bool startFromBestDraw(const std::vector<int>& moved);
  bool writeDirectionLine(int c, int i, double lhood);
  // The line of a step in the step file: the working set, the likelihood and, when
  // counted, the evaluations so far.
  void writeStepLine(int i, double lhood);
  // The end of the progress line and the count of evaluations.
  void endProgress() const;
  // The likelihood of the working set, unless a stop is requested (kWorstLhood then).
  double evaluate();

  // The first bracketing step of each parameter (on its scale): twice its last move, at
  // least four tolerances; a tenth of its range before its first step (0).
  std::vector<double> bracketSteps;
  double startedAt = 0;  // seconds, for the progress line
  int stepsPlanned = 0;
};

// The outcome of a maximisation: the best values and their likelihood (kWorstLhood when
// the run failed or a result could not be written), and whether the program must stop.
struct TSearchResult {
  TSampleParameters bestParams;
  double bestLhood = kWorstLhood;
  std::optional<double> independentLhood;  // of the best values on fresh streams (when asked)
  bool fatal = false;
  bool stopped = false;  // a stop request ended the search: no result file was written
  TResultFiles files;    // the files of the search, written or not
};

// "cycle 2 of 5, at the step of NPOP" (or "at the initial likelihood"): where a stopped
// search was.
std::string stopPlace(const TBrentMinimization& b);

// One maximisation by Brent's method of the objective's likelihood over the parameters
// of its settings (the template's parameter set is the working set), in the output
// folder of the settings: the ".brent_lhoods" file, one line per Brent step, then the
// result files of the best values (result_files.h) and, after a switch to reference
// parameters, "_maxL.rsf".  A stop request (SIGINT, SIGTERM) ends it at the next
// evaluation: ".brent_lhoods" keeps the steps completed and its closing line, no other
// result file is written, and the result says `stopped`.  In a connection search (connectionResults
// set) the model is first rebuilt from the current values, and the run ends by appending its best
// values and likelihoods to the search's results instead of writing its own result files.
TSearchResult performBrenMinimization(TLhoodObjective& objective, const TSearchOptions& options,
                                      std::ostream* connectionResults = nullptr);
