"""Measures the errors drawn in docs/ and draws the figures.

    PYTHONPATH=build/test/python /usr/bin/python3 docs/figures/make_figures.py

after `cmake --workflow --preset test` (which builds the Python package into
build/test/python). It writes, beside this file:

  errors_over_p.csv, errors_over_p.png   the error in ulps of each function
                                         of qor and of scipy.stats.logser
                                         at the same p (k = 20 for the
                                         functions of k)
  errors_over_k.csv, errors_over_k.png   the same over k at four p
  speed.png                              the ratios of speed.csv, the
                                         numbers of bench/run's tables
                                         (docs/benchmarks.md)
  rank_abundance.png, preston.png        qor.plot's two plots of BCI's 225
                                         species (the column sums of
                                         python/tests/data/bci.csv), as
                                         docs/python.md draws them (with
                                         --fits: these alone, in seconds)
  peers.csv                              the README's table of qor against
                                         scipy, VGAM and extraDistr (with
                                         --peers: it needs R with VGAM and
                                         extraDistr, and runs a few minutes
                                         more for scipy's quantile)

The reference is mpmath's, at 160 bits or more (more where a closed form
cancels): direct sums of the tails' series for p <= 3/4, mpmath.lerchphi
above; for the entropy's G = sum p^k log(k) / k a direct sum for p <= 3/4 and
above mpmath's double-exponential quadrature of
int_0^inf (e^-t L + log(1 - p e^-t)) / t dt. Nothing of the reference
comes from qor. --plot-only redraws the figures from the CSV files.
"""

import argparse
import csv
import math
import os
import re
import subprocess
import sys
import time
import warnings

import mpmath as mp
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
BASE_PRECISION = 160

K_FUNCTIONS = ["pmf", "logpmf", "cdf", "sf", "logcdf", "logsf"]
# The bounds of the README's function table, in ulps, drawn as a dashed line.
BOUNDS = {"pmf": 2, "logpmf": 4, "cdf": 8, "sf": 8, "logsf": 4, "logcdf": 4, "mean": 4, "var": 4, "skew": 8,
          "kurtosis": 8, "entropy": 8, "fit_mean": 4}
P_FUNCTIONS = ["mean", "var", "skew", "kurtosis", "entropy", "fit_mean"]
# scipy's entropy is a generic sum over k: 17 s at 1 - p = 1.6e-11, far
# longer beyond; it is measured only up to here.
SCIPY_ENTROPY_LIMIT = 1e-9
# scipy's tails of a large k sum over k too (17 s at k = 1.7e8): measured
# only up to here.
SCIPY_TAIL_K_LIMIT = 10 ** 6


# The reference, in mpmath.

def _tail_sum(p, k):
    """T(k) = sum_{j>k} p^j / j, relative precision of the working one."""
    if p <= mp.mpf(3) / 4:
        total, term_power, j = mp.mpf(0), p ** (k + 1), k + 1
        eps = mp.mpf(2) ** (-mp.mp.prec - 8)
        while True:
            term = term_power / j
            total += term
            if term < eps * total:
                return total
            term_power *= p
            j += 1
    return p ** (k + 1) * mp.lerchphi(p, 1, k + 1)


def reference_k(function, k, p_double):
    """The exact value of a function of k at (k, p), as an mpf."""
    with mp.workprec(BASE_PRECISION):
        p = mp.mpf(p_double)
        L = -mp.log1p(-p)
        if function == "pmf":
            return p ** k / (k * L)
        if function == "logpmf":
            return k * mp.log(p) - mp.log(k) - mp.log(L)
        sf = _tail_sum(p, k) / L
        if function == "sf":
            return sf
        if function == "logsf":
            return mp.log(sf)
        if function == "cdf":
            return 1 - sf
        if function == "logcdf":
            return mp.log1p(-sf)
    raise ValueError(function)


