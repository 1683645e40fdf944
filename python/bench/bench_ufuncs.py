"""Per-element cost of qor.logarithmic's ufuncs on arrays of 10^6 with a
scalar p, against the same C++ function called in a C++ loop (the
extension's _cpp_loop), and of sample() per draw against
qor_ran_logarithmic on the same bit generator.  Prints ns per element, the
ratio and, for the ufuncs, its target (at most 1.2 of the C++ loop, as
docs/benchmarks.md states) with ok or MISSED; sample() has no target.  The
last line names every row that missed.  Best of several interleaved runs.

    python3 python/bench/bench_ufuncs.py [p ...]
"""

import sys
import time

import numpy as np

from qor import _qor
from qor import logarithmic as lg

N = 10 ** 6
REPEATS = 3
# Each ufunc's time per element at most this many times the C++ loop's.
TARGET = 1.2


def best(f):
    t = []
    for _ in range(REPEATS):
        start = time.perf_counter()
        f()
        t.append(time.perf_counter() - start)
    return min(t) / N * 1e9


def verdict(ratio, target, missed, row):
    """The target column: the target and ok, or MISSED (the row noted)."""
    if ratio <= target:
        return f"<= {target:g} ok"
    missed.append(row)
    return f"<= {target:g} MISSED"


def main(ps):
    rng = np.random.default_rng(1)
    k_float = rng.integers(1, 1001, size=N).astype(np.float64)
    k_int = k_float.astype(np.uint64)
    q = rng.random(N)
    out = np.empty(N)
    missed = []
    print(f"{'function':10} {'p':>10} {'ufunc ns':>9} {'C++ ns':>9} {'ratio':>6}  target")
    for p in ps:
        p_array = np.full(N, p)
        cases = [(name, lambda f=getattr(lg, name): f(k_int, p, out=out), k_float)
                 for name in ["pmf", "logpmf", "cdf", "logcdf", "sf", "logsf"]]
        cases += [(name, lambda f=getattr(lg, name): f(q, p, out=out), q) for name in ["ppf", "isf"]]
        cases += [(name, lambda f=getattr(lg, name): f(p_array, out=out), p_array)
                  for name in ["mean", "var", "std", "skew", "kurtosis", "entropy"]]
        for name, ufunc, x in cases:
            cpp = lambda: _qor._cpp_loop(name, x, p, out)
            u, c = [], []
            for _ in range(3):  # interleaved, so that both see the same machine
                u.append(best(ufunc))
                c.append(best(cpp))
            ratio = min(u) / min(c)
            print(f"{name:10} {p:>10.6g} {min(u):9.1f} {min(c):9.1f} {ratio:6.2f}  "
                  f"{verdict(ratio, TARGET, missed, f'{name} at p = {p:g} ({ratio:.2f})')}")
        means = np.full(N, lg.mean(p))
        u = best(lambda: lg.fit_mean(means, out=out))
        c = best(lambda: _qor._cpp_loop("fit_mean", means, p, out))
        print(f"{'fit_mean':10} {p:>10.6g} {u:9.1f} {c:9.1f} {u / c:6.2f}  "
              f"{verdict(u / c, TARGET, missed, f'fit_mean at p = {p:g} ({u / c:.2f})')}")
        k64 = np.empty(N, dtype=np.int64)
        k32 = np.empty(N, dtype=np.uint32)
        bits = np.random.PCG64(5)
        u, c = [], []
        for _ in range(3):
            u.append(best(lambda: lg.sample(bits, p, out=k64)))
            c.append(best(lambda: _qor._c_sample(bits.capsule, p, k32)))
        print(f"{'sample':10} {p:>10.6g} {min(u):9.1f} {min(c):9.1f} {min(u) / min(c):6.2f}"
              "  no target (against qor_ran_logarithmic on PCG64)")
    print(f"targets missed ({len(missed)}): {', '.join(missed)}" if missed
          else f"every ufunc within its target of {TARGET:g}")


if __name__ == "__main__":
    main([float(a) for a in sys.argv[1:]] or [1e-10, 0.3, 0.9, 0.999999])
