"""The table fit against scikit-bio's fisher_alpha over the rows of a
2000 x 20000 table at 1% non-zero (abundances 1..50): the dense int64 table
(320 MB) and its CSR form, each timed as the best of a few runs, against
the loop of skbio.diversity.alpha.fisher_alpha over the dense rows.
Prints the times, the ratios with their targets (at most 0.05 of skbio for
both, CSR no slower than dense, as docs/benchmarks.md states) and ok or
MISSED beside each, a line naming every target missed, the extra peak memory of the CSR fit (in a child
process that never builds the dense table, at two sizes: the rise of its
peak resident set and the peak of numpy's allocations under tracemalloc,
against the table's non-zeros) and the agreement with skbio: the largest relative
difference of alpha where skbio gives a number, and the rows where skbio
gives NaN and the fit does not.

    python3 python/bench/bench_table_fit.py [rows columns]
"""

import resource
import subprocess
import sys
import time
import tracemalloc

import numpy as np
import scipy.sparse as sp

from qor import logarithmic as lg

DENSITY = 0.01
REPEATS = 3
# The fits' time at most this fraction of skbio's loop; the CSR fit's at most
# this many times the dense one's.
TARGET_OF_SKBIO = 0.05
TARGET_CSR_OF_DENSE = 1.0


def table(rows, columns, seed=1):
    """The CSR table: DENSITY of the entries non-zero, 1..50, built from its
    positions (never dense)."""
    rng = np.random.default_rng(seed)
    nnz = int(rows * columns * DENSITY)
    flat = np.unique(rng.integers(0, rows * columns, size=nnz, dtype=np.int64))
    values = rng.integers(1, 51, size=flat.size, dtype=np.int64)
    return sp.csr_matrix((values, (flat // columns, flat % columns)), shape=(rows, columns))


def best(f):
    times = []
    for _ in range(REPEATS):
        start = time.perf_counter()
        result = f()
        times.append(time.perf_counter() - start)
    return min(times), result


def verdict(ratio, target, missed, row):
    """The target and ok, or MISSED (the row noted)."""
    if ratio <= target:
        return f"(target <= {target:g}: ok)"
    missed.append(f"{row} {ratio:.4g} > {target:g}")
    return f"(target <= {target:g}: MISSED)"


def peak_resident():
    """The peak resident set of this process in bytes (VmHWM)."""
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024


def memory_child(rows, columns):
    """Run in a child: the peak resident memory the CSR fit adds, the peak
    reset (clear_refs 5) after the table is built."""
    m = table(rows, columns)
    lg.fit(m[:10], axis=1)  # the modules loaded
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    before = peak_resident()
    tracemalloc.start()
    lg.fit(m, axis=1)
    traced = tracemalloc.get_traced_memory()[1]
    tracemalloc.stop()
    print(m.nnz, peak_resident() - before, traced)


def memory(rows, columns):
    out = subprocess.run([sys.executable, __file__, "--memory", str(rows), str(columns)],
                         check=True, capture_output=True, text=True).stdout.split()
    return int(out[0]), int(out[1]), int(out[2])


def main(rows, columns):
    from skbio.diversity.alpha import fisher_alpha

    csr = table(rows, columns)
    dense = csr.toarray()
    print(f"table {rows} x {columns}, {csr.nnz} non-zeros ({csr.nnz / (rows * columns):.2%}), "
          f"dense int64 {dense.nbytes / 1e6:.0f} MB, CSR {(csr.data.nbytes + csr.indices.nbytes + csr.indptr.nbytes) / 1e6:.1f} MB")

    t_skbio, alpha_skbio = best(lambda: np.array([fisher_alpha(row) for row in dense]))
    t_dense, fit_dense = best(lambda: lg.fit(dense, axis=1))
    t_csr, fit_csr = best(lambda: lg.fit(csr, axis=1))
    same = all(np.array_equal(getattr(fit_dense, f), getattr(fit_csr, f), equal_nan=True)
               for f in ("p", "fisher_alpha", "chi_square", "p_value"))
    missed = []
    print(f"skbio fisher_alpha loop {t_skbio * 1e3:8.1f} ms")
    print(f"fit(dense, axis=1)      {t_dense * 1e3:8.1f} ms   {t_dense / t_skbio:.4f} x skbio "
          f"{verdict(t_dense / t_skbio, TARGET_OF_SKBIO, missed, 'dense / skbio')}")
    print(f"fit(csr, axis=1)        {t_csr * 1e3:8.1f} ms   {t_csr / t_skbio:.4f} x skbio "
          f"{verdict(t_csr / t_skbio, TARGET_OF_SKBIO, missed, 'CSR / skbio')}   "
          f"{t_csr / t_dense:.3f} x dense {verdict(t_csr / t_dense, TARGET_CSR_OF_DENSE, missed, 'CSR / dense')}   "
          f"same bits as dense: {same}")
    print(f"targets missed: {'; '.join(missed)}" if missed else "every target met")

    ours = fit_dense.fisher_alpha
    numbers = np.isfinite(alpha_skbio)
    both = numbers & np.isfinite(ours)
    worst = np.max(np.abs(ours[both] - alpha_skbio[both]) / np.abs(ours[both])) if both.any() else 0.0
    print(f"alpha against skbio: largest relative difference {worst:.2e} over {both.sum()} rows")
    nan_rows = np.flatnonzero(~numbers & np.isfinite(ours))
    print(f"rows where skbio gives NaN and the fit does not: {nan_rows.tolist()}")

    # Rows that skbio's solver gets wrong: huge abundances, nearly all
    # singletons (each fit here is the exact root, alpha = n / L(p)).
    rng = np.random.default_rng(3)
    hard = {"1000 species of 1..1e17": rng.integers(1, 10 ** 17, size=1000, endpoint=True),
            "1e5 species of 1..1e15": rng.integers(1, 10 ** 15, size=10 ** 5, endpoint=True),
            "1e6 ones and a 2": np.r_[2, np.ones(10 ** 6 - 1, dtype=np.int64)]}
    for name, row in hard.items():
        print(f"{name:24} skbio alpha {fisher_alpha(row):.10g}, fit {lg.fit(row).fisher_alpha:.10g}")

    for r in (rows, 4 * rows):
        nnz, resident, traced = memory(r, columns)
        print(f"CSR fit of {r} x {columns} ({nnz} non-zeros): peak resident +{resident / 1e6:.1f} MB, "
              f"numpy's allocations (tracemalloc) peak {traced / 1e6:.1f} MB = {traced / nnz:.1f} bytes per non-zero")


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--memory":
        memory_child(int(sys.argv[2]), int(sys.argv[3]))
    else:
        main(*(int(a) for a in sys.argv[1:3])) if len(sys.argv) > 2 else main(2000, 20000)
