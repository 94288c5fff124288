// The samples of a project file from the locus matrices: one sample per sampled deme,
// one data line per sampled gene, built in a string and written in one piece.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "coalescent/deme_collection.h"
#include "model/sim_settings.h"
#include "output/locus_rows.h"
#include "output/sample_line.h"
#include "output/tessaly_header.h"
#include "output/tessaly_site_plan.h"

namespace {

// Gene g's states in the deme's locus matrices, for the chromosomes the plan covers.
void geneChroms(const TDeme& d, int g, const TTessalySitePlan& plan,
                std::vector<TGeneChrom>& chroms) {
  const int numChroms = std::min(d.loci.GetItemsInContainer(), static_cast<int>(plan.shown.size()));
  chroms.assign(static_cast<std::size_t>(numChroms), TGeneChrom());
  for (int c = 0; c < numChroms; ++c) {
    const TLocusAsShortIntArray* m = d.loci[c];
    if (m == nullptr) continue;
    TGeneChrom& gene = chroms[static_cast<std::size_t>(c)];
    gene.present = true;
    gene.numColumns = m->numLociInRow;
    if (const std::vector<int16_t>* row = geneRow(m, g)) {
      gene.states = row->data();
      gene.numStates = static_cast<int>(row->size());
    }
  }
}

// One data line per sampled gene: the polymorphic sites the plan shows, or (allSites)
// every position of every chromosome.
void writeGeneLines(const TDeme& d, std::ostream& out, int demeIndex, bool genotypic,
                    const TSimSettings& s, const TTessalySitePlan& plan, bool allSites) {
  if (d.loci.GetItemsInContainer() == 0) return;
  std::string line;
  std::vector<TGeneChrom> chroms;
  for (int g = 0; g < d.sampleSize; ++g) {
    line.clear();
    appendSampleLabel(line, demeIndex, g, genotypic);
    geneChroms(d, g, plan, chroms);
    if (allSites)
      appendEverySite(line, s, plan, chroms);
    else
      appendShownSites(line, plan, chroms);
    writeSampleLine(out, line);
  }
}

}  // namespace

void TDeme::printDataForTessaly(std::ostream& out, int demeIndex, bool genotypic,
                                const TSimSettings& s, const TTessalySitePlan& plan) const {
  writeGeneLines(*this, out, demeIndex, genotypic, s, plan, false);
}

void TDeme::printAllDataForTessaly(std::ostream& out, int demeIndex, bool genotypic,
                                   const TSimSettings& s, const TTessalySitePlan& plan) const {
  writeGeneLines(*this, out, demeIndex, genotypic, s, plan, true);
}

bool TDemeCollection::writeDataToTessalyFile(std::ostream& out, bool genotypic,
                                             const TSimSettings& s) const {
  if (usesTempFiles || flushCount != 0)
    return writeLociToTessalyFileFromTempFiles(out, genotypic, s);
  TTessalySitePlan plan;
  plan.build(*this, s);
  for (std::size_t d = 0; d < demes.size(); ++d) {
    const TDeme& deme = demes[d];
    if (deme.sampleSize <= 0) continue;
    const int demeIndex = static_cast<int>(d);
    write_Tessaly_sample_header(demeIndex + 1, deme.sampleSize, out, genotypic);
    if (TSimSettings::printAllSites)
      deme.printAllDataForTessaly(out, demeIndex, genotypic, s, plan);
    else
      deme.printDataForTessaly(out, demeIndex, genotypic, s, plan);
    write_Tessaly_sample_footer(out);
  }
  return !out.fail();
}
