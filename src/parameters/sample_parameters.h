// TSampleParameters: the parameter list of an estimation file, simple parameters first
// (in file order), then complex ones (in file order), each referred to by its index.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "foundation/global_random.h"
#include "parameters/parameter.h"

class TSampleParameters {
 public:
  // Reads an estimation file (messages on std::cout when consoleOutput is set); false,
  // with the fault on the error stream, when it cannot be opened or read.
  bool readEstimationFile(const my_string& fileName, bool consoleOutput);
  // Reads the text of an estimation file, replacing the parameter list.
  bool readEstimationFile(std::istream& in);
  // Draws every simple parameter that is not fixed, then computes every complex one, in
  // list order.  Returns true.
  bool drawParameterValues(GlobalRandom& generator);
  // False, each pair named on the error stream, when a parameter name contains another.
  bool checkParameterCompatibility() const;
  // Evaluates every complex parameter, in list order, from the current values: each
  // sees the new values of the parameters above it.
  void computeComplexParameters();

  std::vector<TParameter> params;
  int numSimpleParams = 0;
  double rescalingFactor = 1;  // of the reference parameters, set by the maximisation

 private:
  // Lines of the estimation file; both throw TException on a format error.
  bool readSimpleLine(const std::string& line, int lineNumber);
  bool readComplexLine(const std::string& line, int lineNumber);
  void readBound(const std::string& text, bool& isParam, int& index, double& number,
                 const char* error) const;
  void endSimpleParameters();
  void addRangeParameters();
};
