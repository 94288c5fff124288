// TTemplateParameters: where the parameter values of a template run come from (the
// priors of an estimation file, a definition file, an initial-values file) and the
// value sets they leave to be substituted into the template.  The master settings of a
// run read the files once; every parameter set receives a copy.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "foundation/global_random.h"
#include "foundation/my_string.h"
#include "parameters/param_values.h"
#include "parameters/sample_parameters.h"

// What became of an initial-values file: read, not there (the values are then drawn),
// or refused (the fault is on the error stream).
enum class EInitValues { read, missing, refused };

class TTemplateParameters {
 public:
  // Reads the estimation file; on success the names to substitute are those of its
  // parameters, in list order (a parameter-range parameter under its visible name), and
  // no value set is stored.
  bool readEstimationFile(const my_string& fileName, bool consoleOutput);
  // Takes the names to substitute from the parameters of sampleParams, in list order (a
  // parameter-range parameter under its visible name), and drops every stored value set.
  void useEstimationParameters();
  // Draws a new value of every parameter from its prior and stores them as the only
  // value set.  False when no parameter is defined.
  bool drawParametersFromDistributions(GlobalRandom& generator);
  // Reads a definition file: a header of names, then one value set per line, stored as
  // written (with fromEstimation, the complex parameters of the estimation file are
  // recomputed from each line and stored with "%f").  numIterations becomes the number
  // of value lines.  False when the file cannot be opened, and, with the file and line on
  // the error stream, when a header name contains another, the header of a
  // fromEstimation file is not the estimation file's simple parameters in order, a line
  // holds another number of values than the header names, a value is not a finite
  // number written in full, or a complex parameter cannot be computed.
  bool readDefinitionFile(const my_string& fileName, bool fromEstimation, bool consoleOutput,
                          int& numIterations);
  bool readDefinitionFile(std::istream& in, bool fromEstimation, bool consoleOutput,
                          int& numIterations, const std::string& fileName = "definition file");
  // Reads the initial values of the simple parameters from initValuesFileName (a header
  // naming the simple parameters of the estimation file, in order and no other, then a
  // line of their values) and appends the value set of all parameters.  Refused, with
  // the fault on the error stream, when a name differs, a value is missing or no finite
  // number, a value lies outside what its prior allows (a log-uniform one not above 0, a
  // bounded one outside its bounds, a parameter-range one outside its range or in a
  // range whose width is no finite number) or a complex parameter cannot be computed.
  // A file that cannot be opened is `missing`, with a line saying random values are used.
  EInitValues readParametersFromFile();
  bool readParametersFromFile(std::istream& in);
  // Checks the names to substitute against the template `text` (of the file
  // templateName): a name inside a longer word of the template (EXP in OUTEXP) is
  // refused, each named with its line (false); a name the template does not hold, and
  // that no other parameter reads and no result table shows, is warned about.
  bool checkTemplateNames(const std::string& text, const std::string& templateName) const;
  // Replaces the parameter names in `text` by the texts of `values`.
  void substitute(std::string& text, const TParamValues& values) const;
  // The names (index < 0) or the texts of value set `index`, tab-separated, without a
  // line end; nothing when no name is defined.
  void writeParametersFromDef(std::ostream& out, int index) const;

  TSampleParameters sampleParams;            // of the estimation file (none without one)
  std::vector<std::string> paramNames;       // names substituted into the template
  std::vector<TParamValues> paramValueSets;  // one per prior draw or definition line
  std::string templateText;                  // the template, read once for in-memory runs
  my_string initValuesFileName;              // --initValues

 private:
  bool readDefinitionLines(std::istream& in, bool fromEstimation, bool consoleOutput,
                           int& numIterations, const std::string& fileName);
  void echoDefinitions(std::size_t numTexts, const TSampleParameters& working) const;
};

// drawParametersFromDistributions, a failure reported on the error stream ("Impossible to
// draw parameter values... exiting program").
bool drawTemplateValues(TTemplateParameters& params, GlobalRandom& generator);

// What a look at the template tells before anything is read: a deme is to be connected
// (a line holds "connectionscan" or "findbestconnection", in any case) and the model
// holds frequency data (a line holds "FREQ").
struct TTemplateScan {
  bool popToConnectFound = false;
  bool isFreqDataType = false;
};
TTemplateScan scanTplFile(const my_string& fileName);
