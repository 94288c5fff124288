// The samples of a project file: one sample per sampled deme, one data line per
// sampled gene, built in a string and written in one piece.
#include <algorithm>
#include <iostream>
#include <string>

#include "coalescent/deme_collection.h"
#include "foundation/globals.h"
#include "model/block.h"
#include "model/sim_settings.h"
#include "output/locus_rows.h"
#include "output/tessaly_header.h"
#include "output/tessaly_site_plan.h"
#include "output/text_append.h"

namespace {

// "d_i\t1\t" for a gene (or the first gene of individual i with genotypic data);
// the second gene of an individual gets only the two tabs.
void appendLabel(std::string& line, int demeIndex, int gene, bool genotypic) {
  if (genotypic && gene % 2 == 1) {
    line += "\t\t";
    return;
  }
  appendInt(line, demeIndex + 1);
  line += '_';
  appendInt(line, genotypic ? gene / 2 + 1 : gene + 1);
  line += "\t1\t";
}

// Writes site states one after the other; SNP states need a space only at the start
// of each run of consecutive SNP sites, hence the remembered run.
class TSiteText {
 public:
  void site(std::string& line, const TPolymSiteInfo& info, int state) {
    const bool isSNP = info.dataType == SNP;
    switch (info.dataType) {
      case MICROSAT:
        line += ' ';
        appendInt(line, state + 500);
        line += ' ';
        break;
      case DNA:
        if (OUTPUT_DNA_AS_SNP)
          appendInt(line, state);
        else
          line += dnaLetterOrMissing(info.nucleotideSet, state);
        break;
      case SNP:
        if (!inSNPRun) line += ' ';
        appendInt(line, state);
        break;
      default:  // RFLP, STANDARD
        line += ' ';
        appendInt(line, state);
        line += ' ';
    }
    inSNPRun = isSNP;
  }
  void placeholders(std::string& line, const char* text, int64_t count) {
    if (count <= 0) return;
    if (text[1] == '\0')
      line.append(static_cast<std::size_t>(count), text[0]);
    else
      for (int64_t i = 0; i < count; ++i) line += text;
    inSNPRun = false;
  }

 private:
  bool inSNPRun = false;
};

int numChromsToWrite(const TDeme& d, const TTessalySitePlan& plan) {
  return std::min(d.loci.GetItemsInContainer(), static_cast<int>(plan.shown.size()));
}

void writeLine(std::ostream& out, std::string& line) {
  line += '\n';
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

}  // namespace

void TDeme::printDataForTessaly(std::ostream& out, int demeIndex, bool genotypic,
                                const TSimSettings& /*s*/, const TTessalySitePlan& plan) const {
  if (loci.GetItemsInContainer() == 0) return;
  const int numChroms = numChromsToWrite(*this, plan);
  std::string line;
  for (int g = 0; g < sampleSize; ++g) {
    line.clear();
    appendLabel(line, demeIndex, g, genotypic);
    TSiteText text;
    if (!plan.hasPolymorphicSites) {
      line += monomorphicPlaceholder(plan.placeholderType);
    } else {
      for (int c = 0; c < numChroms; ++c) {
        const TLocusAsShortIntArray* m = loci[c];
        if (m == nullptr) continue;
        const std::vector<int16_t>* row = geneRow(m, g);
        const MY_TArrayAsVector<TPolymSiteInfo>& list = TDemeCollection::polSitesInfo[c];
        for (int k : plan.shown[static_cast<std::size_t>(c)]) {
          if (k >= m->numLociInRow) break;
          text.site(line, list[k], geneState(row, k));
        }
      }
    }
    writeLine(out, line);
  }
}

// Chromosome c of one gene, every site in position order: the shown polymorphic sites
// with their states, all others as the placeholder of the block holding them.  When
// several sites share a position (infinite-site model) the first one stands for it,
// so the line keeps exactly one entry per site.
static void appendAllSites(std::string& line, TSiteText& text, const TSimSettings& s, int c,
                           const TLocusAsShortIntArray* m, int g, const std::vector<int>& shown) {
  const int st = s.differentChromStructures ? c : 0;
  if (st >= static_cast<int>(s.blocks.size())) return;
  const MY_TArrayAsVector<TBlock>& blocks = s.blocks[static_cast<std::size_t>(st)];
  const MY_TArrayAsVector<int64_t>& lengths = s.blockLengths[static_cast<std::size_t>(st)];
  const MY_TArrayAsVector<TPolymSiteInfo>& list = TDemeCollection::polSitesInfo[c];
  const std::vector<int16_t>* row = geneRow(m, g);
  const std::size_t numShown = m == nullptr ? 0 : shown.size();
  std::size_t next = 0;
  int64_t pos = 0;
  const int numBlocks = std::min(blocks.GetItemsInContainer(), lengths.GetItemsInContainer());
  for (int b = 0; b < numBlocks; ++b) {
    const char* placeholder = monomorphicPlaceholder(blocks[b].dataType);
    const int64_t end = pos + lengths[b];
    while (pos < end) {
      while (next < numShown && list[shown[next]].position < pos) ++next;
      const bool siteHere =
          next < numShown && shown[next] < m->numLociInRow && list[shown[next]].position < end;
      if (!siteHere) {
        text.placeholders(line, placeholder, end - pos);
        pos = end;
        break;
      }
      const int k = shown[next++];
      text.placeholders(line, placeholder, list[k].position - pos);
      text.site(line, list[k], geneState(row, k));
      pos = list[k].position + 1;
    }
  }
}

void TDeme::printAllDataForTessaly(std::ostream& out, int demeIndex, bool genotypic,
                                   const TSimSettings& s, const TTessalySitePlan& plan) const {
  if (loci.GetItemsInContainer() == 0) return;
  const int numChroms = numChromsToWrite(*this, plan);
  std::string line;
  for (int g = 0; g < sampleSize; ++g) {
    line.clear();
    appendLabel(line, demeIndex, g, genotypic);
    TSiteText text;
    for (int c = 0; c < numChroms; ++c)
      appendAllSites(line, text, s, c, loci[c], g, plan.shown[static_cast<std::size_t>(c)]);
    writeLine(out, line);
  }
}

bool TDemeCollection::writeDataToTessalyFile(std::ostream& out, bool genotypic,
                                             const TSimSettings& s) const {
  if (usesTempFiles || flushCount != 0) {
    std::cerr << "TDemeCollection::writeDataToTessalyFile: the polymorphic sites of this "
                 "simulation are in temporary files, not in memory; no samples written\n";
    return false;
  }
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
