// TRunContext: what the parameter sets of a run share (options, generators, the files
// every parameter set appends to, the definitions of a template run), and how one
// parameter set ended.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "driver/run_options.h"
#include "driver/run_seed.h"
#include "driver/template_run.h"
#include "genetics/mrca_report.h"
#include "model/sim_settings.h"
#include "output/nexus_trees.h"
#include "parameters/template_parameters.h"
#include "sfs/obs_afs.h"

// The files every parameter set of a run appends to.
struct TRunReports {
  TNexusTreeFiles trees;
  TMRCAReport mrcaReport;
};

struct TRunContext {
  TRunContext(TRunOptions& options, TRunGenerators& runGenerators, uint64_t runSeed)
      : run(options),
        modelSwitches(options.switches),
        generators(runGenerators),
        seed(runSeed),
        paramsTable(options) {}
  TRunOptions& run;
  // The switches the parameter sets are read and simulated under (their settings and
  // the spectra kept for the run read them): the command line's, but without SNP
  // ascertainment once a model of the run could not give ascertained data, so that the
  // refusal is reported once and holds for the later sets.  run.switches stay as read.
  TRunSwitches modelSwitches;
  TRunGenerators& generators;
  uint64_t seed;
  int numIterations = 1;
  std::string modelText;               // a piped parameter file, opened once for every set
  TTemplateParameters templateParams;  // a template run's definitions, read once
  TRunReports reports;                 // one set of tree files and one MRCA report
  TParamsTable paramsTable;            // the parameter values of a template run
  // Frequency data: the observed spectra (read by the first parameter set) and the
  // likelihood file with one line per parameter set.
  std::unique_ptr<TObsAFS> observedSFS;
  // No observed spectrum file was there: the expected spectra are written (OUTEXP)
  // without a likelihood, observedSFS holding no observation.
  bool observationsAbsent = false;
  std::ofstream lhoodFile;
  // The parameter file the current set of a template run moved into the output folder
  // (empty before the move).
  std::string keptParFile;
};

// How a parameter set ended: a failure to read or check its model stops the run at
// once; a failed simulation or an output that could not be written ends it after the
// end-of-run messages.
enum class TIterationOutcome { done, stop, failed, interrupted };

// --- steps every mode of a parameter set shares (run_sequence.cpp) ---------------------
// The simulation-conditions file took every write so far (true when it is not open).
bool conditionsFileIntact(TSimSettings& settings);
// "orvenna<digit> is building <n> genealogies ..." and the seed in the conditions file.
void announceGenealogies(TSimSettings& settings, const TRunContext& context,
                         long long numGenealogies);
// The end-of-iteration lines on the console and in the conditions file; false when the
// conditions file could not be written.
bool reportIterationDone(TSimSettings& settings, const TRunOptions& run, int k, int numIterations);
// In a template run, moves the parameter file of set k into the output folder
// (moveTemplateParFile) and remembers it in context.keptParFile; true in other runs.
bool keepTemplateParFile(TRunContext& context, const TSimSettings& settings, int k);
// A parameter set that ends without any data (stopped before its first result, or
// failed) leaves nothing: the parameter file it kept and its simulation-conditions file
// are removed.
void discardParameterSetFiles(TRunContext& context, TSimSettings& settings);
