"""qor.preston_octaves against vegan's as.preston (a table made by running
it), and qor.logarithmic.fit_classes against an mpmath reference of the
classes' likelihood: the estimate, its standard error, the expected
species, Pearson's chi-square and the likelihood-ratio bounds; BCI's
octaves against the fit of its raw abundances; inputs as users hold them
and the errors of those that are no classes."""

import math
import os

import numpy as np
import pandas as pd
import pytest

import qor
from qor.logarithmic import ClassFit, fit, fit_classes

HERE = os.path.dirname(os.path.abspath(__file__))
VEGAN = os.path.join(HERE, "..", "..", "tests", "data", "preston_octaves_vegan.txt")
BCI = os.path.join(HERE, "data", "bci.csv")


def vegan_cases():
    """(name, tiesplit, abundances, {octave: species}) of each case of the table."""
    cases, case = [], None
    for line in open(VEGAN, encoding="utf-8"):
        words = line.split()
        if not words or words[0] == "#":
            continue
        if words[0] == "case":
            case = [f"{words[1]}-{words[2]}", words[2] == "1"]
            cases.append(case)
        elif words[0] == "abundances":
            case.append([int(w) for w in words[1:]])
        elif words[0] == "octaves":
            case.append({int(j): float(c) for j, c in (w.split(":") for w in words[1:])})
    return cases


@pytest.mark.parametrize("name,tiesplit,abundances,octaves", vegan_cases(), ids=lambda x: x if isinstance(x, str) else "")
def test_octaves_are_vegans_as_preston(name, tiesplit, abundances, octaves):
    o = qor.preston_octaves(abundances, tiesplit=tiesplit)
    assert o.tiesplit is tiesplit
    assert len(o.counts) == max(octaves) + 1
    assert {j: c for j, c in enumerate(o.counts.tolist()) if c > 0} == octaves
    assert o.edges.dtype == np.uint64 and len(o.edges) == len(o.counts) + 1
    assert o.edges.tolist() == [1] + [2 ** (j - 1) + 1 for j in range(1, len(o.counts) + 1)]


SAMPLE = [0, 1, 1, 2, 3, 4, 8, 9, 100, 1024]

# The same abundances as users hold them.
@pytest.mark.parametrize("data", [
    SAMPLE, np.array(SAMPLE, dtype=np.int8 if max(SAMPLE) < 128 else np.int16), np.array(SAMPLE, dtype=np.uint64),
    np.array(SAMPLE, dtype=np.float32), pd.Series(SAMPLE), pd.Series(SAMPLE, dtype="float64"),
    [2 ** 64 - 1, 2 ** 63, 1],
], ids=["list", "int16", "uint64", "float32", "series", "series-float", "big-ints"])
def test_octaves_read_abundances_as_users_hold_them(data):
    o = qor.preston_octaves(data)
    values = [int(x) for x in np.asarray(data, dtype=object)]
    expected = np.zeros(65)
    for a in values:
        if a == 0:
            continue
        j = (a - 1).bit_length()  # 2**(j-1) < a <= 2**j
        if a & (a - 1) == 0:
            expected[j] += 0.5
            expected[j + 1] += 0.5
        else:
            expected[j] += 1
    m = max(j for j in range(65) if expected[j] > 0) + 1
    assert o.counts.tolist() == expected[:m].tolist()
    if m == 65:
        assert int(o.edges[-1]) == 2 ** 64 - 1  # the open end of octave 64


@pytest.mark.parametrize("call,error,words", [
    (lambda: qor.preston_octaves([3, -1, 2]), ValueError, "abundance at position 1 is -1"),
    (lambda: qor.preston_octaves([3, 2.5]), ValueError, "abundance at position 1 is 2.5"),
    (lambda: qor.preston_octaves([[1, 2], [3, 4]]), ValueError, "one-dimensional"),
    (lambda: qor.preston_octaves([1, 2], tiesplit="yes"), TypeError, "tiesplit must be True or False"),
])
def test_octaves_refuse_what_are_no_abundances(call, error, words):
    with pytest.raises(error, match=words):
        call()


# --- The reference: the classes' likelihood in mpmath ---------------------

