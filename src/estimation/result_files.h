// The result files of an estimation, written in the output folder of the settings
// (genericName/): the model of the best values ("_maxL.par"), its expected spectra, the
// rescale factor of a search that left the reference parameters out ("_maxL.rsf"), the
// best values with their likelihoods (".bestlhoods", ".pv"), and the line of best values
// a connection search writes per maximisation.  Every writer returns false, with the
// file named on the error stream, when the file could not be written, and records each
// file it wrote or failed to write in a TResultFiles.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "model/sim_settings.h"
#include "parameters/sample_parameters.h"
#include "simulation/expected_sfs_simulator.h"

// The result files of an estimation by name, in the order they were written, each
// written or not: what the last message of a failed estimation lists.
struct TResultFiles {
  std::vector<std::string> written;
  std::vector<std::string> failed;
  // Records the file `name`; returns `ok`.
  bool add(const std::string& name, bool ok);
  void append(const TResultFiles& other);
  // "result files written: a, b; not written: c" (either part left out when empty).
  std::string summary() const;
};

// A result file of the parameter set: its output folder, the model's name and `suffix`.
std::string resultFileName(const TSimSettings& s, const char* suffix);

// "_maxL.par": the template substituted with the values of `params`.
bool writeBestModelFile(TSimSettings& s, const TSampleParameters& params, TResultFiles& files);

// The expected spectra in the simulator (those of the best values), with their likelihood.
bool writeBestExpectedSpectra(const TSimSettings& s, const TExpectedSFSSimulator& sfs, double lhood,
                              TResultFiles& files);
// The same for spectra kept apart from the simulator (`spectra`, of a model whose samples
// are those of `c`).
bool writeBestExpectedSpectra(const TSimSettings& s, const TExpectedSFS& spectra,
                              const TDemeCollection& c, double lhood, TResultFiles& files);

// "_maxL.rsf": the factor that rescales the estimates made without the monomorphic sites.
bool writeRescaleFactorFile(const TSimSettings& s, double factor, TResultFiles& files);

// ".bestlhoods" (the names, then the values with the best and the maximum observed
// likelihoods, and the independent likelihood of the values when given, in a last
// column "EstLhoodIndependent") and ".pv" (every simple parameter, to restart from with
// --initValues).
bool writeBestValueFiles(const TSimSettings& s, const TSampleParameters& params, double best,
                         double maxObs, TResultFiles& files,
                         std::optional<double> independent = std::nullopt);

// A line of best values: the parameters, the best likelihood and the maximum observed
// one (3 decimals), and a line end.
void writeBestValuesLine(std::ostream& out, const TSampleParameters& params, double best,
                         double maxObs);
