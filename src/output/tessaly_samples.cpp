// The samples of a project file from the locus matrices: one sample per sampled deme,
// one data line per sampled gene, built in a string and written in one piece.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "genetics/batch_data.h"
#include "genetics/locus_rows.h"
#include "model/sim_settings.h"
#include "output/sample_line.h"
#include "output/tessaly_header.h"
#include "output/tessaly_samples.h"
#include "output/tessaly_site_plan.h"

namespace {

// Gene g's states in the deme's locus matrices, for the chromosomes the plan covers.
void geneChroms(const TLocusList& loci, int g, const TTessalySitePlan& plan,
                std::vector<TGeneChrom>& chroms) {
  const int numChroms = std::min(loci.GetItemsInContainer(), static_cast<int>(plan.shown.size()));
  chroms.assign(static_cast<std::size_t>(numChroms), TGeneChrom());
  for (int c = 0; c < numChroms; ++c) {
    const TLocusAsShortIntArray* m = loci[c];
    if (m == nullptr) continue;
    TGeneChrom& gene = chroms[static_cast<std::size_t>(c)];
    gene.present = true;
    gene.numColumns = m->numLociInRow;
    const TGeneRow row = geneRow(m, g);
    gene.states = row.states;
    gene.numStates = row.size;
  }
}

// One data line per sampled gene: the polymorphic sites the plan shows, or (allSites)
// every position of every chromosome.
void writeGeneLines(const TBatchData& data, std::ostream& out, int demeIndex, bool genotypic,
                    const TSimSettings& s, const TTessalySitePlan& plan, bool allSites) {
  if (demeIndex >= static_cast<int>(data.locusStore.loci.size())) return;
  const TLocusList& loci = data.locusStore.loci[static_cast<std::size_t>(demeIndex)];
  const int sampleSize = data.collection.demes[static_cast<std::size_t>(demeIndex)].sampleSize;
  if (loci.GetItemsInContainer() == 0) return;
  std::string line;
  std::vector<TGeneChrom> chroms;
  for (int g = 0; g < sampleSize; ++g) {
    line.clear();
    appendSampleLabel(line, demeIndex, g, genotypic);
    geneChroms(loci, g, plan, chroms);
    if (allSites)
      appendEverySite(line, s, plan, chroms);
    else
      appendShownSites(line, plan, chroms);
    writeSampleLine(out, line);
  }
}

}  // namespace

bool writeDataToTessalyFile(std::ostream& out, const TBatchData& data, bool genotypic,
                            const TSimSettings& s) {
  if (data.dataInTempFiles()) return writeLociToTessalyFileFromTempFiles(out, data, genotypic, s);
  TTessalySitePlan plan;
  plan.build(data, s);
  const std::vector<TDeme>& demes = data.collection.demes;
  for (std::size_t d = 0; d < demes.size(); ++d) {
    const TDeme& deme = demes[d];
    if (deme.sampleSize <= 0) continue;
    const int demeIndex = static_cast<int>(d);
    write_Tessaly_sample_header(demeIndex + 1, deme.sampleSize, out, genotypic);
    writeGeneLines(data, out, demeIndex, genotypic, s, plan, data.switches.printAllSites);
    write_Tessaly_sample_footer(out);
  }
  return !out.fail();
}