def reference(edges, counts, share):
    """The class probabilities P_j(p) (and what the classes leave out, below
    and above), as the sums over k of P(k) times the share of k each class
    receives, in mpmath at 40 digits: closed ranges term by term, an open
    class as p**a Phi(p, 1, a) / L."""
    import mpmath
    mp = mpmath.mp
    mp.dps = 40
    s = mpmath.mpf(share)

    def probabilities(p):
        L = -mpmath.log1p(-p)
        P = lambda k: p ** k / (k * L)  # noqa: E731
        tail = lambda a: p ** a * mpmath.re(mpmath.lerchphi(p, 1, a)) / L  # noqa: E731 - P(X >= a)
        out = []
        for j, c in enumerate(counts):
            a, end = edges[j], edges[j + 1]
            v = s * P(a - 1) if a > 1 else mpmath.mpf(0)
            if end == math.inf:
                v += tail(a)
            else:
                b = end - 1
                v += sum(P(k) for k in range(a, b)) + (1 - s) * P(b)
            out.append(v)
        first = edges[0]
        below = sum((P(k) for k in range(1, first - 1)), mpmath.mpf(0))
        if first > 1:
            below += (1 - s) * P(first - 1)
        above = mpmath.mpf(0)
        if edges[-1] != math.inf:
            b = edges[-1] - 1
            above = s * P(b) + tail(b + 1)
        return out, below, above

    def loglik(p):
        P, _, _ = probabilities(p)
        return sum(c * mpmath.log(x) for c, x in zip(counts, P) if c > 0)

    return mpmath, probabilities, loglik


def root_near(mpmath, g, x, spread=1e-6):
    """The root of g between 1 - (1 - x)(1 +- spread), by bisection in
    mpmath (g changes sign there)."""
    a, b = 1 - (1 - mpmath.mpf(x)) * (1 + spread), 1 - (1 - mpmath.mpf(x)) * (1 - spread)
    ga = g(a)
    assert ga * g(b) < 0, "no sign change near the fit's value"
    for _ in range(60):
        m = (a + b) / 2
        gm = g(m)
        if (gm < 0) == (ga < 0):
            a, ga = m, gm
        else:
            b = m
    return (a + b) / 2


def merged_chi_square(observed, expected):
    """Pearson's statistic after joining neighbours until each group expects
    5, a short last group joined to the one before."""
    groups, o, e = [], 0.0, 0.0
    for x, m in zip(observed, expected):
        o, e = o + x, e + m
        if e >= 5:
            groups.append([o, e])
            o = e = 0.0
    if o > 0 or e > 0:
        if groups:
            groups[-1][0] += o
            groups[-1][1] += e
        else:
            groups.append([o, e])
    return sum((a - b) ** 2 / b for a, b in groups), len(groups)


INF = math.inf
# (edges, counts, tiesplit): an open last class, ties split or not, a
# closed last class above a first edge beyond 1, octaves, p near 1.
CLASSES = [
    ([1, 2, 3, 5, 9, INF], [20, 9.5, 11, 6, 14], False),
    ([1, 2, 3, 5, 9, INF], [20, 9.5, 11, 6, 14], True),
    ([2, 4, 8, 16], [3, 5, 2.5], True),
    ([1, 2, 3, 5, 9, 17, 33, 65, 129], [1, 1.5, 2, 1, 1.5, 0, 0, 1], True),
    ([1, 10, 100, 300, INF], [10, 12, 9, 8], False),
    ([1, 3, 7, 40], [50, 30, 12], False),
]


@pytest.mark.parametrize("edges,counts,tiesplit", CLASSES)
def test_fit_is_the_maximum_of_the_classes_likelihood(edges, counts, tiesplit):
    f = fit_classes(edges, counts, tiesplit=tiesplit)
    mpmath, probabilities, loglik = reference(edges, counts, 0.5 if tiesplit else 0.0)
    # The estimate: the root of the score, found from the fit's p.
    score = lambda x: loglik(x + (1 - x) * 1e-15) - loglik(x - (1 - x) * 1e-15)  # noqa: E731
    root = root_near(mpmath, score, f.p)
    q = 1 - root
    assert abs(f.one_minus_p - q) <= 1e-12 * q
    assert f.p + f.one_minus_p == 1.0
    n = sum(counts)
    assert f.n == n
    L = -mpmath.log1p(-root)
    assert f.fisher_alpha == pytest.approx(float(n / L), rel=1e-12)
    assert f.log_likelihood == pytest.approx(float(loglik(root)), rel=1e-13, abs=1e-13)
    P, below, above = probabilities(root)
    assert f.expected.tolist() == pytest.approx([float(n * x) for x in P], rel=1e-12)
    assert f.expected_elsewhere == pytest.approx(float(n * (below + above)), rel=1e-10, abs=1e-300)
    # The expected information of the multinomial, what the classes leave out included.
    parts = lambda x: (lambda r: r[0] + [r[1], r[2]])(probabilities(x))  # noqa: E731
    h = (1 - root) * mpmath.mpf(10) ** -15  # central differences, error h**2 at 40 digits
    dP = [(u - d) / (2 * h) for u, d in zip(parts(root + h), parts(root - h))]
    information = n * sum(d * d / x for d, x in zip(dP, parts(root)) if x > 0)
    assert f.standard_error == pytest.approx(float(1 / mpmath.sqrt(information)), rel=1e-10)
    assert f.fisher_alpha_standard_error == pytest.approx(
        float(n / ((1 - root) * L ** 2) / mpmath.sqrt(information)), rel=1e-10)
    chi, groups = merged_chi_square([0.0, *counts, 0.0], [float(n * x) for x in [below, *P, above]])
    assert f.chi_square_groups == groups
    assert f.degrees_of_freedom == max(groups - 2, 0)
    if f.degrees_of_freedom > 0:
        from scipy.stats import chi2
        assert f.chi_square == pytest.approx(chi, rel=1e-10)
        assert f.p_value == pytest.approx(chi2.sf(chi, f.degrees_of_freedom), rel=1e-8)
    else:
        assert math.isnan(f.chi_square) and math.isnan(f.p_value)


