#include "sfs/exact_sfs.h"

#include <algorithm>
#include <cmath>

namespace {

using TMatrix = std::vector<std::vector<double>>;

TMatrix zeroMatrix(std::size_t m) {
  return TMatrix(m, std::vector<double>(m, 0.0));
}

TMatrix product(const TMatrix& a, const TMatrix& b) {
  const std::size_t m = a.size();
  TMatrix c = zeroMatrix(m);
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t l = 0; l < m; ++l) {
      if (a[i][l] == 0) continue;
      for (std::size_t j = 0; j < m; ++j) c[i][j] += a[i][l] * b[l][j];
    }
  return c;
}

// exp(Q d) and its integral over [0, d], by Taylor series on d / 2^s (norm at most 1/2)
// and doubling: E(2h) = E(h)^2, F(2h) = F(h) + E(h) F(h).
void exponentialAndIntegral(const TMatrix& q, double d, TMatrix& e, TMatrix& f) {
  const std::size_t m = q.size();
  double norm = 0;
  for (const auto& row : q) {
    double s = 0;
    for (double x : row) s += std::fabs(x);
    norm = std::max(norm, s);
  }
  int squarings = 0;
  double h = d;
  while (norm * h > 0.5) {
    h *= 0.5;
    ++squarings;
  }
  constexpr int kTerms = 30;
  e = zeroMatrix(m);
  f = zeroMatrix(m);
  TMatrix power = zeroMatrix(m);  // (Q h)^j / j!
  for (std::size_t i = 0; i < m; ++i) power[i][i] = 1;
  for (int j = 0; j < kTerms; ++j) {
    for (std::size_t r = 0; r < m; ++r)
      for (std::size_t c = 0; c < m; ++c) {
        e[r][c] += power[r][c];
        f[r][c] += power[r][c] * h / (j + 1);
      }
    TMatrix next = product(power, q);
    for (auto& row : next)
      for (double& x : row) x *= h / (j + 1);
    power = next;
  }
  for (int s = 0; s < squarings; ++s) {
    const TMatrix ef = product(e, f);
    for (std::size_t r = 0; r < m; ++r)
      for (std::size_t c = 0; c < m; ++c) f[r][c] += ef[r][c];
    e = product(e, e);
  }
}

// log of the binomial coefficient C(a, b), b <= a.
double logChoose(int a, int b) {
  return std::lgamma(a + 1.0) - std::lgamma(b + 1.0) - std::lgamma(a - b + 1.0);
}

}  // namespace

TExactSFS::TExactSFS(int sample, const std::vector<TSizeEpoch>& epochs)
    : n(sample),
      timeWithLineages(static_cast<std::size_t>(std::max(sample, 0) + 1), 0.0),
      branchLengths(static_cast<std::size_t>(std::max(sample, 0) + 1), 0.0) {
  if (n < 2 || epochs.empty() || epochs.front().start != 0) return;
  for (std::size_t e = 0; e < epochs.size(); ++e) {
    if (!(epochs[e].size > 0) || !std::isfinite(epochs[e].size)) return;
    if (e > 0 && !(epochs[e].start > epochs[e - 1].start)) return;
  }
  ok = true;
  computeTimes(epochs);
  computeBranchLengths();
}

// The distribution of the lineage count (states k = 1..n at index k - 1) carried
// through every finite epoch, the time at each k integrated on the way; in the last
// epoch every state k >= 2 the process is in or above is left at rate k(k-1)/2N.
void TExactSFS::computeTimes(const std::vector<TSizeEpoch>& epochs) {
  const std::size_t m = static_cast<std::size_t>(n);
  std::vector<double> p(m, 0.0);
  p[m - 1] = 1;
  const auto rate = [](int k, double size) { return k * (k - 1) / (2.0 * size); };
  for (std::size_t e = 0; e + 1 < epochs.size(); ++e) {
    TMatrix q = zeroMatrix(m);
    for (int k = 2; k <= n; ++k) {
      const std::size_t i = static_cast<std::size_t>(k - 1);
      q[i][i] = -rate(k, epochs[e].size);
      q[i][i - 1] = rate(k, epochs[e].size);
    }
    TMatrix ex, in;
    exponentialAndIntegral(q, epochs[e + 1].start - epochs[e].start, ex, in);
    std::vector<double> next(m, 0.0);
    for (std::size_t r = 0; r < m; ++r) {
      if (p[r] == 0) continue;
      for (std::size_t c = 0; c < m; ++c) {
        next[c] += p[r] * ex[r][c];
        timeWithLineages[c + 1] += p[r] * in[r][c];
      }
    }
    p = next;
  }
  double atLeast = 0;  // probability of k lineages or more at the last epoch's start
  for (int k = n; k >= 2; --k) {
    atLeast += p[static_cast<std::size_t>(k - 1)];
    timeWithLineages[static_cast<std::size_t>(k)] += atLeast / rate(k, epochs.back().size);
  }
  timeWithLineages[1] = 0;
}

void TExactSFS::computeBranchLengths() {
  totalLength = 0;
  for (int k = 2; k <= n; ++k) {
    const double t = timeWithLineages[static_cast<std::size_t>(k)];
    totalLength += k * t;
    for (int i = 1; i <= n - k + 1; ++i) {
      const double subtends = std::exp(logChoose(n - i - 1, k - 2) - logChoose(n - 1, k - 1));
      branchLengths[static_cast<std::size_t>(i)] += k * t * subtends;
    }
  }
}
