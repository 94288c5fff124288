// TExactSFS: the expected spectrum of a sample of one deme whose size is piecewise
// constant back in time, computed without simulation.  The number of lineages is a pure
// death process (k lineages coalesce at rate k(k-1)/2N in a deme of N genes); the
// expected time it spends at each k comes from the exponential of its generator over
// every epoch, and a branch of the k lineages subtends i of the n genes with
// probability C(n-i-1, k-2) / C(n-1, k-1).  Accurate to about 1e-12 relative.  The
// reference of the simulated expected spectra in tests and benchmarks.
#pragma once

#include <vector>

// An epoch of the history: from `start` generations before the sample on (until the
// next epoch's start), the deme holds `size` genes.
struct TSizeEpoch {
  double start = 0;
  double size = 0;
};

class TExactSFS {
 public:
  // n >= 2 genes sampled at time 0; the epochs in increasing order of start, the first
  // starting at 0, every size positive (the last epoch lasts for ever).  Anything else
  // leaves valid() false and every length 0.
  TExactSFS(int n, const std::vector<TSizeEpoch>& epochs);

  bool valid() const { return ok; }
  int sampleSize() const { return n; }
  // Expected time (generations) during which exactly k lineages exist, k = 0..n.
  double timeWith(int k) const { return timeWithLineages[static_cast<std::size_t>(k)]; }
  // Expected length (generations) of the branches above exactly i of the genes,
  // i = 0..n (0 at both ends).
  double branchLength(int i) const { return branchLengths[static_cast<std::size_t>(i)]; }
  // Expected total length of the genealogy (generations).
  double treeLength() const { return totalLength; }

 private:
  void computeTimes(const std::vector<TSizeEpoch>& epochs);
  void computeBranchLengths();

  int n = 0;
  bool ok = false;
  std::vector<double> timeWithLineages;  // [k], k = 0..n
  std::vector<double> branchLengths;     // [i], i = 0..n
  double totalLength = 0;
};
