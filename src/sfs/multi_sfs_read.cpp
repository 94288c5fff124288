// Reader of one observation of a multidimensional spectrum file.
#include <string>

#include "sfs/multi_sfs.h"
#include "sfs/sfs_text_reader.h"

namespace {

// The dimensions line (number of pools, then each pool's size) must describe the
// spectrum of the model (pool sizes `sizes`), or the values could not be laid out in it.
bool checkDimensions(TSFSTextReader& in, const std::vector<int>& sizes) {
  long long k = 0;
  if (!in.readDimension(k, "number of pools")) return false;
  if (k != static_cast<long long>(sizes.size()))
    return in.fail("the file has " + std::to_string(k) + " pools where the model has " +
                   std::to_string(sizes.size()));
  for (std::size_t p = 0; p < sizes.size(); ++p) {
    long long n = 0;
    if (!in.readDimension(n, "sample size of pool " + std::to_string(p))) return false;
    if (n != sizes[p])
      return in.fail("pool " + std::to_string(p) + " has " + std::to_string(n) +
                     " genes where the model has " + std::to_string(sizes[p]));
  }
  in.skipRestOfLine();
  return true;
}

}  // namespace

bool multiSFS::readObsSFS(TSFSTextReader& in, bool first) {
  if (first && (!in.nextLine("the header line") || !in.nextLine("the dimensions line") ||
                !checkDimensions(in, sampSize)))
    return false;
  double total = 0;
  for (int x = 0; x < totSFSEntries; ++x) {
    double& value = sfs[static_cast<std::size_t>(x)];
    if (!in.readEntry(value, x, totSFSEntries)) return false;
    total += value;
  }
  std::string extra;
  if (in.nextToken(extra))
    return in.fail("the spectrum has more than the " + std::to_string(totSFSEntries) +
                   " entries the model's samples give (\"" + extra + "\" follows them)");
  totObsNumSites = total;
  return true;
}