@pytest.mark.parametrize("edges,counts,tiesplit", CLASSES)
def test_intervals_at_levels_0_1_and_between(edges, counts, tiesplit):
    f = fit_classes(edges, counts, tiesplit=tiesplit)
    mpmath, _, loglik = reference(edges, counts, 0.5 if tiesplit else 0.0)
    assert f.interval(0) == (f.p, f.p)
    assert f.fisher_alpha_interval(0) == (f.fisher_alpha, f.fisher_alpha)
    assert f.interval(1) == (0.0, 1.0)
    assert f.fisher_alpha_interval(1) == (0.0, math.inf)
    assert f.one_minus_p_interval(1) == (0.0, 1.0)
    top = loglik(mpmath.mpf(f.p))
    for level, quantile in [(0.95, 3.841458820694124), (0.5, 0.454936423119572)]:
        low, high = f.interval(level)
        assert 0 < low < f.p < high < 1
        # Each bound where the log-likelihood has fallen by half the quantile.
        for bound in (low, high):
            b = root_near(mpmath, lambda x: 2 * (top - loglik(x)) - quantile, bound)
            assert abs((1 - bound) - float(1 - b)) <= 1e-9 * float(1 - b)
        assert f.one_minus_p_interval(level) == (1 - high, 1 - low)
        a_low, a_high = f.fisher_alpha_interval(level)
        assert a_low == pytest.approx(f.n / -math.log1p(-high), rel=1e-14)
        assert a_high == pytest.approx(f.n / -math.log1p(-low), rel=1e-14)
    assert f.interval(0.95) is not None and f.interval(0.95) == f.interval(0.95)
    for level in (-0.01, 1.01, math.nan):
        with pytest.raises(ValueError, match="level must be in"):
            f.interval(level)


def bci_abundances():
    return pd.read_csv(BCI, index_col=0).sum(axis=0)


@pytest.mark.parametrize("tiesplit,alpha", [(True, 35.26), (False, None)])
def test_bci_octaves_fit_as_its_raw_abundances(tiesplit, alpha):
    raw = bci_abundances()
    whole = fit(raw[raw > 0])
    f = fit_classes(qor.preston_octaves(raw, tiesplit=tiesplit))
    assert isinstance(f, ClassFit) and f.tiesplit is tiesplit and f.n == 225
    assert abs(f.fisher_alpha - whole.fisher_alpha) < whole.fisher_alpha_standard_error
    if alpha is not None:
        assert f.fisher_alpha == pytest.approx(alpha, abs=0.005)
    assert f.degrees_of_freedom > 0 and f.p_value > 1e-6
    assert f.expected.sum() + f.expected_elsewhere == pytest.approx(225, rel=1e-12)


BASE = fit_classes([1, 2, 3, 5, 9, INF], [20, 9, 11, 6, 14], tiesplit=True)

# The same classes as users hold them.
@pytest.mark.parametrize("edges,counts", [
    (np.array([1, 2, 3, 5, 9, np.inf]), np.array([20, 9, 11, 6, 14], dtype=np.int8)),
    (np.array([1, 2, 3, 5, 9, 2 ** 64 - 1], dtype=np.uint64), np.array([20, 9, 11, 6, 14], dtype=np.float32)),
    (pd.Series([1, 2, 3, 5, 9, np.inf]), pd.Series([20, 9, 11, 6, 14])),
    ((1, 2, 3, 5, 9, float("inf")), pd.Series([20.0, 9.0, 11.0, 6.0, 14.0], index=list("abcde"))),
    (np.array([1, 2, 3, 5, 9, np.inf], dtype=np.float32), [20, 9, 11, 6, 14]),
    ([1, 2, 3, 5, 9, 2 ** 64 - 1], [20, 9, 11, 6, 14]),
], ids=["float-edges-int8-counts", "uint64-open-end", "series", "tuple-series-index", "float32-edges",
        "python-ints"])
