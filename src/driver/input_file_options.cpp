/*
 * Turns the input-file options of the command line into the file names of a run: a parameter file
 * (-i) alone, or a template (-t) with a definition file (-f or -F), an estimation file (-e) or
 * both, plus the number of draws (-E or -M). evaluateInputFiles picks the branch, and
 * evaluateTemplateFiles checks the extensions and which combinations are allowed. The likelihood
 * file name is derived from the parameter file, the definition file or the template.
 * evaluateNumSims reads -n. evaluateFilePresence is a later, separate step that checks each named
 * file can be read.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

#include "driver/option_steps.h"
#include "driver/option_values.h"
#include "foundation/utilities.h"
#include "model/sim_settings.h"

namespace {

my_string withoutExtension(const char* name) {
  my_string base(name);
  base.remove_extension();
  return base;
}

// The base, after remove_extension, is both the folder and the file stem: base + "/" + base +
// ".lhoods".
my_string lhoodFileFor(const char* name) {
  my_string base = withoutExtension(name);
  return base + "/" + base + ".lhoods";
}

// Number of parameter draws of a template run with an estimation file.
bool evaluateParamDraws(AnyOption& options, TRunOptions& run) {
  // With -F the definition comes from the estimation, so a single draw is made and -E is not read.
  if (run.definitionFromEstimation) {
    run.numParamDraws = 1;
    return true;
  }
  // -E is cut to its integer part before the range check: "3.9" gives 3, while "0.5" gives 0 and
  // is refused as too small.
  if (const char* draws = options.getValue("numest"))
    return roundedNumberInRange("-E", draws, TRounding::integerPart, 1, kIntMax, run.numParamDraws);
  // Without -E, -M alone means a single draw.
  if (options.getFlag("maxlhood")) {
    run.numParamDraws = 1;
    return true;
  }
  std::cerr << "Need to specify how many estimations to perform (-E numest) when option -e is "
               "activated\n";
  options.printUsage();
  return false;
}

bool evaluateEstimationFile(AnyOption& options, TRunOptions& run) {
  const char* est = options.getValue("estfile");
  // Without -e there is no estimation file and one parameter set is run.
  if (!est) {
    run.numParamDraws = 1;
    return true;
  }
  if (!my_string(est).contains(".est")) {
    std::cerr << "Invalid estimation file name \"" << est
              << "\". Lack of \".est\" extension. Exiting program.\n";
    return false;
  }
  run.estimationFileName = est;
  run.hasEstimationFile = true;
  if (!evaluateParamDraws(options, run)) return false;
  // The .params file takes its name from the template, not from the estimation file.
  run.paramsFileName = withoutExtension(run.templateFileName.c_str()) + ".params";
  return true;
}

bool evaluateTemplateFiles(AnyOption& options, TRunOptions& run) {
  const char* tpl = options.getValue("tplfile");
  // evaluateInputFiles calls this only after finding -t, so tpl is not null here.
  if (!my_string(tpl).contains(".tpl")) {
    std::cerr << "Invalid template file name \"" << tpl
              << "\". Lack of \".tpl\" extension. Exiting program.\n";
    return false;
  }
  run.isTemplateRun = true;
  run.templateFileName = tpl;
  run.switches.templateFileName = tpl;
  // The parameter file a template run writes for each parameter set.
  run.switches.parFileName = withoutExtension(tpl) + ".par";
  if (const char* def = options.getValue("dfile")) {
    run.definitionFileName = def;
    run.hasDefinitionFile = true;
  }
  // Read after -f, so -F overwrites the definition file name when both are given.
  if (const char* def = options.getValue("dFile")) {  // wins over -f
    run.definitionFileName = def;
    run.hasDefinitionFile = true;
    run.definitionFromEstimation = true;
  }
  // This is computed before -e is read, so the estimation file never names the likelihood file.
  run.lhoodFileName = lhoodFileFor(run.hasDefinitionFile ? run.definitionFileName.c_str() : tpl);
  if (!evaluateEstimationFile(options, run)) return false;
  if (!run.hasDefinitionFile && !run.hasEstimationFile) {
    std::cerr << "Need to specify parameter a definition file name (-d *.def) or\n"
              << "\na parameter estimation file (-e *.est) if template input file is used\n";
    options.printUsage();
    return false;
  }
  // -F together with -e is allowed, since -F needs the estimation file; only -f together with -e
  // is refused.
  if (run.hasDefinitionFile && !run.definitionFromEstimation && run.hasEstimationFile) {
    std::cerr << "Cannot define both a parameter definition file name (-d *.def) and \n"
              << "\na parameter estimation file (-e *.est) if template input file is used\n"
              << "You need to specify how parameters are substituted into template file\n";
    options.printUsage();
    return false;
  }
  return true;
}

// A directory opens like a file on Linux but cannot be read as one: it counts as missing.
// The file is not opened here: a named pipe gives its text to one opening only, the
// reading that follows.
bool canOpen(const my_string& name) {
  struct stat info;
  // A failed stat or a directory counts as missing before permissions are checked.
  if (stat(name.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return access(name.c_str(), R_OK) == 0;
}

void reportMissing(const my_string& name, bool exiting) {
  std::cerr << "Unable to open input file (" << name << ")" << (exiting ? ". Exiting program." : "")
            << "\n";
}

}  // namespace

bool evaluateInputFiles(AnyOption& options, TRunOptions& run) {
  // -i wins: when it is given, every template option is ignored.
  if (const char* par = options.getValue("ifile")) {
    run.parameterFileName = par;
    run.lhoodFileName = lhoodFileFor(par);
    run.numParamDraws = 1;
    return true;
  }
  if (!options.getValue("tplfile")) {
    std::cerr << "Need to specify parameter file name or template file name\n";
    options.printUsage();
    return false;
  }
  return evaluateTemplateFiles(options, run);
}

bool evaluateNumSims(AnyOption& options, TRunOptions& run) {
  const char* sims = options.getValue("numsims");
  if (!sims) {
    std::cerr << "Need to specify how many simulations to perform using -n option\n";
    options.printUsage();
    return false;
  }
  // This screens out non-numbers first so that the message names -n; readWholeNumber then refuses
  // fractions.
  if (!readNumberText(sims).isNumber) {
    std::cerr << "Need to specify how many simulations to perform after -n option\n";
    options.printUsage();
    return false;
  }
  double value = 0;
  if (!readWholeNumber("-n", sims, value)) return false;  // "1e6" is a million, "2.5" no count
  // Zero gets its own message here, although the range check below would also refuse it as less
  // than 1.
  if (value == 0) {
    std::cerr << "Invalid number of simulation to be performed after -n option. Aborting program"
              << "\n";
    return false;
  }
  return numberInRange("-n", sims, value, 1, kIntMax, run.numSims);
}

bool evaluateFilePresence(const TRunOptions& run) {
  // A missing parameter file is reported without "Exiting program".
  if (!run.isTemplateRun) {
    if (canOpen(run.parameterFileName)) return true;
    reportMissing(run.parameterFileName, false);
    return false;
  }
  // Some faults of a template run are all reported before the run stops.
  bool ok = true;
  if (!canOpen(run.templateFileName)) {
    reportMissing(run.templateFileName, true);
    ok = false;
  }
  // A missing estimation file with no definition file stops at once, skipping the checks below.
  if (!run.hasDefinitionFile && run.hasEstimationFile && !canOpen(run.estimationFileName)) {
    reportMissing(run.estimationFileName, false);
    return false;
  }
  if (run.definitionFromEstimation) {
    if (!run.hasEstimationFile) {
      std::cerr << "Need an est file to be able to recompute complex parameters from def file"
                << "\n";
      ok = false;
    } else if (!canOpen(run.estimationFileName)) {
      reportMissing(run.estimationFileName, true);
      ok = false;
    }
  }
  // Returns at once, but any faults found above have already been printed.
  if (run.hasDefinitionFile && !canOpen(run.definitionFileName)) {
    reportMissing(run.definitionFileName, true);
    return false;
  }
  return ok;
}
