// The samples of a project file read back from the temporary files of a very large
// data set: each gene's file is parsed into its states and written by the same line
// builders as the in-memory data, so both give the same text.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "genetics/batch_data.h"
#include "genetics/site_text.h"
#include "genetics/temp_file_names.h"
#include "model/sim_settings.h"
#include "output/sample_line.h"
#include "output/tessaly_header.h"
#include "output/tessaly_samples.h"
#include "output/tessaly_site_plan.h"

namespace {

// Prefix of every message below, naming the public entry point.
const char* const kWhere = "writeLociToTessalyFileFromTempFiles(): ";

// Parses the file at `path` into one state per polymorphic site of the simulation.
bool readGeneStates(const TSiteLists& lists, const std::string& path, int64_t numSites,
                    bool dnaAsDigits, std::string& text, std::vector<int16_t>& states) {
  // Binary mode reads the bytes unchanged, so the byte offset in an error message is the offset in
  // the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << kWhere << "unable to read temporary file " << path << std::endl;
    return false;
  }
  // The whole file is read into text. The caller reuses text across genes, so the buffer's
  // capacity is kept.
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // One slot per polymorphic site, in global order: chromosome by chromosome, site by site.
  // geneChroms relies on this layout.
  states.resize(static_cast<std::size_t>(numSites));
  const char* p = text.data();
  const char* end = p + text.size();
  int64_t index = 0;
  for (const auto& list : lists) {
    for (int k = 0; k < list.GetItemsInContainer(); ++k, ++index) {
      // readSiteItem advances p past the item it reads. The message gives the 1-based site number
      // and the byte where reading stopped.
      if (!readSiteItem(p, end, list[k], dnaAsDigits, states[static_cast<std::size_t>(index)])) {
        std::cerr << kWhere << "temporary file " << path << " holds no valid state for "
                  << "polymorphic site " << index + 1 << " of " << numSites << " (at byte "
                  << p - text.data() << ")" << std::endl;
        return false;
      }
    }
  }
  // Bytes left after the last site mean the file does not match this simulation, so it is refused
  // too.
  if (p != end) {
    std::cerr << kWhere << "temporary file " << path << " holds more than the states of the "
              << numSites << " polymorphic sites of the simulation" << std::endl;
    return false;
  }
  return true;
}

// Every chromosome of one gene, pointing into its states.
void geneChroms(const TSiteLists& lists, const std::vector<int16_t>& states,
                std::vector<TGeneChrom>& chroms) {
  // Each chromosome points into states without copying. states must not be resized or freed while
  // chroms is in use.
  chroms.assign(lists.size(), TGeneChrom());
  std::size_t first = 0;
  for (std::size_t c = 0; c < lists.size(); ++c) {
    const int n = lists[c].GetItemsInContainer();
    TGeneChrom& gene = chroms[c];
    gene.present = true;
    gene.states = states.data() + first;
    // Every site of the chromosome is present in the file, so all n states are columns.
    gene.numStates = gene.numColumns = n;
    // The offset accumulates chromosome sizes: with lists of 3 and 5 sites, chromosome 1 starts at
    // states[3].
    first += static_cast<std::size_t>(n);
  }
}

}  // namespace

bool writeLociToTessalyFileFromTempFiles(std::ostream& out, const TBatchData& data, bool genotypic,
                                         const TSimSettings& s) {
  TTessalySitePlan plan;
  // Ascertainment is forced off for temporary files, but the maxNumSNPs limit still shapes the
  // plan's shown columns.
  plan.build(data, s, false);
  const TSiteLists& lists = *plan.lists;
  const std::vector<TDeme>& demes = data.collection.demes;
  int64_t numSites = 0;
  for (const auto& list : lists) numSites += list.GetItemsInContainer();

  // These buffers live across all genes, so each file reuses their storage.
  std::string text, line;
  std::vector<int16_t> states;
  std::vector<TGeneChrom> chroms;
  for (std::size_t d = 0; d < demes.size(); ++d) {
    const TDeme& deme = demes[d];
    if (deme.sampleSize <= 0) continue;
    const int demeIndex = static_cast<int>(d);
    write_Tessaly_sample_header(demeIndex + 1, deme.sampleSize, out, genotypic);
    for (int g = 0; g < deme.sampleSize; ++g) {
      // Each gene has its own file, named from the working directory, the batch index and the
      // 1-based deme and gene numbers.
      const std::string path = tempFileName(data.tempFiles.workingDirectory,
                                            data.tempFiles.batchIndex, demeIndex + 1, g + 1);
      // The first unreadable gene stops the output. Samples already written, and the current
      // sample's header, stay in out.
      if (!readGeneStates(lists, path, numSites, data.switches.OUTPUT_DNA_AS_SNP, text, states))
        return false;
      geneChroms(lists, states, chroms);
      line.clear();
      appendSampleLabel(line, demeIndex, g, genotypic);
      // printAllSites writes every site using the settings; otherwise only the plan's shown
      // columns of each chromosome are written.
      if (data.switches.printAllSites)
        appendEverySite(line, s, plan, chroms);
      else
        appendShownSites(line, plan, chroms);
      writeSampleLine(out, line);
    }
    write_Tessaly_sample_footer(out);
  }
  // Reading succeeded for every gene; the result now depends only on whether some write to out
  // failed.
  return !out.fail();
}