def reference_p(function, p_double):
    """The exact value of a function of p alone at p, as an mpf; for
    fit_mean, at the double mean(p) rounded from the exact mean."""
    # The closed forms from raw moments cancel by about 1/p (3/p for the
    # fourth moment): so many more bits.
    extra = int(3 * max(0.0, -math.log2(p_double))) + 64
    with mp.workprec(BASE_PRECISION + extra):
        p = mp.mpf(p_double)
        L = -mp.log1p(-p)
        a = 1 / L
        q = 1 - p
        # E[X^r] = a Li_{1-r}(p): Li_0, Li_-1, Li_-2, Li_-3.
        m1 = a * p / q
        m2 = a * p / q ** 2
        m3 = a * p * (1 + p) / q ** 3
        m4 = a * p * (1 + 4 * p + p * p) / q ** 4
        var = m2 - m1 ** 2
        if function == "mean":
            return m1
        if function == "var":
            return var
        if function == "skew":
            mu3 = m3 - 3 * m1 * m2 + 2 * m1 ** 3
            return mu3 / var ** mp.mpf(1.5)
        if function == "kurtosis":
            mu4 = m4 - 4 * m1 * m3 + 6 * m1 ** 2 * m2 - 3 * m1 ** 4
            return mu4 / var ** 2 - 3
        if function == "entropy":
            # H = log L - mean log p + G / L, G = sum p^k log(k) / k.
            if p <= mp.mpf(3) / 4:
                G, power, j = mp.mpf(0), p * p, 2
                eps = mp.mpf(2) ** (-mp.mp.prec - 8)
                while True:
                    term = power * mp.log(j) / j
                    G += term
                    if term < eps * G:
                        break
                    power *= p
                    j += 1
            else:
                # log k = int_0^inf (e^-t - e^-kt) / t dt, summed under the
                # integral: G = int_0^inf (e^-t L + log(1 - p e^-t)) / t dt,
                # whose integrand turns at t ~ 1 - p.
                def integrand(t):
                    return (mp.exp(-t) * L + mp.log1p(-p * mp.exp(-t))) / t if t > 0 else mp.mpf(0)
                G = mp.quad(integrand, [0, q / 4, q, 4 * q, 1, 10, mp.inf])
            return mp.log(L) - m1 * mp.log(p) + G / L
        if function == "fit_mean":
            m = mp.mpf(float(m1))
            # mean = (e^t - 1) / t with t = L; p = 1 - e^-t.
            t = mp.findroot(lambda t: mp.expm1(t) / t - m, mp.mpf(2 * (float(m1) - 1)) if m < 1.5 else L)
            return -mp.expm1(-t)
    raise ValueError(function)


def ulps(computed, exact):
    """|computed - exact| in units in the last place of exact (a double's,
    subnormals included); inf where computed is NaN or infinite."""
    if computed is None or not math.isfinite(computed):
        return math.inf
    if exact == 0:
        return 0.0 if computed == 0 else math.inf
    with mp.workprec(BASE_PRECISION):
        exponent = max(int(mp.floor(mp.log(abs(exact), 2))), -1022)
        unit = mp.mpf(2) ** (exponent - 52)
        return float(abs(mp.mpf(computed) - exact) / unit)


# The grids.

def p_grid(count):
    """p log-uniform from 1e-300 to 1/2, and 1 - p from 1/2 to 1e-15."""
    low = [float(x) for x in np.logspace(-300, math.log10(0.5), count)]
    high = [1.0 - float(x) for x in np.logspace(math.log10(0.5), -15, count)][1:]
    return low + high


def k_grid(count):
    return sorted({int(round(x)) for x in np.logspace(0, math.log10(4e9), count)})


# The measurement.

def scipy_k(function, k, p):
    import scipy.stats as st
    if function not in ("pmf", "logpmf") and k > SCIPY_TAIL_K_LIMIT:
        return None
    with warnings.catch_warnings(), np.errstate(all="ignore"):
        warnings.simplefilter("ignore")
        try:
            return float(getattr(st.logser, function)(k, p))
        except Exception:  # noqa: BLE001 - a peer's failure is a data point
            return math.nan


def scipy_p(function, p):
    import scipy.stats as st
    with warnings.catch_warnings(), np.errstate(all="ignore"):
        warnings.simplefilter("ignore")
        try:
            if function == "entropy":
                if 1 - p < SCIPY_ENTROPY_LIMIT:
                    return None  # scipy's generic sum takes minutes there
                return float(st.logser.entropy(p))
            if function == "fit_mean":
                return None
            index = ["mean", "var", "skew", "kurtosis"].index(function)
            return float(st.logser.stats(p, moments="mvsk")[index])
        except Exception:  # noqa: BLE001
            return math.nan


