#include "output/vcf_file.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "foundation/version.h"
#include "genetics/batch_data.h"
#include "genetics/locus_rows.h"
#include "genetics/text_append.h"
#include "model/block.h"

namespace {

void writeHeader(std::ostream& out, const TBatchData& data, bool genotypic) {
  std::string text = "##fileformat=VCFv4.2\n##source=orvenna";
  text += kGenerationDigit;
  text += "\n";
  for (std::size_t c = 0; c < data.chromNumSites.size(); ++c) {
    text += "##contig=<ID=";
    appendInt(text, static_cast<int64_t>(c) + 1);
    text += ",length=";
    appendInt(text, data.chromNumSites[c]);
    text += ">\n";
  }
  text +=
      "##INFO=<ID=AA,Number=1,Type=String,Description=\"Ancestral allele\">\n"
      "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
      "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
  for (const TDeme& deme : data.collection.demes) {
    const int columns = genotypic ? deme.sampleSize / 2 : deme.sampleSize;
    for (int i = 1; i <= columns; ++i) {
      text += "\tdeme";
      appendInt(text, deme.demeId);
      text += '_';
      appendInt(text, i);
    }
  }
  text += '\n';
  out << text;
}

// The sampled genes' rows of one chromosome, deme by deme in sample order.
std::vector<TGeneRow> chromGeneRows(const TBatchData& data, int chrom) {
  std::vector<TGeneRow> rows;
  for (const TDeme& deme : data.collection.demes) {
    const std::size_t d = static_cast<std::size_t>(deme.demeId);
    const TLocusList* loci = d < data.locusStore.loci.size() ? &data.locusStore.loci[d] : nullptr;
    const TLocusAsShortIntArray* m =
        loci && chrom < loci->GetItemsInContainer() ? (*loci)[chrom] : nullptr;
    for (int g = 0; g < deme.sampleSize; ++g) rows.push_back(geneRow(m, g));
  }
  return rows;
}

// One record; `alleleOf` maps each state to its allele index (0 for the ancestral one).
void appendRecord(std::string& line, int chrom, const TPolymSiteInfo& site, int column,
                  const std::vector<TGeneRow>& genes, bool genotypic) {
  bool present[4] = {true, false, false, false};
  for (const TGeneRow& g : genes) {
    const int s = geneState(g, column);
    if (s > 0 && s < 4) present[s] = true;
  }
  int alleleOf[4] = {0, 0, 0, 0};
  std::string alt;
  for (int s = 1, next = 1; s < 4; ++s) {
    if (!present[s]) continue;
    alleleOf[s] = next++;
    if (!alt.empty()) alt += ',';
    alt += dnaLetterOrMissing(site.nucleotideSet, s);
  }
  const char ancestral = dnaLetterOrMissing(site.nucleotideSet, 0);
  appendInt(line, chrom + 1);
  line += '\t';
  appendInt(line, site.position + 1);
  line += "\t.\t";
  line += ancestral;
  line += '\t';
  line += alt.empty() ? std::string(".") : alt;
  line += "\t.\tPASS\tAA=";
  line += ancestral;
  line += "\tGT";
  const std::size_t step = genotypic ? 2 : 1;
  for (std::size_t g = 0; g + step <= genes.size(); g += step) {
    line += '\t';
    appendInt(line, alleleOf[geneState(genes[g], column) & 3]);
    if (!genotypic) continue;
    line += '|';
    appendInt(line, alleleOf[geneState(genes[g + 1], column) & 3]);
  }
  line += '\n';
}

}  // namespace

bool writeSimulationVcf(std::ostream& out, const TBatchData& data, bool genotypic) {
  if (data.dataInTempFiles()) {
    std::cerr << "Unable to output a VCF file for very large data set. Try to increase the no. "
                 "of sites to keep in memory (-k option = "
              << data.switches.numPolSitesToKeepInMemory << ", now)" << std::endl;
    return false;
  }
  writeHeader(out, data, genotypic);
  const TSiteLists& lists = data.locusStore.siteLists();
  const int64_t maxSites = data.switches.maxNumSNPs;
  int64_t count = 0;
  std::string line;
  for (std::size_t chrom = 0; chrom < lists.size(); ++chrom) {
    const int c = static_cast<int>(chrom);
    const std::vector<TGeneRow> genes = chromGeneRows(data, c);
    int64_t columns = lists[chrom].GetItemsInContainer();
    if (chrom < data.chromNumPolymSites.size())
      columns = std::min<int64_t>(columns, data.chromNumPolymSites[chrom]);
    for (int k = 0; k < columns; ++k) {
      const TPolymSiteInfo& site = lists[chrom][k];
      if (site.dataType != DNA && site.dataType != SNP) continue;
      if (maxSites != 0 && count >= maxSites) return !out.fail();
      ++count;
      line.clear();
      appendRecord(line, c, site, k, genes, genotypic);
      out.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
  }
  return !out.fail();
}
