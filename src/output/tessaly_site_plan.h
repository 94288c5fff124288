// TTessalySitePlan: which polymorphic sites of a simulation the project file shows,
// worked out once per file from the ascertainment list and the SNP limit.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/array_as_vector.h"
#include "genetics/batch_data.h"

class TBatchData;
class TSimSettings;

class TTessalySitePlan {
 public:
  // Fills the plan from the simulation's site lists and ascertained sites, under the
  // run switches SNPascertainment and maxNumSNPs.
  void build(const TBatchData& data, const TSimSettings& s);
  // The same with ascertainment on or off whatever the switch says (data kept in
  // temporary files are never ascertained).
  void build(const TBatchData& data, const TSimSettings& s, bool ascertained);

  // shown[c]: columns of chromosome c written, in site order.  A DNA site is left out
  // under ascertainment when it is not ascertained; every site after the limit of
  // maxNumSNPs sites is left out.
  std::vector<std::vector<int>> shown;
  // onlyDNA[c]: every site shown of chromosome c is a DNA site, each written as one
  // character, so a gene's line takes them in one pass (appendShownSites).
  std::vector<char> onlyDNA;
  const TSiteLists* lists = nullptr;  // the site lists the plan was built from
  bool hasPolymorphicSites = false;   // some chromosome has a site, shown or not
  int placeholderType = 0;            // data type of the first site of the first chromosome
  bool dnaAsDigits = false;           // DNA states written as digits (-s)
};

// Flags of the ascertained sites, by global site index over all chromosomes; indices
// outside [0, numSites) are ignored.
std::vector<char> ascertainedSiteFlags(const MY_TArrayAsVector<int>& sites, int64_t numSites);

// Text standing for a site without polymorphism (DNA as a digit when dnaAsDigits).
const char* monomorphicPlaceholder(int dataType, bool dnaAsDigits);
