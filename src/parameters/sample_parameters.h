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
  // Reads the text of an estimation file, replacing the parameter list; faults name
  // `fileName` and their line.  Every number is a finite number written in full and
  // every bound or operand a parameter defined above it, named in full; a file of n
  // parameters is read in time linear in n.
  bool readEstimationFile(std::istream& in, const std::string& fileName = "estimation file");
  // Draws every simple parameter that is not fixed, then computes every complex one, in
  // list order.  False when a complex parameter cannot be computed (reported).
  bool drawParameterValues(GlobalRandom& generator);
  // False, each pair named on the error stream, when a parameter name contains another.
  bool checkParameterCompatibility() const;
  // Evaluates every complex parameter, in list order, from the current values: each
  // sees the new values of the parameters above it.  False when one cannot be computed
  // (reported; it keeps its value and the others are still computed).
  bool computeComplexParameters();
  // The simple parameters that are searched: neither fixed nor of a prior reduced to
  // one value.
  int numFreeParameters() const;
  // A parameter carries the keyword "reference".
  bool isReferenceParameters() const;
  // One line of the parameter table: the names (header) or the current values of the
  // parameters written in the tables, preceded by the index when it is not negative;
  // integers "%.0f", values below 0.001 or above 10000 "%.5e", others "%.7f".  With
  // reference parameters a rescaling-factor column follows; withLikelihoods adds the
  // two likelihood columns to the header (the caller writes their values).  No line end.
  void writeParameters(int index, std::ostream& out, bool header, bool withLikelihoods) const;
  // Every simple parameter (a parameter-range one under its visible name), tab-separated,
  // with 10 digits in fixed notation.  No line end.
  void writeAllSimpleParameters(std::ostream& out, bool header) const;

  // Names of the two parameters of a connection search, the first two of the list.
  static constexpr const char* kPossibleSink = "%POSSIBLESINK%";
  static constexpr const char* kConnectionTime = "%CONNECTIONTIME%";
  // Set before reading: a deme of the template is to be connected, so the sink and the
  // connection time are inserted at the start of the parameters.
  bool connectionSearch = false;

  std::vector<TParameter> params;
  int numSimpleParams = 0;
  double rescalingFactor = 1;  // of the reference parameters, set by the maximisation

 private:
  // Lines of the estimation file; both throw TException on a format error.
  bool readSimpleLine(const std::string& line, int lineNumber);
  bool readComplexLine(const std::string& line, int lineNumber);
  void readBound(const std::string& text, bool& isParam, int& index, double& number,
                 const std::string& what, int lineNumber) const;
  void addParameter(const TParameter& p);
  void endSimpleParameters();
  void addConnectionParameters();
  void addRangeParameters();

  // --- state of a reading ---
  std::string sourceName;     // the file named in messages
  TParamNameIndex nameIndex;  // names of params, kept up to date while reading
};
