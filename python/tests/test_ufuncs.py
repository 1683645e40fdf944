"""The ufuncs of qor.logarithmic: values against 60-digit references, every
k dtype, the edges of k and p, the quantiles' conventions, and the numpy
machinery (broadcasting, out=, where=, __array_ufunc__, docstrings)."""

import doctest
import functools
import math
import pydoc

import mpmath
import numpy as np
import pytest

import reference as ref
from qor import logarithmic as lg

K_FUNCTIONS = ["pmf", "logpmf", "cdf", "logcdf", "sf", "logsf"]
P_FUNCTIONS = ["mean", "var", "std", "skew", "kurtosis", "entropy"]
INVALID_P = [np.nan, -np.nan, 0.0, -0.0, 1.0, -0.5, 1.5, np.inf, -np.inf]


def reference_of(name, k, p):
    if name == "pmf":
        return ref.pmf(k, p)
    if name == "logpmf":
        return ref.pmf(k, p).ln()
    if name == "cdf":
        return ref.cdf(k, p)
    if name == "sf":
        return ref.sf(k, p)
    if name == "logcdf":
        return ref.log1m(ref.sf(k, p))
    return ref.sf(k, p).ln()


# (p, k): small p, where the prescribed arithmetic of the C pdf loses its
# bits (1e-10), a middle p, and p = 0.9 on both sides of the cdf's switch
# from 1 - P(X > k) (p < 1/2) to its summed head (k < 16, p >= 1/2).
@pytest.mark.parametrize("p,k", [(1e-10, 1), (1e-10, 3), (0.3, 1), (0.3, 7), (0.3, 60),
                                 (0.9, 1), (0.9, 15), (0.9, 16), (0.9, 40), (0.9, 300)])
@pytest.mark.parametrize("name", K_FUNCTIONS)
def test_functions_of_k_against_references(name, p, k):
    got = getattr(lg, name)(k, p)
    assert ref.ulps(float(got), reference_of(name, k, p)) <= 8, (name, k, p, got)


@pytest.mark.parametrize("p", [1e-6, 0.3, 0.5, 0.9])
def test_functions_of_p_against_references(p):
    m = ref.raw_moments(p)
    mean = m[1]
    var = m[2] - mean ** 2
    third = m[3] - 3 * mean * m[2] + 2 * mean ** 3
    fourth = m[4] - 4 * mean * m[3] + 6 * mean ** 2 * m[2] - 3 * mean ** 4
    expected = {"mean": mean, "var": var, "std": var.sqrt(), "skew": third / var.sqrt() ** 3,
                "kurtosis": fourth / var ** 2 - 3, "entropy": ref.entropy(p)}
    for name, exact in expected.items():
        # Small p: the sums of central moments cancel to 1e-6 of their size.
        bound = 8 if p > 1e-3 or name in ("mean", "entropy") else 1e6
        assert ref.ulps(float(getattr(lg, name)(p)), exact) <= bound, (name, p)


def test_fit_mean_inverts_the_mean():
    for p in [0.3, 0.9, 0.999]:
        assert abs(lg.fit_mean(lg.mean(p)) - p) <= 4 * math.ulp(p)
    # Small p: mean - 1 ~ p / 2 keeps only the bits of the mean's ulp.
    assert abs(lg.fit_mean(lg.mean(1e-6)) / 1e-6 - 1) < 1e-9
    assert lg.fit_mean(1.0) == 0.0
    assert lg.fit_mean(np.inf) == 1.0
    assert np.isnan(lg.fit_mean([0.5, np.nan])).all()


INT_DTYPES = [np.int8, np.uint8, np.int16, np.uint16, np.int32, np.uint32, np.int64, np.uint64]


@pytest.mark.parametrize("name", K_FUNCTIONS)
def test_every_k_dtype_gives_the_same_values(name):
    f = getattr(lg, name)
    k = np.arange(0, 100)
    expected = f(k.astype(np.uint64), 0.7)
    for dtype in INT_DTYPES + [np.float64, np.float32]:
        got = f(k.astype(dtype), 0.7)
        assert got.dtype == np.float64
        np.testing.assert_array_equal(got, expected, err_msg=f"{name} {dtype}")


