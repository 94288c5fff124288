// The result files of an estimation, written in the output folder of the settings
// (genericName/): the model of the best values ("_maxL.par"), its expected spectra, the
// rescale factor of a search that left the reference parameters out ("_maxL.rsf"), the
// best values with their likelihoods (".bestlhoods", ".pv"), and the line of best values
// a connection search writes per maximisation.  Every writer returns false, with the
// file named on the error stream, when the file could not be written.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "model/sim_settings.h"
#include "parameters/sample_parameters.h"
#include "simulation/expected_sfs_simulator.h"

// A result file of the parameter set: its output folder, the model's name and `suffix`.
std::string resultFileName(const TSimSettings& s, const char* suffix);

// "_maxL.par": the template substituted with the values of `params`.
bool writeBestModelFile(TSimSettings& s, const TSampleParameters& params);

// The expected spectra in the simulator (those of the best values), with their likelihood.
bool writeBestExpectedSpectra(const TSimSettings& s, const TExpectedSFSSimulator& sfs,
                              double lhood);

// "_maxL.rsf": the factor that rescales the estimates made without the monomorphic sites.
bool writeRescaleFactorFile(const TSimSettings& s, double factor);

// ".bestlhoods" (the names, then the values with the best and the maximum observed
// likelihoods, and the independent likelihood of the values when given, in a last
// column "EstLhoodIndependent") and ".pv" (every simple parameter, to restart from with
// --initValues).
bool writeBestValueFiles(const TSimSettings& s, const TSampleParameters& params, double best,
                         double maxObs, std::optional<double> independent = std::nullopt);

// A line of best values: the parameters, the best likelihood and the maximum observed
// one (3 decimals), and a line end.
void writeBestValuesLine(std::ostream& out, const TSampleParameters& params, double best,
                         double maxObs);
