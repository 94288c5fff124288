// The steps of a template run: the parameter definitions read once for the run, the
// parameter file of each parameter set substituted from the template, moved into the
// output folder, and the table of the values drawn.
#pragma once

#include <fstream>
#include <string>

#include "driver/run_options.h"
#include "foundation/global_random.h"
#include "model/sim_settings.h"
#include "parameters/template_parameters.h"

// Reads the estimation and definition files of a template run into `params` and sets
// the number of parameter sets; false, with the message, when one cannot be read.
bool readTemplateDefinitions(const TRunOptions& run, TTemplateParameters& params,
                             int& numIterations);

// Warns when the parameter file the run will write already exists: the run replaces it.
void warnAboutReplacedParFile(const TRunOptions& run);

// Gives `settings` the parameter values of parameter set k (initial values, a draw from
// the priors or definition line k), writes its parameter file from the template and
// reads it.  False, with the failure lines, when any step fails.
bool readTemplateIteration(TSimSettings& settings, const TRunOptions& run, GlobalRandom& generator,
                           int k);

// The deme to connect of a connection search gets its first sink and that sink's range
// of connection times, the values are drawn again (or taken from the definition line)
// and the parameter file written and read again.  False, with the message, when any
// step fails.
bool assignInitialConnectionTimeBeforeFirstParameterDraw(TSimSettings& settings,
                                                         const TRunOptions& run,
                                                         GlobalRandom& generator, int k);

// Moves the parameter file of parameter set k into the output folder as
// <name>_<k + 1>.par (keptParFileName); false, with the message, when it cannot be moved.
bool moveTemplateParFile(const TSimSettings& settings, int k);
std::string keptParFileName(const TSimSettings& settings, int k);

// The parameter columns of a result line of parameter set k (header: their names): the
// columns of its definition line when a definition file is used (-f, -F), otherwise the
// values of the estimation file's parameters; nothing in a run with neither.
void writeParameterColumns(std::ostream& out, const TRunOptions& run,
                           const TTemplateParameters& params, int k, bool header);

// The ".params" table of a template run: the parameter values of every parameter set,
// one line each, under a header written with the first line.
class TParamsTable {
 public:
  explicit TParamsTable(const TRunOptions& run) : run_(run) {}
  // Appends the values of parameter set k; false when the file cannot be written.
  bool append(const TSimSettings& settings, int k);
  // Closes the table; false when it was not written whole.
  bool close();

 private:
  const TRunOptions& run_;
  std::ofstream out_;
  bool failed_ = false;
};
