#!/usr/bin/python3
"""Search strategies of the maximisation tried on the exact two-epoch likelihood.

The surface a search meets on common random numbers is smooth and deterministic; the
exact likelihood (estimation_quality.py) stands in for it, so that what is measured is
the search alone.  Ten data sets: the expected spectrum of 20 genes under two epochs
(N0 5000, N1 20000, T 2000; 10^6 sites, mutation rate 1e-7) with Poisson counts; each
search starts from one prior draw (N0 500..50000, N1 2000..200000, T 100..20000, all
log-uniform) and works on the log10 values.  Per data set: the log10 likelihood lost
against the exact maximum (Nelder-Mead from the truth and from the start) and the
likelihood evaluations.  Tolerance of a line search: w x the prior width / 20.

  coordinate   cycles of Brent steps over each whole prior range (the default search)
  local        Brent steps bracketed from the current value outward
  +displace    each cycle ends with a line search along the cycle's displacement
  +model       ... along the Newton step of a quadratic fitted to the evaluations
               nearest the current values (the displacement when it has no maximum)
  +draws       the start is the best of the first draw and 15 more

Usage: bench/search_strategies.py [cycles] [w]
"""
import math
import os
import sys

import numpy as np
from scipy.optimize import minimize

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import estimation_quality as eq  # noqa: E402

MU = 1e-7
TRUTH = (5000.0, 20000.0, 2000.0)
LO = np.log10([500.0, 2000.0, 100.0])
HI = np.log10([50000.0, 200000.0, 20000.0])


def data_set(seed, n=20, sites=1e6):
    rng = np.random.default_rng(seed)
    xi = eq.expected_branch_lengths(n, eq.two_epochs(*TRUTH))
    obs = rng.poisson(MU * xi * sites).astype(float)
    obs[n] = 0
    obs[0] = sites - obs[1:].sum()
    return obs


class Surface:
    """The exact log10 likelihood of log10 values, counting and keeping evaluations."""

    def __init__(self, obs):
        self.obs, self.points = obs, []

    def __call__(self, x):
        v = eq.log10_lhood(self.obs, MU, eq.two_epochs(*(10 ** np.asarray(x, float))))
        self.points.append((np.array(x, float), v))
        return v


def brent(f, a, b, x, tol, fx=None):
    """Maximises f on [a, b] from x (f(x) = fx when known): the program's Brent steps."""
    g = lambda u: -f(u)
    fx = g(x) if fx is None else -fx
    w = v = x
    fw = fv = fx
    d = e = 0.0
    for _ in range(100):
        xm, tol1 = 0.5 * (a + b), tol + 1e-19
        if abs(x - xm) <= 2 * tol1 - 0.5 * (b - a):
            break
        golden = True
        if abs(e) > tol1:
            r, q = (x - w) * (fx - fv), (x - v) * (fx - fw)
            p, q = (x - v) * q - (x - w) * r, 2 * (q - r)
            p, q = (-p if q > 0 else p), abs(q)
            etemp, e = e, d
            if not (abs(p) >= abs(0.5 * q * etemp) or p <= q * (a - x) or p >= q * (b - x)):
                golden, d = False, p / q
                if x + d - a < 2 * tol1 or b - x - d < 2 * tol1:
                    d = math.copysign(tol1, xm - x)
        if golden:
            e = (a - x) if x >= xm else (b - x)
            d = 0.381966 * e
        u = x + d if abs(d) >= tol1 else x + math.copysign(tol1, d)
        fu = g(u)
        if fu <= fx:
            a, b = (x, b) if u >= x else (a, x)
            v, w, x, fv, fw, fx = w, x, u, fw, fx, fu
        else:
            a, b = (u, b) if u < x else (a, u)
            if fu <= fw or w == x:
                v, w, fv, fw = w, u, fw, fu
            elif fu <= fv or v == x or v == w:
                v, fv = u, fu
    return x, -fx


def bracketed(f, a, b, x0, f0, h, tol):
    """Brent's step inside a bracket found by steps of h outward from x0."""
    clamp = lambda u: min(max(u, a), b)
    h = max(abs(h), 2 * tol)
    x1 = clamp(x0 + h)
    if x1 == x0:
        h = -h
        x1 = clamp(x0 + h)
        if x1 == x0:
            return x0, f0
    f1 = f(x1)
    if f1 <= f0:
        x2 = clamp(x0 - h)
        if x2 == x0:
            return brent(f, min(x0, x1), max(x0, x1), x0, tol, f0)
        f2 = f(x2)
        if f2 <= f0:
            return brent(f, min(x1, x2), max(x1, x2), x0, tol, f0)
        x1, f1 = x2, f2
    prev, cur, fcur = x0, x1, f1
    while True:
        nxt = clamp(cur + 1.618 * (cur - prev))
        if nxt == cur:
            return brent(f, min(prev, cur), max(prev, cur), cur, tol, fcur)
        fn = f(nxt)
        if fn <= fcur:
            return brent(f, min(prev, nxt), max(prev, nxt), cur, tol, fcur)
        prev, cur, fcur = cur, nxt, fn


