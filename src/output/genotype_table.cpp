// Header and rows of the individual genotype table.
#include "output/genotype_table.h"

#include <iostream>
#include <string>
#include <vector>

#include "genetics/batch_data.h"
#include "genetics/locus_rows.h"
#include "genetics/text_append.h"
#include "model/block.h"
#include "model/sim_settings.h"

namespace {

// Both the header and the rows decide their column layout with this test, so they stay aligned.
// With genotypic data, an odd sample such as 5 genes falls back to one column per gene.
bool perIndividual(bool genotypic, int sampleSize) {
  return genotypic && sampleSize % 2 == 0;
}

// Derived alleles of an individual: 0 for two ancestral genes, 2 for two copies of the
// same derived state, 1 otherwise.
char individualCode(int a, int b) {
  // Two different derived states, such as 1 and 2, also give '1', as does one ancestral and one
  // derived gene.
  if (a == 0 && b == 0) return '0';
  return a == b ? '2' : '1';
}

// The sampled demes' rows of one chromosome, gene by gene in deme and sample order.
struct TChromRows {
  // One row per sampled gene, with all sampled demes concatenated in the order of `sampled`.
  std::vector<TGeneRow> rows;
  std::vector<int> firstRow;  // per sampled deme, index of its first gene in rows
};

// m is null when the deme has no locus list or its list is shorter than chrom. The deme still adds
// sampleSize rows, so the firstRow offsets keep matching `sampled`.
TChromRows chromRows(const TBatchData& data, const std::vector<int>& sampled, int chrom) {
  TChromRows r;
  for (int d : sampled) {
    const TDeme& deme = data.collection.demes[static_cast<std::size_t>(d)];
    const TLocusList* loci = d < static_cast<int>(data.locusStore.loci.size())
                                 ? &data.locusStore.loci[static_cast<std::size_t>(d)]
                                 : nullptr;
    const TLocusAsShortIntArray* m =
        loci && chrom < loci->GetItemsInContainer() ? (*loci)[chrom] : nullptr;
    // The offset is recorded before the deme's genes are pushed, so it points at its first gene.
    r.firstRow.push_back(static_cast<int>(r.rows.size()));
    for (int g = 0; g < deme.sampleSize; ++g) r.rows.push_back(geneRow(m, g));
  }
  return r;
}

void appendRow(std::string& row, const TBatchData& data, const std::vector<int>& sampled,
               const TChromRows& genes, int chrom, int k, bool genotypic) {
  const TDemeCollection& c = data.collection;
  const TPolymSiteInfo& site = data.locusStore.sites(chrom)[k];
  int derived = 0;
  // The derived state is the first nonzero state in table order. When every gene is ancestral it
  // stays 0, and Der_all then repeats the ancestral letter.
  for (const TGeneRow& r : genes.rows) {
    derived = geneState(r, k);
    if (derived != 0) break;
  }
  // Chromosome and position are written 1-based.
  appendInt(row, chrom + 1);
  row += '\t';
  appendInt(row, site.position + 1);
  row += '\t';
  row += dnaLetterOrMissing(site.nucleotideSet, 0);
  row += '\t';
  row += dnaLetterOrMissing(site.nucleotideSet, derived);
  for (std::size_t i = 0; i < sampled.size(); ++i) {
    const int n = c.demes[static_cast<std::size_t>(sampled[i])].sampleSize;
    // The deme's genes are indexed from this pointer, using the offset chromRows recorded for
    // sampled index i.
    const auto* first = genes.rows.data() + genes.firstRow[i];
    if (perIndividual(genotypic, n)) {
      // Genes are paired as (0,1), (2,3) and so on; 4 genes give 2 columns.
      for (int g = 0; g + 1 < n; g += 2) {
        row += '\t';
        row += individualCode(geneState(first[g], k), geneState(first[g + 1], k));
      }
      continue;
    }
    // Reached only for an odd sample with genotypic data. The message repeats for every row, and
    // the deme's columns are then written per gene, as the header named them.
    if (genotypic)
      std::cerr << "\nTDemeCollection::writeGenotypeTable  Attempting to write genotypic data "
                   "with odd sample size i deme "
                << sampled[i] << "\n\n";
    for (int g = 0; g < n; ++g) {
      row += '\t';
      // In per-gene columns, any derived state is written as '1'.
      row += geneState(first[g], k) == 0 ? '0' : '1';
    }
  }
  row += '\n';
}

}  // namespace

// Demes with no sample add no columns but still take their number. For example, deme 1 with 4
// genotypic genes gives G_1_1 and G_1_2, and deme 2 with 3 genes gives A_2_1 to A_2_3.
void writeGenotypeTableHeader(std::ostream& out, const TDemeCollection& c, bool genotypic) {
  std::string line = "Chrom\tPos\tAnc_all\tDer_all";
  for (std::size_t d = 0; d < c.demes.size(); ++d) {
    const int n = c.demes[d].sampleSize;
    const bool individuals = perIndividual(genotypic, n);
    const int columns = individuals ? n / 2 : n;
    for (int k = 1; k <= columns; ++k) {
      line += individuals ? "\tG_" : "\tA_";
      appendInt(line, static_cast<int64_t>(d) + 1);
      line += '_';
      appendInt(line, k);
    }
  }
  line += '\n';
  out << line;
}

bool writeGenotypeTable(std::ostream& out, const TBatchData& data, bool genotypic,
                        const TSimSettings& /*s*/) {
  const std::vector<TDeme>& demes = data.collection.demes;
  // Nothing is written in this case; the rows need the locus matrices in memory.
  if (data.dataInTempFiles()) {
    std::cerr << "Unable to output genotype table for very large data set. Try to increase the "
                 "no. of sites to keep in memory (-k option = "
              << data.switches.numPolSitesToKeepInMemory << ", now)\n";
    return false;
  }
  const TSiteLists& lists = data.locusStore.siteLists();
  // Nothing is written, not even the closing blank line.
  if (lists.empty()) return true;
  std::vector<int> sampled;
  for (std::size_t d = 0; d < demes.size(); ++d)
    if (demes[d].sampleSize > 0) sampled.push_back(static_cast<int>(d));

  // A limit of 0 means every site is written.
  const int64_t maxSites = data.switches.maxNumSNPs;
  int64_t count = 0;
  std::string row;
  bool stop = false;
  for (std::size_t chrom = 0; chrom < lists.size() && !stop; ++chrom) {
    const int c = static_cast<int>(chrom);
    // Built once per chromosome and reused for each of its sites.
    const TChromRows genes = chromRows(data, sampled, c);
    for (int k = 0; k < lists[chrom].GetItemsInContainer(); ++k) {
      if (lists[chrom][k].dataType == DNA) {
        row.clear();
        appendRow(row, data, sampled, genes, c, k, genotypic);
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
      }
      // The limit counts every site, so the table never holds more rows than it.
      ++count;
      if (maxSites != 0 && count >= maxSites) {
        // stop also ends the chromosome loop, so no later chromosome is started.
        stop = true;
        break;
      }
    }
  }
  out << '\n';
  out.flush();
  // The result reflects every write made to the stream so far, not only this table's.
  return !out.fail();
}
