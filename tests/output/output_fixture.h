// Small simulated data sets written by hand (demes, locus matrices, polymorphic-site
// lists) and a fixture holding the data, settings and run switches the writers read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "coalescent/deme_collection.h"
#include "genetics/batch_data.h"
#include "model/sim_settings.h"
#include "output/site_report.h"
#include "output/tessaly_samples.h"

namespace outtest {

using TRows = std::vector<std::vector<int16_t>>;  // one row of states per gene

inline TPolymSiteInfo site(int64_t position, DataType type, int nucleotideSet = 0) {
  TPolymSiteInfo s;
  s.position = position;
  s.dataType = type;
  s.nucleotideSet = static_cast<int8_t>(nucleotideSet);
  return s;
}

// Replaces the site lists of the simulation: one list per chromosome.
inline void setSites(TBatchData& data, const std::vector<std::vector<TPolymSiteInfo>>& chroms) {
  TSiteLists& lists = *data.locusStore.polSitesInfo;
  lists.clear();
  for (const auto& sites : chroms) {
    MY_TArrayAsVector<TPolymSiteInfo> list(10, 10);
    for (const TPolymSiteInfo& s : sites) list.Add(s);
    lists.push_back(list);
  }
}

// Appends a deme of sampleSize genes with one matrix per chromosome; a chromosome
// whose rows are empty gets a matrix without columns.
inline void addDeme(TBatchData& data, int sampleSize, const std::vector<TRows>& chroms) {
  TDemeCollection& c = data.collection;
  TDeme d;
  d.demeId = static_cast<int>(c.demes.size());
  d.sampleSize = sampleSize;
  c.demes.push_back(std::move(d));
  c.numDemes = static_cast<int>(c.demes.size());
  data.locusStore.loci.resize(c.demes.size());
  for (const TRows& rows : chroms) {
    const int columns = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    TLocusAsShortIntArray m(sampleSize, columns);
    for (int g = 0; g < sampleSize; ++g)
      for (int k = 0; k < columns; ++k) m.state(g, k) = rows[g][static_cast<std::size_t>(k)];
    data.locusStore.loci.back().Add(std::move(m));
  }
}

// Removes every deme and its matrices.
inline void clearDemes(TBatchData& data) {
  data.collection.demes.clear();
  data.collection.numDemes = 0;
  data.locusStore.loci.clear();
}

// Totals the data keep after a simulation's merge.
inline void setTotals(TBatchData& data) {
  data.totNumPolymSites = 0;
  for (const auto& list : *data.locusStore.polSitesInfo)
    data.totNumPolymSites += list.GetItemsInContainer();
}

// Structure 0 made of the given blocks (type, number of sites), used by every chromosome.
inline void setBlocks(TSimSettings& s, int numChroms,
                      const std::vector<std::pair<DataType, int64_t>>& blocks) {
  s.createNewChromStructures(1);
  s.numIndependentChroms = numChroms;
  int64_t first = 0;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    TBlock b;
    b.dataType = blocks[k].first;
    b.numSites = blocks[k].second;
    b.firstPos = first;
    b.lastPos = first + b.numSites - 1;
    first += b.numSites;
    s.blocks[0].Add(b);
    s.blockLengths[0].Add(b.numSites);
    if (k > 0 && blocks[k].first != blocks[k - 1].first) s.hasMixedDataTypes[0] = true;
  }
  s.numBlocks[0] = static_cast<int>(blocks.size());
  s.totNumSites[0] = first;
}

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override { data.locusStore.polSitesInfo = &siteLists; }

  // The samples section of the collection as written into a project file.
  std::string samples(bool genotypic) {
    std::ostringstream out;
    EXPECT_TRUE(writeDataToTessalyFile(out, data, genotypic, settings));
    return out.str();
  }

  TRunSwitches switches;  // the run switches every writer of the test reads
  TDemeCollection collection;
  TBatchData data{collection, switches};
  TSiteLists siteLists;
  TSimSettings settings{switches};
};

}  // namespace outtest
