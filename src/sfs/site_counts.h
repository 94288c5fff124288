// TSiteCounts: the site totals written next to the observed spectra of a simulation
// (the "_numPolymSites" file).
#pragma once

#include <cstdint>
#include <string>

#include "model/run_switches.h"

struct TSiteCounts {
  int64_t totNumSites = 0;       // simulated sites of all chromosomes
  int64_t numUsableSNPs = 0;     // polymorphic sites counted (after ascertainment and limit)
  int numMultiAllelicSites = 0;  // sites with more than two alleles
  int numAllAncestralSites = 0;  // no copy carries a derived allele
  int numAllDerivedSites = 0;    // no copy carries the ancestral allele
};

// The header line (" 1 observation" per file, N " observations" with printHeader, or
// nothing, then the column description) and one line of counts.
bool printNumMonoAndPolymSites(const TRunSwitches& switches, const std::string& dir,
                               const std::string& prefix, bool printHeader, int numObs,
                               bool oneSpectrumPerFile, bool append, const TSiteCounts& counts);
