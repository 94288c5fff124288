// Readers of one observation of one pool or one pair from an observed spectrum file.
#include <iostream>
#include <vector>

#include "sfs/afs.h"
#include "sfs/sfs_text_reader.h"

namespace {

// A file is read from its start: the header and label lines come before the data.
bool skipHeaderLines(TSFSTextReader& in) {
  return in.lineNo > 0 || (in.nextLine("the header line") && in.nextLine("the label line"));
}

// The totals of table (row, col) just read become those of its container.
void setObservedTotals(AFS& a, int row, int col) {
  const TSFSTable& t = a(row, col);
  a.totObsNumSites = t.sum();
  a.createTotObsNumPolymSitesArray();
  const std::size_t hi = static_cast<std::size_t>(row > col ? row : col);
  const std::size_t lo = static_cast<std::size_t>(row > col ? col : row);
  if (hi < a.totObsNumPolymSites.size()) a.totObsNumPolymSites[hi][lo] = a.totObsNumSites - t[0];
}

}  // namespace

bool AFS::readObsPopAFS(TSFSTextReader& in, int pool) {
  const std::string what =
      "the spectrum of " + (in.demes.empty() ? "pool " + std::to_string(pool) : in.demes);
  if (!skipHeaderLines(in) || !in.nextLine(what)) return false;
  std::vector<double> values;
  if (!in.readCountsOnLine(poolSize(pool) + 1, values, what)) return false;
  pop(pool).v = values;
  setObservedTotals(*this, pool, pool);
  return true;
}

bool AFS::readObsPopPairAFS(TSFSTextReader& in, int row, int col) {
  if (row == col) {
    std::cerr << "\nUnable to read population-specific observed AFS from call to joint AFS "
                 "reading procedure\n";
    return false;
  }
  const int hi = row > col ? row : col, lo = row > col ? col : row;
  TSFSTable& t = (*this)(hi, lo);
  if (!skipHeaderLines(in)) return false;
  std::vector<double> values;
  std::string label;
  for (int r = 0; r < t.rows; ++r) {
    const std::string what =
        "row " + std::to_string(r) + " of the joint spectrum of " +
        (in.demes.empty() ? "pools " + std::to_string(hi) + " and " + std::to_string(lo)
                          : in.demes);
    if (!in.nextLine(what)) return false;
    if (!in.nextToken(label)) return in.fail("empty line where " + what + " was expected");
    if (!in.readCountsOnLine(t.cols, values, what)) return false;
    for (int c = 0; c < t.cols; ++c) t(r, c) = values[static_cast<std::size_t>(c)];
  }
  setObservedTotals(*this, hi, lo);
  return true;
}
