// TBrentMinimization: one maximisation of the composite likelihood of the observed
// spectra over the parameters of a template model.  Each cycle optimises every free
// simple parameter in turn by Brent's method inside a search range that shrinks from
// cycle to cycle, the others held at their current values; each likelihood is
// estimated from the expected spectra of simsPerLhood genealogies of the model rebuilt
// in memory from the template.  The best set seen is kept apart from the working set.
#pragma once

#include <iosfwd>
#include <string>

#include "model/run_switches.h"
#include "model/sim_settings.h"
#include "parameters/param_values.h"
#include "parameters/sample_parameters.h"
#include "sfs/obs_afs.h"
#include "simulation/expected_sfs_simulator.h"

// The likelihood of a failed run, and of an evaluation whose model or genealogies
// failed: below any likelihood the search can meet.
constexpr double kWorstLhood = -3.4028234663852886e38;

class TBrentMinimization {
 public:
  // Stores the four values; paramValues becomes the texts of the settings' parameters.
  void setupBrenMinimizationSettings(int sims, int maxSims, std::ostream* stream,
                                     TSimSettings* simSettings);
  // Likelihood of the current model: the expected spectra of simsPerLhood genealogies,
  // made relative and scored against the last observation of each kind requested (the
  // sum of the two with -m and -d).  kWorstLhood when the genealogies failed.
  double computeLhoodBySimulationNoRec();
  // Likelihood of a whole parameter set, which becomes the working set.
  double computeLhood(const TSampleParameters& params);
  // Likelihood after parameter `index` takes `value` (an integer parameter keeps the
  // real value, the model receives its nearest integer).
  double computeLhoodForParameterNew(int index, double value);
  // The working set becomes a copy of `params`, with its texts and derived values.
  void takeValues(const TSampleParameters& params);
  // Parameter `index` takes `value`, with its text and the derived values.
  void setParameterValue(int index, double value);
  // The position of a parameter-range parameter (paramIndex == index) within its
  // bounds, every complex parameter and every value text.
  void updateComplexParameterValues(int index);

  int curParam = -1;
  TSampleParameters bestParams;
  TSampleParameters* workParams = nullptr;
  TSimSettings* settings = nullptr;
  TParamValues paramValues;
  int simsPerLhood = 0;
  int maxSimsPerLhood = 0;
  std::ostream* lhoodStream = nullptr;
  bool logScale = false;
  double bestLhood = kWorstLhood;

  // --- what the evaluations run on (set by the run) ------------------------------------
  TExpectedSFSSimulator* sfs = nullptr;  // the collection rebuilt at every evaluation
  const TObsAFS* observed = nullptr;
  GlobalRandom* generator = nullptr;  // of the rebuilt collection
  int failedEvaluations = 0;          // model or genealogies that could not be made
  bool fatal = false;                 // a report that ends the program was written

 private:
  void rewriteText(int i);
  bool rebuildModel();
  double rebuildAndScore();
};

// One maximisation run in the output folder of the settings (genericName/): the
// ".brent_lhoods" file, one line per Brent step, then "_maxL.par", ".bestlhoods", ".pv",
// "_maxL.rsf" after a switch to reference parameters, and the expected spectra when the
// model asks for them.  `switches` is the run's: its console output is off while the
// search runs, and the reference switch turns off the monomorphic class; both are
// restored.  The result's bestLhood is kWorstLhood when the run failed (messages
// written); `fatal` when a report ends the program.
// In a connection search (connectionResults set) the model is first rebuilt from the
// current values, and the run ends by appending its best values and likelihoods to the
// search's results instead of writing its own result files.
TBrentMinimization performBrenMinimization(TSimSettings& settings, TRunSwitches& switches,
                                           TExpectedSFSSimulator& sfs, const TObsAFS& observed,
                                           GlobalRandom& generator, int simsPerLhood,
                                           int maxSimsPerLhood, int minLoops, int numLoops,
                                           std::ostream* connectionResults = nullptr);

// A result file of the parameter set: its output folder, the model's name and `suffix`.
std::string resultFileName(const TSimSettings& s, const char* suffix);

// The maximum likelihood the observed spectra allow: with both kinds of spectra the sum
// of the two kinds', as the likelihoods of the search are.
double maxObservedLhood(const TObsAFS& observed, const TRunSwitches& switches);

// The result files of the best values: ".bestlhoods" (the names, then the values with
// the best and the maximum observed likelihoods) and ".pv" (every simple parameter, to
// restart from with --initValues).  False when one cannot be written.
bool writeBestValueFiles(const TSimSettings& s, const TSampleParameters& params, double best,
                         double maxObs);

// A line of best values: the parameters, the best likelihood and the maximum observed
// one (3 decimals), and a line end.
void writeBestValuesLine(std::ostream& out, const TSampleParameters& params, double best,
                         double maxObs);
