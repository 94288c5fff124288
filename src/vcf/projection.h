// Projection of a sample down to fewer gene copies: the distribution of the derived
// count in a subsample drawn without replacement, so that sites with missing genotypes
// still contribute to a spectrum of fixed sample size.
#pragma once

#include <vector>

// Weights of j = 0 .. m derived copies in a subsample of m of n copies of which k are
// derived: C(k, j) C(n - k, m - j) / C(n, m) (hypergeometric).  Requires
// 0 <= k <= n and 0 <= m <= n; with m == n the whole weight is on k.
std::vector<double> hypergeometricProjection(int n, int k, int m);