def test_fit_reads_classes_as_users_hold_them(edges, counts):
    f = fit_classes(edges, counts, tiesplit=True)
    for name in ("n", "p", "standard_error", "log_likelihood", "fisher_alpha", "chi_square", "p_value"):
        assert getattr(f, name) == getattr(BASE, name), name
    assert f.expected.tolist() == BASE.expected.tolist()
    assert f.edges.tolist() == [1, 2, 3, 5, 9, 2 ** 64 - 1] and f.counts.dtype == np.float64


def test_edges_beyond_2_to_53_are_read_exactly():
    big = 2 ** 60
    f = fit_classes([1, 2, big + 1, INF], [10, 5, 0])
    assert f.edges.tolist() == [1, 2, big + 1, 2 ** 64 - 1]
    assert fit_classes([1, 2, big, INF], [10, 5, 0]).edges.tolist() == [1, 2, big, 2 ** 64 - 1]


def test_p_is_0_where_every_species_holds_abundance_1():
    for tiesplit in (False, True):
        f = fit_classes([1, 2, INF], [5, 0], tiesplit=tiesplit)
        assert (f.p, f.one_minus_p, f.standard_error) == (0.0, 1.0, 0.0)
        assert f.fisher_alpha == math.inf and f.fisher_alpha_standard_error == math.inf
        low, high = f.interval(0.95)
        assert low == 0.0 and 0 < high < 1
        assert f.fisher_alpha_interval(0.95)[1] == math.inf
    # One species of 2 beside them: the root leaves 0.
    assert fit_classes([1, 2, 3, INF], [5, 1, 0]).p > 0


@pytest.mark.parametrize("call,error,words", [
    (lambda: fit_classes([1, 3, 2, INF], [1, 2, 3]), ValueError, "edges must increase: edge at position 2 is 2"),
    (lambda: fit_classes([1, 2, 2, INF], [1, 2, 3]), ValueError, "edges must increase"),
    (lambda: fit_classes([0, 2, INF], [1, 2]), ValueError, "edge at position 0 is 0"),
    (lambda: fit_classes([1, 2.5, INF], [1, 2]), ValueError, "edge at position 1 is 2.5"),
    (lambda: fit_classes([1, INF, 9], [1, 2]), ValueError, "edge at position 1 is inf: only the last edge"),
    (lambda: fit_classes([1, 2, 3, INF], [1, -2, 3]), ValueError, "count at position 1 is -2"),
    (lambda: fit_classes([1, 2, 3, INF], [1, np.nan, 3]), ValueError, "count at position 1 is nan"),
    (lambda: fit_classes([1, 2, 3, INF], [1, np.inf, 3]), ValueError, "count at position 1 is inf"),
    (lambda: fit_classes([1, 2, 3, INF], [1, 2]), ValueError, "2 counts for 3 classes"),
    (lambda: fit_classes([1], []), ValueError, "at least two edges"),
    (lambda: fit_classes([1, 2, INF], [0, 0]), ValueError, "no fit without species"),
    (lambda: fit_classes(qor.preston_octaves([0, 0])), ValueError, "no fit without species"),
    (lambda: fit_classes([1, INF], [7]), ValueError, r"single class \[1, inf\)"),
    (lambda: fit_classes([1, 10, INF], [0, 5]), ValueError, "rises all the way to p = 1"),
    (lambda: fit_classes([1, 2, INF]), TypeError, "needs the species counted in each class"),
    (lambda: fit_classes([1, 2, INF], ["a", "b"]), TypeError, "counts must be numbers"),
    (lambda: fit_classes([1, 2, INF], [1, 2], tiesplit=1), TypeError, "tiesplit must be True or False"),
    (lambda: fit_classes(qor.preston_octaves([1, 2]), [1]), TypeError, "takes no counts"),
    # The octaves carry their tiesplit: either given again is refused, never ignored.
    (lambda: fit_classes(qor.preston_octaves([1, 2]), tiesplit=False), TypeError, "takes no tiesplit"),
    (lambda: fit_classes(qor.preston_octaves([1, 2]), tiesplit=True), TypeError, "takes no tiesplit"),
    (lambda: fit_classes([[1, 2, 3]], [1, 2]), ValueError, "one-dimensional"),
])
def test_fit_refuses_what_has_no_fit_and_says_why(call, error, words):
    with pytest.raises(error, match=words):
        call()


def test_the_docstrings_examples_run():
    import doctest

    from qor import _class_fit
    failures, tried = doctest.testmod(_class_fit)
    assert tried >= 4 and failures == 0
