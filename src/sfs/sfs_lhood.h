// Run-level likelihood helpers: the best likelihood the observed spectra can reach, and
// the likelihood columns of the simulation and estimation files.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

struct TRunSwitches;
class TObsAFS;

// Likelihood of the first observation against itself made relative (MAF observations
// first, then DAF; multidimensional when the set holds multidimensional spectra), its
// monomorphic sites counted with includeMonoSites; 0 without observation.
double computeMaxObsLhood(const TObsAFS& obs, bool includeMonoSites);
// The same for the first observation of one kind (0 without one).
double computeMaxObsLhood(const TObsAFS& obs, bool isMAF, bool includeMonoSites);

// Header mode: "\tMAFLHood" (with -m) and "\tDAFLHood" (with -d); otherwise a tab and
// the value with 5 decimals.
void writeLhoodToFile(std::ostream& out, const TRunSwitches& switches, bool header, double value);

// The likelihoods of the simulated data sets of an iteration and of their bootstrap
// replicates (".lhoodObs"): a header naming every column ("MAFLHood_" j, then
// "DAFLHood_" j, for the arrays given), then "1", the number of observations and every
// value with 5 decimals.  False, with a message, when the file cannot be written.
bool writeLhoodObsFile(const std::string& name, int numObs, const std::vector<double>* mafLhoods,
                       const std::vector<double>* dafLhoods);
