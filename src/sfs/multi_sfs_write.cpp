// Writer of the multidimensional spectrum (own layout with its dimensions, or the
// dadi-like variant without header).
#include <algorithm>
#include <fstream>

#include "foundation/output_file.h"
#include "model/sim_settings.h"
#include "sfs/multi_sfs.h"
#include "sfs/sfs_file_names.h"
#include "sfs/sfs_format.h"

// Writes every entry of sfs on one tab-separated line. binary_search needs findSingletonEntries to
// list its indices in ascending order.
void multiSFS::writeValues(std::ostream& out, bool isObs) const {
  std::vector<int> singletons;
  if (!isObs && switches->noSingleton) singletons = findSingletonEntries();
  for (std::size_t x = 0; x < sfs.size(); ++x) {
    if (x > 0) out << "\t";
    // Under noSingleton, only a simulated spectrum has its singleton entries written as 0; an
    // observed one is written as it is.
    if (!isObs && std::binary_search(singletons.begin(), singletons.end(), static_cast<int>(x)))
      out << "0";
    else
      out << sfsValue(sfs[x], isObs);
  }
  out << "\n";
}

bool multiSFS::printSFS(const std::string& dir, const std::string& prefix, int definition,
                        int numDefinitions, bool printHeader, bool isObs, int numObs,
                        bool oneSpectrumPerFile, bool append, int numMultiMut, double lhood,
                        bool dadi) const {
  const std::string name =
      dadi ? sfsOutFileName(*switches, dir, prefix, definition, numDefinitions, multiFileTag,
                            "_dadi", isObs ? ".obsSFS" : ".txtSFS")
           : sfsOutFileName(*switches, dir, prefix, definition, numDefinitions, multiFileTag, "",
                            isObs ? ".obs" : ".txt");
  // A file is appended to only when append is asked and the spectra share one file; one spectrum
  // per file always truncates.
  std::ofstream out(name, append && !oneSpectrumPerFile ? std::ios::app : std::ios::trunc);
  // The dadi variant never has a header, and one spectrum per file always has one, announcing 1
  // observation.
  if ((printHeader || oneSpectrumPerFile) && !dadi) {
    out << (oneSpectrumPerFile ? 1 : numObs)
        << " observations. No. of demes and sample sizes are on next line (lhood="
        << sfsFixed(lhood, 10) << ")";
    if (numMultiMut > 0)
      out << "\t(" << numMultiMut << " sites with multiple mutations have been discarded)";
    // The second header line holds the number of demes and then each sample size, e.g.
    // "3\t10\t8\t6".
    out << "\n" << sampSize.size();
    for (int n : sampSize) out << "\t" << n;
    out << "\n";
  }
  writeValues(out, isObs);
  return closeOutputFile(out, name);
}
