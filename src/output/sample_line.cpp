// Data lines of the project file's samples.
#include "output/sample_line.h"

#include <algorithm>
#include <ostream>

#include "genetics/site_text.h"
#include "genetics/text_append.h"
#include "model/block.h"
#include "model/sim_settings.h"
#include "output/tessaly_site_plan.h"

void appendSampleLabel(std::string& line, int demeIndex, int gene, bool genotypic) {
  if (genotypic && gene % 2 == 1) {
    line += "\t\t";
    return;
  }
  appendInt(line, demeIndex + 1);
  line += '_';
  appendInt(line, genotypic ? gene / 2 + 1 : gene + 1);
  line += "\t1\t";
}

namespace {

// The shown DNA sites of one gene's chromosome, one character each, written in one
// pass; false, with the line as it was, when a state has no one-character text (the
// caller then writes the sites one by one).
bool appendDNASites(std::string& line, const std::vector<int>& shown,
                    const MY_TArrayAsVector<TPolymSiteInfo>& list, const TGeneChrom& gene,
                    bool dnaAsDigits) {
  // Sites beyond the gene's columns are not written (shown is in column order).
  const std::size_t n = static_cast<std::size_t>(
      std::lower_bound(shown.begin(), shown.end(), gene.numColumns) - shown.begin());
  const std::size_t at = line.size();
  line.resize(at + n);
  char* out = &line[at];
  for (std::size_t i = 0; i < n; ++i) {
    const int k = shown[i];
    const int state = gene.state(k);
    if (!dnaAsDigits) {
      out[i] = dnaLetterOrMissing(list[k].nucleotideSet, state);
    } else if (state >= 0 && state <= 9) {
      out[i] = static_cast<char>('0' + state);
    } else {
      line.resize(at);
      return false;
    }
  }
  return true;
}

}  // namespace

void appendShownSites(std::string& line, const TTessalySitePlan& plan,
                      const std::vector<TGeneChrom>& chroms) {
  if (!plan.hasPolymorphicSites) {
    line += monomorphicPlaceholder(plan.placeholderType, plan.dnaAsDigits);
    return;
  }
  TSiteText text(plan.dnaAsDigits);
  const std::size_t numChroms = std::min(chroms.size(), plan.shown.size());
  for (std::size_t c = 0; c < numChroms; ++c) {
    const TGeneChrom& gene = chroms[c];
    if (!gene.present) continue;
    const MY_TArrayAsVector<TPolymSiteInfo>& list = (*plan.lists)[c];
    if (c < plan.onlyDNA.size() && plan.onlyDNA[c] &&
        appendDNASites(line, plan.shown[c], list, gene, plan.dnaAsDigits)) {
      text.endSNPRun();
      continue;
    }
    for (int k : plan.shown[c]) {
      if (k >= gene.numColumns) break;
      text.site(line, list[k], gene.state(k));
    }
  }
}

namespace {

// Chromosome c of one gene.  When several sites share a position (infinite-site
// model) the first one stands for it, so the line keeps exactly one entry per site.
void appendChromSites(std::string& line, TSiteText& text, const TSimSettings& s,
                      const MY_TArrayAsVector<TPolymSiteInfo>& list, int c, const TGeneChrom& gene,
                      const std::vector<int>& shown) {
  const int st = s.differentChromStructures ? c : 0;
  if (st >= static_cast<int>(s.blocks.size())) return;
  const MY_TArrayAsVector<TBlock>& blocks = s.blocks[static_cast<std::size_t>(st)];
  const MY_TArrayAsVector<int64_t>& lengths = s.blockLengths[static_cast<std::size_t>(st)];
  const std::size_t numShown = gene.present ? shown.size() : 0;
  std::size_t next = 0;
  int64_t pos = 0;
  const int numBlocks = std::min(blocks.GetItemsInContainer(), lengths.GetItemsInContainer());
  for (int b = 0; b < numBlocks; ++b) {
    const char* placeholder =
        monomorphicPlaceholder(blocks[b].dataType, s.switches.OUTPUT_DNA_AS_SNP);
    const int64_t end = pos + lengths[b];
    while (pos < end) {
      while (next < numShown && list[shown[next]].position < pos) ++next;
      const bool siteHere =
          next < numShown && shown[next] < gene.numColumns && list[shown[next]].position < end;
      if (!siteHere) {
        text.placeholders(line, placeholder, end - pos);
        pos = end;
        break;
      }
      const int k = shown[next++];
      text.placeholders(line, placeholder, list[k].position - pos);
      text.site(line, list[k], gene.state(k));
      pos = list[k].position + 1;
    }
  }
}

}  // namespace

void appendEverySite(std::string& line, const TSimSettings& s, const TTessalySitePlan& plan,
                     const std::vector<TGeneChrom>& chroms) {
  TSiteText text(plan.dnaAsDigits);
  const std::size_t numChroms = std::min(chroms.size(), plan.shown.size());
  for (std::size_t c = 0; c < numChroms; ++c)
    appendChromSites(line, text, s, (*plan.lists)[c], static_cast<int>(c), chroms[c],
                     plan.shown[c]);
}

void writeSampleLine(std::ostream& out, std::string& line) {
  line += '\n';
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
}