# Strided k, levels, p and out, as numpy passes them to the loops without a
# copy (views of the loop's own dtype): the values of the same elements made
# contiguous.  A scalar p takes the evaluator's loop, an array of p the
# per-call one.
def strided_views(a):
    yield a[::3]
    yield a[::-2]
    yield np.stack([a, a])[:, ::5].T[:, 1]


@pytest.mark.parametrize("name", K_FUNCTIONS)
@pytest.mark.parametrize("dtype", INT_DTYPES + [np.float64])
def test_strided_k_gives_the_values_of_contiguous_k(name, dtype):
    f = getattr(lg, name)
    top = 2000 if dtype == np.float64 else min(2000, int(np.iinfo(dtype).max))
    k = np.arange(1, top + 1).astype(dtype)
    p = np.linspace(0.05, 0.995, top)
    for kv, pv in zip(strided_views(k), strided_views(p)):
        assert kv.strides[0] != kv.itemsize
        kc, pc = np.ascontiguousarray(kv), np.ascontiguousarray(pv)
        for scalar_p in [0.7, 0.999]:
            expected = f(kc, scalar_p)
            if scalar_p == 0.999:   # no element's value is another's
                assert len(set(expected.tolist())) == kc.size, (name, dtype)
            np.testing.assert_array_equal(f(kv, scalar_p), expected, err_msg=f"{name} {dtype} p={scalar_p}")
            out = np.full(2 * kc.size, -7.0)
            f(kv, scalar_p, out=out[::2])
            np.testing.assert_array_equal(out[::2], expected)
            assert (out[1::2] == -7.0).all()
        expected = f(kc, pc)
        np.testing.assert_array_equal(f(kv, pv), expected, err_msg=f"{name} {dtype} array p")
        np.testing.assert_array_equal(f(kc, pv), expected)
        np.testing.assert_array_equal(f(kv, pc), expected)


@pytest.mark.parametrize("name", ["ppf", "isf"])
def test_strided_levels_give_the_values_of_contiguous_levels(name):
    f = getattr(lg, name)
    q = np.linspace(0.0, 1.0, 2001)
    p = np.linspace(0.05, 0.995, 2001)
    for qv, pv in zip(strided_views(q), strided_views(p)):
        qc, pc = np.ascontiguousarray(qv), np.ascontiguousarray(pv)
        for scalar_p in [0.7, 0.999]:
            expected = f(qc, scalar_p)
            if scalar_p == 0.999:
                assert len(set(expected.tolist())) > qc.size // 4, name
            np.testing.assert_array_equal(f(qv, scalar_p), expected, err_msg=f"{name} p={scalar_p}")
            out = np.full(2 * qc.size, -7.0)
            f(qv, scalar_p, out=out[::2])
            np.testing.assert_array_equal(out[::2], expected)
        expected = f(qc, pc)
        np.testing.assert_array_equal(f(qv, pv), expected, err_msg=f"{name} array p")
        np.testing.assert_array_equal(f(qc, pv), expected)


BELOW = {"pmf": 0.0, "logpmf": -np.inf, "cdf": 0.0, "logcdf": -np.inf, "sf": 1.0, "logsf": 0.0}
BEYOND = {"pmf": 0.0, "logpmf": -np.inf, "cdf": 1.0, "logcdf": 0.0, "sf": 0.0, "logsf": -np.inf}
BOUND = {"pmf": 2, "logpmf": 4, "cdf": 8, "logcdf": 4, "sf": 8, "logsf": 4}