def measure_over_p(path, count):
    from qor import logarithmic as qor
    k = 20
    rows = []
    for p in p_grid(count):
        for function in K_FUNCTIONS:
            exact = reference_k(function, k, p)
            mine = float(getattr(qor, function)(np.uint64(k), p))
            theirs = scipy_k(function, k, p)
            rows.append([function, k, p.hex(), ulps(mine, exact), "" if theirs is None else ulps(theirs, exact)])
        for function in P_FUNCTIONS:
            if function == "fit_mean":
                mean = float(reference_p("mean", p))
                if mean <= 1.0:
                    continue  # the double mean is 1: fit(1) = 0, nothing to measure
                exact = reference_p(function, p)
                mine = float(qor.fit_mean(mean))
                rows.append([function, "", p.hex(), ulps(mine, exact), ""])
                continue
            exact = reference_p(function, p)
            mine = float(getattr(qor, function)(p))
            theirs = scipy_p(function, p)
            rows.append([function, "", p.hex(), ulps(mine, exact), "" if theirs is None else ulps(theirs, exact)])
    write_csv(path, ["function", "k", "p", "qor_ulps", "scipy_ulps"], rows)


def measure_over_k(path, count, ps):
    from qor import logarithmic as qor
    rows = []
    for p in ps:
        for k in k_grid(count):
            for function in K_FUNCTIONS:
                exact = reference_k(function, k, p)
                mine = float(getattr(qor, function)(np.uint64(k), p))
                theirs = scipy_k(function, k, p)
                rows.append([function, k, p.hex(), ulps(mine, exact), "" if theirs is None else ulps(theirs, exact)])
    write_csv(path, ["function", "k", "p", "qor_ulps", "scipy_ulps"], rows)


def write_csv(path, header, rows):
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(header)
        for row in rows:
            w.writerow([f"{x:.4g}" if isinstance(x, float) else x for x in row])


def read_csv(path):
    with open(path, encoding="utf-8") as f:
        return list(csv.DictReader(f))


# The peers' table.

R_PROGRAM = r"""
suppressMessages({library(VGAM); library(extraDistr)})
f <- function(x) sprintf("%.17g", x)
timed <- function(e) { t <- system.time(v <- e); c(f(v), sprintf("%.3g", t[["elapsed"]])) }
cat("sf_1000", f(plog(1000, 0.5, lower.tail = FALSE)), f(plgser(1000, 0.5, lower.tail = FALSE)), "\n")
cat("sf_50", f(plog(50, 0.5, lower.tail = FALSE)), f(plgser(50, 0.5, lower.tail = FALSE)), "\n")
cat("logsf_3", f(plog(3, 0.5, lower.tail = FALSE, log.p = TRUE)),
    f(plgser(3, 0.5, lower.tail = FALSE, log.p = TRUE)), "\n")
cat("logsf_1000", f(plog(1000, 0.5, lower.tail = FALSE, log.p = TRUE)),
    f(plgser(1000, 0.5, lower.tail = FALSE, log.p = TRUE)), "\n")
cat("pmf_tiny", f(dlog(2, 1e-300)), f(dlgser(2, 1e-300)), "\n")
cat("quantile", timed(qlog(0.99, 0.999999)), timed(qlgser(0.99, 0.999999)), "\n")
"""

SCIPY_QUANTILE = """
import time, warnings
import scipy.stats as st
warnings.simplefilter("ignore")
t = time.perf_counter()
v = st.logser.ppf(0.99, 0.999999)
print(repr(float(v)), time.perf_counter() - t)
"""


def exact_quantile(u, p_double):
    """The smallest k with P(X <= k) >= u, by bisection on the exact sf."""
    with mp.workprec(BASE_PRECISION):
        p, s = mp.mpf(p_double), 1 - mp.mpf(u)
        L = -mp.log1p(-p)

        def sf(k):
            return _tail_sum(p, k) / L
        lo, hi = 0, 1
        while sf(hi) > s:
            lo, hi = hi, 2 * hi
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if sf(mid) <= s:
                hi = mid
            else:
                lo = mid
        return hi


