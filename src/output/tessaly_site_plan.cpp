// Selection of the polymorphic sites written to a project file.
#include "output/tessaly_site_plan.h"

#include "genetics/batch_data.h"
#include "model/block.h"
#include "model/sim_settings.h"

std::vector<char> ascertainedSiteFlags(const MY_TArrayAsVector<int>& sites, int64_t numSites) {
  std::vector<char> flags(static_cast<std::size_t>(numSites > 0 ? numSites : 0), 0);
  for (int i = 0; i < sites.GetItemsInContainer(); ++i)
    if (sites[i] >= 0 && sites[i] < numSites) flags[static_cast<std::size_t>(sites[i])] = 1;
  return flags;
}

void TTessalySitePlan::build(const TBatchData& data, const TSimSettings& s) {
  build(data, s, data.switches.SNPascertainment);
}

void TTessalySitePlan::build(const TBatchData& data, const TSimSettings& s, bool ascertained) {
  lists = &data.locusStore.siteLists();
  const TSiteLists& siteLists = *lists;
  shown.assign(siteLists.size(), std::vector<int>());
  onlyDNA.assign(siteLists.size(), 0);
  int64_t numSites = 0;
  for (const auto& list : siteLists) numSites += list.GetItemsInContainer();
  hasPolymorphicSites = numSites > 0;
  placeholderType = s.getDataType(0, 0);
  dnaAsDigits = data.switches.OUTPUT_DNA_AS_SNP;

  const int64_t maxSites = data.switches.maxNumSNPs;
  const std::vector<char> flags =
      ascertained ? ascertainedSiteFlags(data.ascertainment.ascertainedSites, numSites)
                  : std::vector<char>();
  // Without ascertainment the limit counts every site in order; with it, the
  // ascertained DNA sites kept (other types are never ascertained and always kept).
  int64_t index = 0;
  int64_t keptSNPs = 0;
  for (std::size_t chrom = 0; chrom < siteLists.size(); ++chrom) {
    const MY_TArrayAsVector<TPolymSiteInfo>& list = siteLists[chrom];
    std::vector<int>& columns = shown[chrom];
    columns.reserve(static_cast<std::size_t>(list.GetItemsInContainer()));
    // Set before the limit of shown sites can end the plan: a chromosome's shown sites
    // are among its sites.
    bool dnaOnly = true;
    for (int k = 0; k < list.GetItemsInContainer(); ++k)
      dnaOnly = dnaOnly && list[k].dataType == DNA;
    onlyDNA[chrom] = dnaOnly;
    for (int k = 0; k < list.GetItemsInContainer(); ++k, ++index) {
      if (ascertained && list[k].dataType == DNA) {
        if (!flags[static_cast<std::size_t>(index)]) continue;
        columns.push_back(k);
        if (maxSites != 0 && ++keptSNPs >= maxSites) return;
      } else {
        columns.push_back(k);
        if (!ascertained && maxSites != 0 && index + 1 >= maxSites) return;
      }
    }
  }
}

const char* monomorphicPlaceholder(int dataType, bool dnaAsDigits) {
  switch (dataType) {
    case MICROSAT:
      return " 500";
    case RFLP:
    case SNP:
      return "0";
    case DNA:
      return dnaAsDigits ? "0" : "A";
    default:
      return " 0";
  }
}
