/*
 * Writes one tab-separated ancestry file per admixture-marked deme of a chromosome. start opens
 * the files and writes a header of gene columns, printPaintedChromosomes appends a line at each
 * genealogy start and resets every colour, and close checks the final writes. The three vectors
 * stay parallel: index f is the same file, name and deme in each.
 */
#include "genetics/ancestry_painting.h"

#include "coalescent/deme_collection.h"
#include "foundation/output_file.h"
#include "model/sim_settings.h"

bool TAncestryPainting::start(const TSimSettings& settings, const TDemeCollection& c, int chrom,
                              int simulationNumber) {
  // Files left open from an earlier chromosome are checked and closed before the vectors are
  // cleared.
  close();
  files.clear();
  fileNames.clear();
  demes.clear();
  const auto& marked = settings.admixedDemes;
  // Demes past the end of the marked list count as unmarked.
  for (int d = 0; d < c.numDemes && d < marked.GetItemsInContainer(); ++d) {
    if (!marked.items[static_cast<std::size_t>(d)]) continue;
    // For example, prefix "out", simulation 2, chrom 0 and deme 3 give out_2_chrom1_deme_3.adm.
    const std::string name = std::string(settings.outputPrefix.c_str()) + "_" +
                             std::to_string(simulationNumber) + "_chrom" +
                             std::to_string(chrom + 1) + "_deme_" + std::to_string(d) + ".adm";
    files.emplace_back(name, std::ios::trunc);
    fileNames.push_back(name);
    demes.push_back(d);
    std::ofstream& out = files.back();
    out << "beg";
    const int genes = c.demes[static_cast<std::size_t>(d)].sampledNodes.size();
    for (int i = 1; i <= genes; ++i) out << "\ta" << i;
    out << "\n";
    // Flushing each header finds a file that did not open or take data before any line is written.
    if (!flushOutputFile(out, name)) return false;
  }
  return true;
}

bool TAncestryPainting::printPaintedChromosomes(TDemeCollection& c, int64_t position) {
  bool ok = true;
  for (std::size_t f = 0; f < files.size(); ++f) {
    const TNodeArray& genes = c.demes[static_cast<std::size_t>(demes[f])].sampledNodes;
    std::string line = std::to_string(position);
    for (int i = 0; i < genes.size(); ++i) {
      line += '\t';
      line += std::to_string(genes[i]->admixSource);
      genes[i]->admixSource = -1;
    }
    line += '\n';
    files[f] << line;
    // The flush check runs only after the stream has failed, so a healthy file is not flushed at
    // every line.
    if (!files[f].good()) ok = flushOutputFile(files[f], fileNames[f]) && ok;
  }
  return ok;
}

bool TAncestryPainting::close() {
  bool ok = true;
  for (std::size_t f = 0; f < files.size(); ++f)
    if (files[f].is_open()) ok = closeOutputFile(files[f], fileNames[f]) && ok;
  return ok;
}
