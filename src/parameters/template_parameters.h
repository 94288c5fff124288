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
  // of value lines.  False when the file cannot be opened.
  bool readDefinitionFile(const my_string& fileName, bool fromEstimation, bool consoleOutput,
                          int& numIterations);
  bool readDefinitionFile(std::istream& in, bool fromEstimation, bool consoleOutput,
                          int& numIterations);
  // Reads the initial values of the simple parameters from initValuesFileName (a header
  // of names matching the estimation file, then a line of values) and appends the value
  // set of all parameters.  False, with the fault on the error stream, when the file
  // cannot be opened, a name differs or a parameter-range value lies outside its range
  // (bounds in either order) or in a range whose width is no finite number.
  bool readParametersFromFile();
  bool readParametersFromFile(std::istream& in);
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