@functools.lru_cache(maxsize=None)
def exact_at(k, p):
    """The six functions at a whole k >= 1 of any size, in 50 digits
    (mpmath): P(X > k) = p^(k+1) Phi(p, 1, k + 1) / L with Lerch's
    Phi(p, 1, a) = sum_i p^i / (a + i) = (1/a) int_0^inf e^-s / (1 - p e^(-s/a)) ds."""
    with mpmath.workdps(50):
        P, K = mpmath.mpf(p), mpmath.mpf(k)
        L = -mpmath.log1p(-P)
        logpmf = K * mpmath.log(P) - mpmath.log(K) - mpmath.log(L)
        a = K + 1
        phi = mpmath.quad(lambda s: mpmath.exp(-s) / (1 - P * mpmath.exp(-s / a)), [0, 1, 10, 100, mpmath.inf]) / a
        logsf = a * mpmath.log(P) + mpmath.log(phi) - mpmath.log(L)
        sf = mpmath.exp(logsf)
        return {"pmf": mpmath.exp(logpmf), "logpmf": logpmf, "cdf": 1 - sf, "logcdf": mpmath.log1p(-sf),
                "sf": sf, "logsf": logsf}


def ulps_from(x, exact):
    e = float(exact)
    if x == e:
        return 0.0
    return math.inf if e == 0 else float(abs(mpmath.mpf(x) - exact)) / math.ulp(abs(e))


# Values of each integer dtype that only its own loop reads as they are:
# negatives (below the support, or above 2^31 read unsigned), the dtype's
# extremes, and above 2^31 for 32 bits; 0 and 1 at the support's edge.  Each
# is checked against the 50-digit value at that k (or the value below the
# support), and against the uint64 loop's bits.
DTYPE_VALUES = [
    (np.int8, [-128, -1, 0, 1, 127]),
    (np.uint8, [1, 128, 255]),
    (np.int16, [-32768, -129, -1, 32767]),
    (np.uint16, [256, 32768, 65535]),
    (np.int32, [-2 ** 31, -32769, -1, 2 ** 31 - 1]),
    (np.uint32, [65536, 2 ** 31, 4000000000, 2 ** 32 - 1]),
    (np.int64, [-2 ** 63, -2 ** 31 - 1, -1, 2 ** 32, 2 ** 63 - 1]),
    (np.uint64, [2 ** 32, 2 ** 63, 2 ** 64 - 1]),
]


@pytest.mark.parametrize("dtype,values", DTYPE_VALUES)
@pytest.mark.parametrize("p", [0.5, 1 - 1e-10])
def test_each_integer_dtype_reads_its_own_values(dtype, values, p):
    k = np.array(values, dtype=dtype)
    assert k.tolist() == values
    for name in K_FUNCTIONS:
        f = getattr(lg, name)
        got = f(k, p)
        for v, g in zip(values, got):
            if v < 1:
                assert g == BELOW[name], (name, dtype, v, p, g)
                continue
            assert ulps_from(float(g), exact_at(v, p)[name]) <= BOUND[name], (name, dtype, v, p, g)
            assert g == f(np.uint64(v), p), (name, dtype, v, p)


@pytest.mark.parametrize("name", K_FUNCTIONS)
def test_k_outside_the_support_and_beyond_64_bits(name):
    f = getattr(lg, name)
    for k in [np.int64(0), np.int64(-1), np.int8(-128), np.int64(-2 ** 63), -0.5, 0.0, 0.999, -np.inf]:
        assert f(k, 0.5) == BELOW[name], (name, k)
    for k in [2.0 ** 64, 1e300, np.inf]:
        if name in ("logpmf", "logsf") and k < np.inf:
            assert -np.inf < f(k, 1 - 2 ** -53) < -2000, (name, k)   # finite: test_logarithms_beyond_64_bits
        else:
            assert f(k, 1 - 2 ** -53) == BEYOND[name], (name, k)
    assert np.isnan(f(np.nan, 0.5))


