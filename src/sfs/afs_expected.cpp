// Expected per-pool and pairwise spectra: relative values and conditioning on
// polymorphism.
#include <algorithm>
#include <vector>

#include "model/sim_settings.h"
#include "sfs/afs.h"

namespace {

void scale(TSFSTable& t, double f) {
  for (double& x : t.v) x *= f;
}

double smallestPositive(const TSFSTable& t) {
  double m = AFS::kNoEntry;
  for (double x : t.v)
    if (x > 0 && x < m) m = x;
  return m;
}

// Zeroes the listed classes or cells (each once) and returns the mass they held.
double removeEntries(TSFSTable& t, std::vector<int> flat) {
  std::sort(flat.begin(), flat.end());
  flat.erase(std::unique(flat.begin(), flat.end()), flat.end());
  double mass = 0;
  for (int k : flat) {
    if (k < 0 || k >= t.size()) continue;
    mass += t[k];
    t[k] = 0;
  }
  return mass;
}

// Singletons out of a pool's spectrum of n genes; the other polymorphic classes take
// their mass.
void rescaleSpectrumForSingletons(TSFSTable& p, int n, bool isMAF) {
  if (n < 1) return;
  std::vector<int> singletons{1};
  if (isMAF && n - 1 >= 1) singletons.push_back(n - 1);
  const double r = removeEntries(p, singletons);
  if (r < 1)
    for (int k = 2; k <= n; ++k) p[k] *= 1.0 / (1.0 - r);
}

}  // namespace

// Singletons out of a joint spectrum (cells [1][0], [0][1], and with MAF or folded
// spectra [nRow-1][nCol], [nRow][nCol-1]); the cells other than [0][0] take their mass.
void rescalejointSFSForSingletons(TSFSTable& t, int nRow, int nCol, bool isMAF) {
  std::vector<int> singletons;
  auto cell = [&](int r, int c) {
    if (r >= 0 && r <= nRow && c >= 0 && c <= nCol && r + c > 0)
      singletons.push_back(r * t.cols + c);
  };
  cell(1, 0);
  cell(0, 1);
  if (isMAF) {
    cell(nRow - 1, nCol);
    cell(nRow, nCol - 1);
  }
  const double a = removeEntries(t, singletons);
  if (a < 1) {
    const double keep = t[0];
    scale(t, 1.0 / (1.0 - a));
    t[0] = keep;
  }
}

void AFS::setAFSRelativeValuesAndComputeMinSFS() {
  if (hasAbsoluteValues) {
    if (!switches->SNPascertainment) {
      // Every branch added its length to the tree length: entries become proportions.
      if (totTreeLength > 0)
        for (auto& row : jointSFS)
          for (TSFSTable& t : row) scale(t, static_cast<double>(1.0L / totTreeLength));
    } else {
      // Entries hold ascertained branches only: each spectrum is normalised by its own
      // mass (a pair's mass equals that of its higher pool's spectrum).
      for (auto& row : jointSFS)
        for (TSFSTable& t : row) {
          const double s = t.sum();
          if (s != 0) scale(t, 1.0 / s);
        }
    }
    hasAbsoluteValues = false;
    isConditioned = false;
  }
  for (std::size_t i = 0; i < jointSFS.size(); ++i)
    for (std::size_t j = 0; j <= i; ++j) minEntry[i][j] = smallestPositive(jointSFS[i][j]);
}

void AFS::rescaleSFSForPolymorphicSites(bool skipJoint) {
  const bool maf = isMAF;
  for (int i = 0; i < numPools(); ++i) {
    TSFSTable& p = pop(i);
    const int n = poolSize(i);
    if (p[0] != 1 && n >= 1)
      for (int k = 1; k <= n; ++k) p[k] *= 1.0 / (1.0 - p[0]);
    if (switches->noSingleton) rescaleSpectrumForSingletons(p, n, maf);
  }
  if (skipJoint) return;
  for (int i = 1; i < numPools(); ++i)
    for (int j = 0; j < i; ++j) {
      TSFSTable& t = (*this)(i, j);
      const double f = t[0];
      if (f != 1) {
        scale(t, 1.0 / (1.0 - f));
        if (poolSize(i) >= 1 && poolSize(j) >= 1) t[0] = f;
      }
      if (switches->noSingleton)
        rescalejointSFSForSingletons(t, poolSize(i), poolSize(j), maf || switches->foldedSFS);
    }
}

void AFS::rescaleSFSForPolymorphicSitesWithFoldedSFS(bool skipJoint) {
  for (int i = 0; i < numPools(); ++i) {
    TSFSTable& p = pop(i);
    const int n = poolSize(i);
    double s = 0;
    for (int k = 1; k <= n; ++k) s += p[k];
    if (s != 0)
      for (int k = 1; k <= n; ++k) p[k] /= s;
    if (switches->noSingleton) rescaleSpectrumForSingletons(p, n, isMAF);
  }
  if (skipJoint) return;
  for (int i = 1; i < numPools(); ++i)
    for (int j = 0; j < i; ++j) {
      TSFSTable& t = (*this)(i, j);
      const double s = t.sum() - t[0];
      if (s != 0)
        for (int k = 1; k < t.size(); ++k) t[k] /= s;
      if (switches->noSingleton) rescalejointSFSForSingletons(t, poolSize(i), poolSize(j), true);
    }
}

void AFS::conditionOnPolymorphism() {
  if (isConditioned) return;
  if (switches->foldedSFS) {
    if (numValidPools == 1)
      fold1POPAFS();
    else
      fold2POPAFS();
    rescaleSFSForPolymorphicSitesWithFoldedSFS(false);
  } else {
    rescaleSFSForPolymorphicSites(false);
  }
  isConditioned = true;
}
