// Run-level likelihood helpers: the best likelihood the observed spectra can reach, and
// the likelihood columns of the simulation and estimation files.
#pragma once

#include <iosfwd>

class TObsAFS;

// Likelihood of the first observation against itself made relative (MAF observations
// first, then DAF; multidimensional when the set holds multidimensional spectra); 0
// without observation.
double computeMaxObsLhood(const TObsAFS& obs);

// Header mode: "\tMAFLHood" (with -m) and "\tDAFLHood" (with -d); otherwise a tab and
// the value with 5 decimals.
void writeLhoodToFile(std::ostream& out, bool header, double value);