# Beyond 2^64 - 1 the logarithms are finite: log P(k) = (k - 1) log p -
# log k - log(L / p) and log P(X > k) = (k + 1) log p + log(Phi / L), where
# Phi = sum_i p^i / (k + 1 + i) = 1 / ((k + 1) (1 - p)) to a relative 1 / (k (1 - p)),
# far below the results' ulps for these p.
@pytest.mark.parametrize("p", [1e-10, 0.3, 0.5, 0.9, 1 - 1e-6])
def test_logarithms_beyond_64_bits(p):
    import decimal
    with decimal.localcontext() as c:
        c.prec = 60
        P = decimal.Decimal(p)
        L = -(1 - P).ln()
        for k in [2.0 ** 64, 2.0 ** 70, 1e20, 1e300]:
            K = decimal.Decimal(k)
            logpmf = (K - 1) * P.ln() - K.ln() - (L / P).ln()
            logsf = (K + 1) * P.ln() - ((K + 1) * (1 - P)).ln() - L.ln()
            assert ref.ulps(float(lg.logpmf(k, p)), logpmf) <= 4, (k, p)
            assert ref.ulps(float(lg.logsf(k, p)), logsf) <= 4, (k, p)


def test_non_whole_k_has_no_probability_and_the_tails_of_its_floor():
    assert lg.pmf(2.5, 0.5) == 0.0
    assert lg.logpmf(2.5, 0.5) == -np.inf
    for name in ["cdf", "logcdf", "sf", "logsf"]:
        f = getattr(lg, name)
        assert f(2.5, 0.5) == f(2, 0.5)
        assert f(np.nextafter(3.0, 0.0), 0.5) == f(2, 0.5)


def test_64_bit_k_is_not_capped():
    p = 1 - 1e-12
    top = np.uint64(2 ** 32 - 1)
    big = np.uint64(2 ** 40)
    assert lg.sf(big, p) < lg.sf(top, p) / 2
    # uint64 and float64 k agree where the double is the same integer.
    for k in [2 ** 40, 2 ** 53, 2 ** 63, 2 ** 64 - 2 ** 11]:
        for name in K_FUNCTIONS:
            f = getattr(lg, name)
            assert f(np.uint64(k), p) == f(float(k), p), (name, k)
    # At the last 64-bit k the tail has underflowed for every double p, as
    # beyond it.
    assert lg.sf(np.uint64(2 ** 64 - 1), 1 - 2 ** -53) == 0.0
    assert -np.inf < lg.logsf(np.uint64(2 ** 64 - 1), 1 - 2 ** -53) < -2000


@pytest.mark.parametrize("name", K_FUNCTIONS + ["ppf", "isf"] + P_FUNCTIONS)
def test_invalid_p_gives_nan_quietly(name):
    f = getattr(lg, name)
    with np.errstate(all="raise"):
        if name in P_FUNCTIONS:
            got = f(np.array(INVALID_P))
        else:
            got = f(np.array([0, 3, 0.5])[:, None] if name in ("ppf", "isf") else np.array([0, 3])[:, None],
                    np.array(INVALID_P))
    assert np.isnan(got).all(), (name, got)


GRID_P = [5e-324, 1e-300, 2.0 ** -60, 1e-10, 1e-5, 0.0625, 0.3, 0.5, 0.9, 0.999999, 1 - 1e-12, 1 - 2.0 ** -53]
GRID_K = np.array([1, 2, 15, 16, 17, 1000, 10 ** 9, 2 ** 32 - 1, 2 ** 40, 2 ** 60], dtype=np.uint64)


def test_valid_input_raises_no_invalid_division_or_overflow():
    p = np.array(GRID_P)
    with np.errstate(invalid="raise", divide="raise", over="raise", under="ignore"):
        for name in K_FUNCTIONS:
            getattr(lg, name)(GRID_K[:, None], p)
        for name in ["ppf", "isf"]:
            getattr(lg, name)(np.array([0, 1e-300, 0.3, 0.5, 1 - 1e-10, 1])[:, None], p)
        # kurtosis ~ 1 / p overflows, rightly, at the smallest subnormal.
        for name in P_FUNCTIONS:
            getattr(lg, name)(p[1:])
        lg.fit_mean(np.array([1.0, 1.5, 1e10, 1e300, np.inf]))