def measure_peers(path, scipy_timeout):
    import scipy
    import scipy.stats as st
    from qor import logarithmic as qor
    r = subprocess.run(["Rscript", "-e", R_PROGRAM], capture_output=True, text=True, check=True)
    versions = subprocess.run(
        ["Rscript", "-e", 'cat(as.character(packageVersion("VGAM")), as.character(packageVersion("extraDistr")))'],
        capture_output=True, text=True, check=True).stdout.split()
    peer = {line.split()[0]: line.split()[1:] for line in r.stdout.splitlines() if line.strip()}
    points = [
        ("sf(1000, 0.5)", "sf_1000", "sf", 1000, 0.5),
        ("sf(50, 0.5)", "sf_50", "sf", 50, 0.5),
        ("logsf(3, 0.5)", "logsf_3", "logsf", 3, 0.5),
        ("logsf(1000, 0.5)", "logsf_1000", "logsf", 1000, 0.5),
        ("pmf(2, 1e-300)", "pmf_tiny", "pmf", 2, 1e-300),
    ]
    rows = []
    with warnings.catch_warnings(), np.errstate(all="ignore"):
        warnings.simplefilter("ignore")
        for label, key, function, k, p in points:
            exact = reference_k(function, k, p)
            mine = float(getattr(qor, function)(np.uint64(k), p))
            theirs = float(getattr(st.logser, function)(k, p))
            vgam, extra = (float(x) for x in peer[key])
            rows.append([label, mp.nstr(exact, 17), repr(mine), ulps(mine, exact), repr(theirs),
                         ulps(theirs, exact), repr(vgam), ulps(vgam, exact), repr(extra), ulps(extra, exact)])
    exact = exact_quantile(0.99, 0.999999)
    start = time.perf_counter()
    mine = float(qor.ppf(0.99, 0.999999))
    mine_time = time.perf_counter() - start
    try:
        out = subprocess.run([sys.executable, "-c", SCIPY_QUANTILE], capture_output=True, text=True,
                             timeout=scipy_timeout, check=True).stdout.split()
        scipy_value, scipy_time = out[0], f"{float(out[1]):.3g} s"
    except subprocess.TimeoutExpired:
        scipy_value, scipy_time = "", f"> {scipy_timeout} s"
    q = peer["quantile"]
    rows.append(["ppf(0.99, 0.999999)", str(exact), f"{mine:.0f}", f"{mine_time:.2g} s", scipy_value, scipy_time,
                 q[0], f"{q[1]} s", q[2], f"{q[3]} s"])
    header = ["point", "exact", "qor", "qor_ulps_or_time", f"scipy_{scipy.__version__}", "scipy_ulps_or_time",
              f"VGAM_{versions[0]}", "VGAM_ulps_or_time", f"extraDistr_{versions[1]}", "extraDistr_ulps_or_time"]
    write_csv(path, header, rows)
    for row in rows:
        print(" | ".join(f"{x:.3g}" if isinstance(x, float) else str(x) for x in row))


# The figures.

# Drawn at 150 dots per inch with fonts sized for it, so that every label
# reads without zooming where the docs show the figure at about 900 pixels
# wide.
DPI = 150
FONTS = {"font.size": 10, "axes.titlesize": 10.5, "axes.labelsize": 10, "xtick.labelsize": 9,
         "ytick.labelsize": 9, "legend.fontsize": 9.5, "figure.titlesize": 12.5}
# Errors drawn at the floor are this small or exact; at the ceiling, no
# correct digit, NaN, or an infinity where the value is finite.
ERROR_FLOOR, ERROR_CEILING = 1e-2, 1e17


def _pyplot():
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    plt.rcParams.update(FONTS)
    return plt


def _save(plt, fig, png_path):
    """The figure at DPI, in 256 colours (a third of the bytes of matplotlib's
    RGBA, with no visible change on a white plot)."""
    import io
    from PIL import Image
    buffer = io.BytesIO()
    fig.savefig(buffer, dpi=DPI, format="png", facecolor="white")
    plt.close(fig)
    buffer.seek(0)
    Image.open(buffer).convert("RGB").quantize(256).save(png_path, optimize=True)