def line_range(x, d):
    low, high = -1e9, 1e9
    for i in range(len(x)):
        if d[i] != 0:
            a, b = (LO[i] - x[i]) / d[i], (HI[i] - x[i]) / d[i]
            low, high = max(low, min(a, b)), min(high, max(a, b))
    return low, high


def model_step(f, x):
    """The Newton step of a quadratic fitted to the evaluations nearest x, or None."""
    k = len(x)
    m = (k + 1) * (k + 2) // 2
    if len(f.points) < m + 2:
        return None
    z = np.array([(p - x) / (HI - LO) for p, _ in f.points])
    y = np.array([v for _, v in f.points])
    near = np.argsort((z ** 2).sum(1))[: 2 * m]
    z, y = z[near], y[near]
    cols = [np.ones(len(z))] + [z[:, i] for i in range(k)]
    cols += [z[:, i] * z[:, j] for i in range(k) for j in range(i, k)]
    coef = np.linalg.lstsq(np.array(cols).T, y, rcond=None)[0]
    grad, hess, c = coef[1 : k + 1], np.zeros((k, k)), k + 1
    for i in range(k):
        for j in range(i, k):
            hess[i, j] = hess[j, i] = 2 * coef[c] if i == j else coef[c]
            c += 1
    if np.linalg.eigvalsh(hess).max() >= 0:
        return None
    return -np.linalg.solve(hess, grad) * (HI - LO)


def search(f, x, cycles, tol, local, extra):
    fx = f(x)
    h = (HI - LO) * 0.1
    for _ in range(cycles):
        start = x.copy()
        for i in range(len(x)):
            def along(t, i=i):
                y = x.copy()
                y[i] = t
                return f(y)
            if local:
                t, fx = bracketed(along, LO[i], HI[i], x[i], fx, h[i], tol[i])
                h[i] = max(2 * abs(t - x[i]), 4 * tol[i])
            else:
                t, fx = brent(along, LO[i], HI[i], x[i], tol[i])
            x = x.copy()
            x[i] = t
        d = model_step(f, x) if extra == "model" else None
        if extra and d is None:
            d = x - start
        if d is not None and np.abs(d).max() > 0:
            low, high = line_range(x, d)
            ttol = min(tol[i] / abs(d[i]) for i in range(len(x)) if d[i] != 0)
            t, fx = bracketed(lambda t: f(x + t * d), low, high, 0.0, fx, 1.0, ttol)
            x = x + t * d
    return x, fx


STRATEGIES = {
    "coordinate": dict(local=False, extra=None),
    "local": dict(local=True, extra=None),
    "local+displace": dict(local=True, extra="displace"),
    "local+model": dict(local=True, extra="model"),
}


def main(cycles, w):
    tol = w * (HI - LO) / 20
    print(f"{cycles} cycles, w {w}: lost log10 per data set (evaluations)")
    for draws in (0, 15):
        for name, how in STRATEGIES.items():
            cells = []
            for seed in range(1, 11):
                f = Surface(data_set(seed))
                x0 = LO + np.random.default_rng(1000 + seed).random(3) * (HI - LO)
                best = min((minimize(lambda x: -f(x), s, method="Nelder-Mead",
                                     options={"xatol": 1e-7, "fatol": 1e-7, "maxiter": 4000})
                            for s in (np.log10(TRUTH), x0)), key=lambda r: r.fun)
                f.points = []
                if draws:
                    rng = np.random.default_rng(77)
                    starts = [x0] + [LO + rng.random(3) * (HI - LO) for _ in range(draws)]
                    x0 = max(starts, key=f)
                x, fx = search(f, x0.copy(), cycles, tol, **how)
                cells.append(f"{-best.fun - fx:.2f}({len(f.points)})")
            print(f"{name + ('+draws' if draws else ''):<22} " + " ".join(cells), flush=True)


if __name__ == "__main__":
    main(int(sys.argv[1]) if len(sys.argv) > 1 else 10,
         float(sys.argv[2]) if len(sys.argv) > 2 else 0.01)