# The cdf of 2 at p = 1e-300 is 1.0, but its upper tail underflows on the
# way: the ufuncs keep the flags, so numpy sees none.
def test_valid_input_raises_nothing_even_underflow():
    with np.errstate(all="raise"):
        assert lg.cdf(2, 1e-300) == 1.0
        assert lg.pmf(2000, 0.5) == 0.0
        assert lg.sf(np.uint64(2 ** 64 - 1), 0.5) == 0.0


def test_quantiles_follow_scipys_conventions():
    assert lg.ppf(0.0, 0.5) == 0.0 and lg.ppf(1.0, 0.5) == np.inf
    assert lg.isf(0.0, 0.5) == np.inf and lg.isf(1.0, 0.5) == 0.0
    for q in [-0.1, 1.1, np.nan, -np.inf, np.inf]:
        assert np.isnan(lg.ppf(q, 0.5)) and np.isnan(lg.isf(q, 0.5))
    assert lg.ppf(lg.cdf(1, 0.5), 0.5) == 1.0


@pytest.mark.parametrize("p", [1e-10, 0.3, 0.9, 0.999999, 1 - 1e-12])
def test_quantiles_invert_the_tails(p):
    q = np.array([1e-9, 0.1, 0.5, 0.9, 0.999, 1 - 1e-9])
    k = lg.ppf(q, p)
    assert (k == np.floor(k)).all() and k.dtype == np.float64
    assert (lg.cdf(k, p) >= q * (1 - 1e-15)).all()
    assert (lg.cdf(k - 1, p) < q * (1 + 1e-15)).all()
    s = np.array([1e-300, 1e-9, 0.1, 0.5, 0.9])
    k = lg.isf(s, p)
    assert (lg.logsf(k, p) <= np.log(s) + 1e-13 * np.abs(np.log(s))).all()
    assert (lg.logsf(k - 1, p) > np.log(s) - 1e-13 * np.abs(np.log(s))).all()
    # Beyond 2^53: whole numbers of 64 bits, rounded to double.
    assert lg.isf(1e-300, 1 - 2 ** -53) > 2 ** 53


def test_numpy_ufunc_machinery():
    for name in K_FUNCTIONS + ["ppf", "isf"] + P_FUNCTIONS + ["fit_mean"]:
        assert isinstance(getattr(lg, name), np.ufunc)
    # Broadcasting
    k = np.arange(1, 5)[:, None]
    p = np.array([0.1, 0.5, 0.9])
    assert lg.cdf(k, p).shape == (4, 3)
    assert lg.cdf(k, p)[2, 1] == lg.cdf(3, 0.5)
    # out= and where=
    out = np.full((4, 3), -1.0)
    r = lg.pmf(k, p, out=out, where=np.array([True, False, True]))
    assert r is out
    assert (out[:, 1] == -1.0).all() and out[0, 0] == lg.pmf(1, 0.1)
    # casting: float32 p and Python ints
    assert lg.sf(3, np.float32(0.5)) == lg.sf(3, float(np.float32(0.5)))
    # __array_ufunc__ dispatch
    class Tagged:
        def __array_ufunc__(self, ufunc, method, *inputs, **kwargs):
            return ("tagged", ufunc.__name__)
    assert lg.logsf(Tagged(), 0.5) == ("tagged", "logsf")
    assert lg.mean(Tagged()) == ("tagged", "mean")


@pytest.mark.parametrize("name", K_FUNCTIONS + ["ppf", "isf"] + P_FUNCTIONS + ["fit_mean"])
def test_docstrings_give_the_formula_the_accuracy_and_a_working_example(name):
    f = getattr(lg, name)
    text = pydoc.render_doc(f)
    assert "ccuracy" in text or "Exact" in text
    assert ">>>" in f.__doc__
    runner = doctest.DocTestRunner()
    runner.run(doctest.DocTestParser().get_doctest(f.__doc__, {}, name, None, 0))
    assert runner.failures == 0
