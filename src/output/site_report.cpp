// The site report: numbers and positions of the polymorphic sites of a simulation,
// the ascertained ones, and the recombination positions.
#include "output/site_report.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "genetics/batch_data.h"
#include "genetics/text_append.h"
#include "model/sim_settings.h"
#include "output/tessaly_site_plan.h"

namespace {

// Appends label, value and a newline, such as "#Ascertained deme: 2\n".
void appendLine(std::string& text, const char* label, int64_t value) {
  text += label;
  appendInt(text, value);
  text += '\n';
}

// "#" and the 1-based positions of the sites of `list` that `keep` accepts, or nothing
// when it accepts none; returns whether a position was written.
template <class Keep>
bool appendPositions(std::string& text, const MY_TArrayAsVector<TPolymSiteInfo>& list, Keep keep) {
  // The first kept position is preceded by "#" and the later ones by ", ". For example, kept
  // positions 0 and 4 give "#1, 5\n".
  bool any = false;
  for (int k = 0; k < list.GetItemsInContainer(); ++k) {
    if (!keep(k)) continue;
    text += any ? ", " : "#";
    appendInt(text, list[k].position + 1);
    any = true;
  }
  if (any) text += '\n';
  return any;
}

}  // namespace

// The switch SNPascertainment decides whether the ascertained part is written.
void writePolSiteInfo(std::ostream& out, const TBatchData& data, int numChroms) {
  writePolSiteInfo(out, data, numChroms, data.switches.SNPascertainment);
}

void writePolSiteInfo(std::ostream& out, const TBatchData& data, int numChroms, bool ascertained) {
  // Chromosomes beyond the store's site lists are reported with noSites, that is with 0 positions.
  const int numLists = std::min(numChroms, data.locusStore.numSiteLists());
  const MY_TArrayAsVector<int>& ascertainedSites = data.ascertainment.ascertainedSites;
  int64_t numSites = 0;
  for (int c = 0; c < numLists; ++c) numSites += data.locusStore.sites(c).GetItemsInContainer();
  // Flags are indexed by a global site index that runs through the chromosomes in order. numSites
  // is the total count of those sites.
  const std::vector<char> flags =
      ascertained ? ascertainedSiteFlags(ascertainedSites, numSites) : std::vector<char>();

  std::string text;
  appendLine(text, "#Number of independent chromosomes: ", numChroms);
  appendLine(text, "#Total number of polymorphic sites: ", data.totNumPolymSites);
  // Shown only when a site limit is set; 0 means no limit.
  if (data.switches.maxNumSNPs != 0) {
    text += "#Reporting status of a maximum of ";
    appendInt(text, data.switches.maxNumSNPs);
    text += " sites\n";
  }
  if (ascertained) {
    text += "#ASCERTAINED DATA\n";
    appendLine(text, "#Ascertained deme: ", data.switches.ascertainedDeme);
    appendLine(text, "#Number of ascertained chromomosomes: ", data.switches.ascertainedSize);
    appendLine(text, "#Number of polym. sites meeting ascertainment criterion: ",
               ascertainedSites.GetItemsInContainer());
  }
  // For example, if chromosome 1 has 3 sites, the site at k = 2 on chromosome 2 has global index
  // 5.
  int64_t firstIndex = 0;  // global index of the chromosome's first site
  const MY_TArrayAsVector<TPolymSiteInfo> noSites(0, 0);  // chromosomes without a list
  for (int c = 0; c < numChroms; ++c) {
    const MY_TArrayAsVector<TPolymSiteInfo>& list =
        c < numLists ? data.locusStore.sites(c) : noSites;
    text += "# ";
    appendInt(text, list.GetItemsInContainer());
    appendLine(text, " polymorphic positions on chromosome ", c + 1);
    appendPositions(text, list, [](int) { return true; });
    if (ascertained) {
      appendLine(text, "#Ascertained polymorphic positions on chromosome ", c + 1);
      const auto isAscertained = [&](int k) {
        return flags[static_cast<std::size_t>(firstIndex + k)] != 0;
      };
      // When no site of the chromosome is flagged, this line replaces the position list.
      if (!appendPositions(text, list, isAscertained)) text += "#No ascertained polym. sites\n";
    }
    firstIndex += list.GetItemsInContainer();
  }
  // The whole report is built in memory and handed to the stream in one write.
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void writeRecombinationReport(std::ostream& out, int64_t totNumRecs,
                              const std::vector<TRecEventSite>& events) {
  std::string text = "\n#Total number of recombination events: ";
  appendInt(text, totNumRecs);
  text += "\n#Positions of recombination events: ";
  // A stable sort groups the events by chromosome and keeps their order inside each.
  std::vector<TRecEventSite> sorted = events;
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [](const TRecEventSite& a, const TRecEventSite& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    // A heading starts each chromosome. For example, events (1,40), (0,7), (1,3) give chromosome
    // 1: 7, then chromosome 2: 40, 3.
    const bool newChrom = i == 0 || sorted[i].first != sorted[i - 1].first;
    if (newChrom) {
      text += "\n# Chromosome ";
      appendInt(text, static_cast<int64_t>(sorted[i].first) + 1);
      text += "\n#\t";
    } else {
      text += ", ";
    }
    // Positions are written as stored, without the +1 that the polymorphic positions get.
    appendInt(text, sorted[i].second);
  }
  // Written even when there are no events, after an empty position heading.
  text += "\n\n";
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}