def _series(rows, column):
    """The column's errors, NaN where it was not measured, inf where the
    value was NaN or infinite."""
    return np.array([math.nan if r[column] == "" else float(r[column]) for r in rows])


def _decade_ticks(ax, values, most=7):
    """Major ticks of a logarithmic x axis at whole decades, every 1, 2, 3,
    ... 100 decades: the smallest step that gives at most `most` ticks
    (matplotlib's own choice over 300 decades lands on 10^-278, 10^-241)."""
    values = [v for v in values if v > 0]
    if not values:
        return
    # A decade within a third of one of the data counts (p = 1/2 gets its 10^0).
    low, high = math.ceil(math.log10(min(values)) - 0.35), math.floor(math.log10(max(values)) + 0.35)
    for step in (1, 2, 3, 4, 5, 10, 20, 25, 50, 100):
        first = -((-low) // step) * step
        decades = list(range(first, high + 1, step))
        if len(decades) <= most:
            break
    ax.set_xticks([10.0 ** d for d in decades])
    ax.xaxis.set_minor_locator(_null_locator())


def _null_locator():
    from matplotlib.ticker import NullLocator
    return NullLocator()


def _plot_errors(ax, x, rows, title, bound, log_x=True, invert=False):
    for column, style, label in [("scipy_ulps", dict(color="tab:red", marker="x", s=22, linewidths=1.1), "scipy"),
                                 ("qor_ulps", dict(color="tab:blue", marker="o", s=14), "qor")]:
        if all(r[column] == "" for r in rows):
            continue
        y = _series(rows, column)
        measured = ~np.isnan(y)
        y = np.clip(np.where(np.isinf(y), ERROR_CEILING, y), ERROR_FLOOR, ERROR_CEILING)
        ax.scatter(np.asarray(x)[measured], y[measured], label=label, zorder=3, **style)
    ax.set_yscale("log")
    ax.set_ylim(ERROR_FLOOR / 3, ERROR_CEILING * 8)
    ax.set_yticks([1e-2, 1, 1e4, 1e8, 1e12, 1e16])
    ax.yaxis.set_minor_locator(_null_locator())
    ax.axhline(bound, color="tab:blue", lw=1.1, ls="--", zorder=2)
    if log_x:
        ax.set_xscale("log")
        _decade_ticks(ax, x)
    if invert:
        ax.invert_xaxis()
    ax.set_title(title)
    ax.grid(True, which="major", lw=0.4, color="0.85")


def _error_legend(fig, ax, top):
    """One legend for the figure, under its title: the two libraries and
    qor's bound."""
    from matplotlib.lines import Line2D
    handles, labels = ax.get_legend_handles_labels()
    handles.append(Line2D([], [], color="tab:blue", lw=1.1, ls="--"))
    labels.append("qor's bound (README's function table)")
    fig.legend(handles, labels, loc="upper center", bbox_to_anchor=(0.5, top), ncol=len(labels), frameon=False)


def _finish_errors(plt, fig, axes, height, title, png_path):
    """The title, the one legend and the layout of an error figure, saved."""
    top = 1 - 0.75 / height
    fig.suptitle(f"{title} mpmath, qor and scipy.stats.logser\n"
                 "(at the top: no correct digit, or no value; at the bottom: 0.01 ulps or less)",
                 y=1 - 0.08 / height)
    _error_legend(fig, axes[0, 0], top)
    fig.tight_layout(rect=(0, 0, 1, top + 0.2 / height), h_pad=1.0)
    _save(plt, fig, png_path)


def plot_over_p(csv_path, png_path):
    plt = _pyplot()
    rows = read_csv(csv_path)
    functions = K_FUNCTIONS + P_FUNCTIONS
    height = 2.0 * len(functions) + 1.0
    fig, axes = plt.subplots(len(functions), 2, figsize=(10, height), sharey=True)
    for i, function in enumerate(functions):
        mine = [r for r in rows if r["function"] == function]
        low = [r for r in mine if float.fromhex(r["p"]) <= 0.5]
        high = [r for r in mine if float.fromhex(r["p"]) > 0.5]
        name = f"{function}(20, p)" if function in K_FUNCTIONS else f"{function}(p)"
        if function == "fit_mean":
            name = "fit_mean(mean(p))"
        _plot_errors(axes[i, 0], [float.fromhex(r["p"]) for r in low], low, f"{name}, p up to 1/2",
                     BOUNDS[function])
        _plot_errors(axes[i, 1], [1 - float.fromhex(r["p"]) for r in high], high, f"{name}, 1 − p from 1/2",
                     BOUNDS[function], invert=True)
        axes[i, 0].set_ylabel("error (ulps)")
    axes[-1, 0].set_xlabel("p")
    axes[-1, 1].set_xlabel("1 − p")
    _finish_errors(plt, fig, axes, height, "Error in ulps against", png_path)


def plot_over_k(csv_path, png_path):
    plt = _pyplot()
    rows = read_csv(csv_path)
    ps = sorted({r["p"] for r in rows}, key=float.fromhex)
    height = 2.1 * len(K_FUNCTIONS) + 1.0
    fig, axes = plt.subplots(len(K_FUNCTIONS), len(ps), figsize=(11, height), sharey=True)
    for i, function in enumerate(K_FUNCTIONS):
        for j, p in enumerate(ps):
            mine = [r for r in rows if r["function"] == function and r["p"] == p]
            _plot_errors(axes[i, j], [int(r["k"]) for r in mine], mine, f"{function}(k, {float.fromhex(p):g})",
                         BOUNDS[function])
        axes[i, 0].set_ylabel("error (ulps)")
    for j in range(len(ps)):
        axes[-1, j].set_xlabel("k")
    _finish_errors(plt, fig, axes, height, "Error in ulps over k against", png_path)


# The title and the y axis of each table of speed.csv: each ratio is the
# time of the function named under its bar over the time of the reference
# the table names.
SPEED_TABLES = {
    "sampler: the distribution object against": (
        "The sampler: time per draw of qor::logarithmic_distribution over that of each of these",
        "its time / theirs"),
    "per call, against the probability function": (
        "Per call: each function's time over the probability function's at the same k and p (worst over four k)",
        "time / pdf's time"),
    "evaluator at a fixed p, against the probability function": (
        "qor::logarithmic_evaluator at a fixed p over 97 k: its time over the probability function's",
        "time / pdf's time"),
}


def _power_label(text):
    """A p of speed.csv (10^-6, 1 − 10^-12) in matplotlib's mathtext."""
    return "p = " + re.sub(r"10\^(-?\d+)", r"$10^{\1}$", text)


def plot_speed(csv_path, png_path):
    from matplotlib.lines import Line2D
    plt = _pyplot()
    rows = read_csv(csv_path)
    tables = []
    for r in rows:
        if r["table"] not in tables:
            tables.append(r["table"])
    heights = [2.8 if len({r["function"] for r in rows if r["table"] == t}) < 6 else 3.6 for t in tables]
    fig, axes = plt.subplots(len(tables), 1, figsize=(12, sum(heights) + 1.2),
                             gridspec_kw={"height_ratios": heights}, layout="constrained")
    colours = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    for ax, table in zip(np.atleast_1d(axes), tables):
        mine = [r for r in rows if r["table"] == table]
        names, columns = [], []
        for r in mine:
            if r["function"] not in names:
                names.append(r["function"])
            if r["p"] not in columns:
                columns.append(r["p"])
        width = 0.8 / len(columns)
        top = max(max(float(r["ratio"]) for r in mine), max((float(r["target"]) for r in mine if r["target"]),
                                                              default=0.0))
        missed = 0
        for j, column in enumerate(columns):
            values = [next((float(r["ratio"]) for r in mine if r["function"] == n and r["p"] == column), math.nan)
                      for n in names]
            ax.bar(np.arange(len(names)) + j * width, values, width, color=colours[j % len(colours)],
                   label=_power_label(column), zorder=2)
            for i, n in enumerate(names):
                target = next((r["target"] for r in mine if r["function"] == n and r["p"] == column), "")
                if not target:
                    continue
                x = i + j * width
                ax.plot([x - width / 2, x + width / 2], [float(target)] * 2, color="black", lw=1.6, zorder=3)
                if values[i] > float(target):
                    missed += 1
                    ax.bar(x, values[i], width, color="none", edgecolor="firebrick", lw=2, zorder=3)
                    ax.annotate(f"{values[i]:g}, target {target}", (x, values[i]), xytext=(x, top * 1.08),
                                ha="center", va="bottom", color="firebrick", fontweight="bold", zorder=4,
                                arrowprops=dict(arrowstyle="->", color="firebrick", lw=1.2))
        title, ylabel = SPEED_TABLES.get(table, (table, "time ratio"))
        ax.set_title(title + ("" if missed == 0 else f"; {missed} past its target, in red"), loc="left")
        ax.set_ylabel(ylabel)
        ax.set_ylim(0, top * (1.25 if missed else 1.12))
        ax.set_xlim(-0.5, len(names) - 0.5 + 0.8 - width)
        ax.set_xticks(np.arange(len(names)) + 0.4 - width / 2)
        ax.set_xticklabels(names, rotation=30 if len(names) > 5 else 0, ha="right" if len(names) > 5 else "center")
        ax.grid(True, axis="y", lw=0.4, color="0.85", zorder=0)
        handles, labels = ax.get_legend_handles_labels()
        handles.append(Line2D([], [], color="black", lw=1.6))
        labels.append("target")
        ax.legend(handles, labels, loc="upper left", bbox_to_anchor=(1.005, 1.0), frameon=False)
    fig.suptitle("Speed: the ratios of the benchmark tables in docs/benchmarks.md (lower is faster)")
    fig.get_layout_engine().set(h_pad=0.12)
    _save(plt, fig, png_path)


def plot_fits(png_dir):
    """qor.plot's figures of BCI, drawn as docs/python.md draws them."""
    plt = _pyplot()
    import pandas as pd
    import qor.plot
    bci = pd.read_csv(os.path.join(HERE, "..", "..", "python", "tests", "data", "bci.csv"), index_col=0)
    abundances = bci.sum(axis=0)   # the individuals of each species over the 50 plots
    ax = qor.plot.rank_abundance(abundances)
    ax.set_title("Barro Colorado Island, 50 ha: the species by rank and the logarithmic fit")
    _save(plt, ax.figure, os.path.join(png_dir, "rank_abundance.png"))
    ax = qor.plot.preston(qor.preston_octaves(abundances))
    ax.set_title("Barro Colorado Island, 50 ha: the species per octave and the class fit")
    _save(plt, ax.figure, os.path.join(png_dir, "preston.png"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--plot-only", action="store_true", help="redraw the figures from the CSV files")
    parser.add_argument("--peers", action="store_true", help="also measure the README's table of peers")
    parser.add_argument("--scipy-timeout", type=int, default=300,
                        help="seconds given to scipy's ppf(0.99, 0.999999) in the peers' table")
    parser.add_argument("--fits", action="store_true", help="draw only qor.plot's figures of BCI")
    parser.add_argument("--points", type=int, default=50, help="points a side in p, and in k")
    args = parser.parse_args()
    if args.fits:
        plot_fits(HERE)
        return
    over_p = os.path.join(HERE, "errors_over_p.csv")
    over_k = os.path.join(HERE, "errors_over_k.csv")
    if not args.plot_only:
        start = time.time()
        measure_over_p(over_p, args.points)
        print(f"errors over p: {time.time() - start:.0f} s", flush=True)
        start = time.time()
        measure_over_k(over_k, args.points, [0.1, 0.5, 0.9, 0.999999])
        print(f"errors over k: {time.time() - start:.0f} s", flush=True)
        if args.peers:
            measure_peers(os.path.join(HERE, "peers.csv"), args.scipy_timeout)
    plot_over_p(over_p, os.path.join(HERE, "errors_over_p.png"))
    plot_over_k(over_k, os.path.join(HERE, "errors_over_k.png"))
    plot_speed(os.path.join(HERE, "speed.csv"), os.path.join(HERE, "speed.png"))


if __name__ == "__main__":
    main()
