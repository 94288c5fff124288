#!/usr/bin/env python3
"""Exact composite likelihood of one deme of piecewise-constant size, for
bench/estimation_quality.sh: the expected spectrum from the pure-death process of the
lineage count (matrix exponential of its generator over each epoch), the likelihood as
orvenna computes it from an observed derived-allele spectrum (the polymorphic entries
against the relative expected spectrum, the monomorphic sites against exp(-mu x tree
length)), and its maximum by a standard optimiser.

  estimation_quality.py score OBS MU N0 [T1 N1 ...]   log10 likelihood of a history
  estimation_quality.py mle1 OBS MU LOW HIGH           exact estimate of a constant size
  estimation_quality.py mle3 OBS MU N0 N1 T            exact estimate of two epochs (from
                                                       the values given as a start)
"""
import math
import sys

import numpy as np
from scipy.linalg import expm
from scipy.optimize import minimize, minimize_scalar


def read_obs(path):
    """The last observation of a one-deme derived-allele spectrum file."""
    with open(path) as f:
        rows = [line.split() for line in f if line.strip()]
    return np.array([float(x) for x in rows[-1]])


def expected_branch_lengths(n, epochs):
    """Expected length (generations) of the branches above i of n genes, i = 0..n;
    epochs: [(start, size)], the first at 0, the last lasting for ever."""
    rate = np.array([k * (k - 1) / 2.0 for k in range(n + 1)])
    p = np.zeros(n + 1)
    p[n] = 1.0
    time_with = np.zeros(n + 1)
    for e, (start, size) in enumerate(epochs[:-1]):
        d = epochs[e + 1][0] - start
        q = np.zeros((n + 1, n + 1))
        for k in range(2, n + 1):
            q[k, k] = -rate[k] / size
            q[k, k - 1] = rate[k] / size
        big = np.zeros((2 * (n + 1), 2 * (n + 1)))
        big[: n + 1, : n + 1] = q * d
        big[: n + 1, n + 1 :] = np.eye(n + 1) * d
        m = expm(big)
        time_with += p @ m[: n + 1, n + 1 :]
        p = p @ m[: n + 1, : n + 1]
    size = epochs[-1][1]
    at_least = np.cumsum(p[::-1])[::-1]
    for k in range(2, n + 1):
        time_with[k] += at_least[k] / (rate[k] / size)
    xi = np.zeros(n + 1)
    for k in range(2, n + 1):
        for i in range(1, n - k + 2):
            xi[i] += k * time_with[k] * math.comb(n - i - 1, k - 2) / math.comb(n - 1, k - 1)
    return xi


def log10_lhood(obs, mu, epochs):
    n = len(obs) - 1
    xi = expected_branch_lengths(n, epochs)
    total = xi.sum()
    lhood = 0.0
    for k in range(1, n):
        if obs[k] >= 1:
            lhood += obs[k] * math.log10(max(xi[k] / total, 1e-8))
    p0 = min(max(math.exp(-mu * total), 1e-8), 1 - 1e-8)
    lhood += obs[0] * math.log10(p0) + (obs.sum() - obs[0]) * math.log10(1 - p0)
    return lhood


def two_epochs(n0, n1, t):
    return [(0.0, n0), (t, n1)]


def main(argv):
    mode, obs, mu = argv[1], read_obs(argv[2]), float(argv[3])
    values = [float(x) for x in argv[4:]]
    if mode == "score":
        epochs = [(0.0, values[0])]
        for i in range(1, len(values), 2):
            epochs.append((values[i], values[i + 1]))
        print(f"{log10_lhood(obs, mu, epochs):.4f}")
    elif mode == "mle1":
        lo, hi = math.log10(values[0]), math.log10(values[1])
        r = minimize_scalar(lambda x: -log10_lhood(obs, mu, [(0.0, 10**x)]), bounds=(lo, hi),
                            method="bounded", options={"xatol": 1e-7})
        print(f"{10**r.x:.3f} {-r.fun:.4f}")
    elif mode == "mle3":
        def f(x):
            return -log10_lhood(obs, mu, two_epochs(*(10**x)))
        best = None
        for scale in (1.0, 0.7, 1.4):
            start = np.log10(np.array(values) * scale)
            r = minimize(f, start, method="Nelder-Mead",
                         options={"xatol": 1e-6, "fatol": 1e-6, "maxiter": 4000})
            if best is None or r.fun < best.fun:
                best = r
        n0, n1, t = 10**best.x
        print(f"{n0:.3f} {n1:.3f} {t:.3f} {-best.fun:.4f}")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
