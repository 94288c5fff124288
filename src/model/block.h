// TBlock: one linkage block of a chromosome structure: a run of consecutive sites
// of one data type with its recombination and mutation parameters.
#pragma once

#include <cstdint>

enum DataType { MICROSAT = 0, RFLP = 1, DNA = 2, SNP = 3, STANDARD = 4, FREQ = 5 };

class TBlock {
 public:
  double recRate = 0;  // between adjacent sites of the block, per generation
  // Between the last site of the nearest earlier block holding sites and this block's
  // first site: that block's recRate (0 when no earlier block holds sites).
  double leftRecRate = 0;
  double mutRate = 0;             // per site per generation
  double geomParam = 0;           // MICROSAT: generalised stepwise parameter
  double transitionRate = 0.333;  // DNA: proportion of transitions
  int rangeConstraint = 0;        // MICROSAT: number of allowed allele sizes, 0 = none
  DataType dataType = STANDARD;
  int64_t numSites = 0;
  int64_t firstPos = 0;  // position of the first site on the chromosome
  int64_t lastPos = 0;   // firstPos + numSites - 1
};
