"""qor.stats.logarithmic against scipy's generic checks for discrete
distributions (scipy.stats.tests.common_tests where Debian ships it) and
the discrete identities: cdf against ppf, pmf against cdf, normalisation,
moments, entropy, edge support, pickling, freezing, random state; and the
distribution's own expect against closed forms and mpmath's sums, near
p = 1 too, with scipy's lb, ub, loc and conditional, and its warning."""

import pickle
import warnings

import numpy as np
import pytest

scipy_stats = pytest.importorskip("scipy.stats")
from qor import logarithmic as lg
from qor.stats import IncompleteSumWarning, logarithmic, logarithmic_gen

try:
    from scipy.stats.tests import common_tests as ct
except ImportError:  # not shipped: the checks below stand alone
    ct = None

import reference as ref

# p = 1e-6 among them: below about 1e-4 the prescribed arithmetic of the C
# probability function would lose bits of 1 - p, and the sums of the pmf
# would miss the cdf and the entropy; pmf is the accurate function.
ARGS = [(0.3,), (0.9,), (1e-6,)]


@pytest.mark.parametrize("args", ARGS)
def test_scipys_generic_checks(args):
    if ct is None:
        pytest.skip("scipy.stats.tests.common_tests is not installed")
    m, v, s, k = logarithmic.stats(*args, moments="mvsk")
    ct.check_normalization(logarithmic, args, "logarithmic")
    ct.check_moment(logarithmic, args, m, v, "logarithmic")
    ct.check_mean_expect(logarithmic, args, m, "logarithmic")
    ct.check_var_expect(logarithmic, args, m, v, "logarithmic")
    ct.check_skew_expect(logarithmic, args, m, v, s, "logarithmic")
    if args[0] > 1e-3:  # the generic fourth moment sum cancels to 1e-5 at small p
        ct.check_kurt_expect(logarithmic, args, m, v, k, "logarithmic")
    ct.check_entropy(logarithmic, args, "logarithmic")
    ct.check_private_entropy(logarithmic, args, scipy_stats.rv_discrete)
    ct.check_edge_support(logarithmic, args)
    ct.check_random_state_property(logarithmic, args)
    ct.check_pickling(logarithmic, args)
    ct.check_freezing(logarithmic, args)
    ct.check_meth_dtype(logarithmic, args, [logarithmic.pmf, logarithmic.logpmf, logarithmic.cdf,
                                            logarithmic.logcdf, logarithmic.sf, logarithmic.logsf])
    ct.check_ppf_dtype(logarithmic, args)


@pytest.mark.parametrize("p", [1e-6, 0.3, 0.9, 0.999])
def test_discrete_identities(p):
    k = np.arange(1, 200)
    # pmf against cdf and sf
    np.testing.assert_allclose(np.cumsum(logarithmic.pmf(k, p)), logarithmic.cdf(k, p), rtol=1e-13)
    np.testing.assert_allclose(logarithmic.cdf(k, p) + logarithmic.sf(k, p), 1.0, rtol=1e-15)
    # cdf against ppf: the ppf of a level just below the cdf at k (the
    # rounded cdf may lie above the exact one) is k
    c = logarithmic.cdf(k, p) * (1 - 2e-15)
    inside = c < 1 - 1e-13
    np.testing.assert_array_equal(logarithmic.ppf(c[inside], p), k[inside])
    # the ppf's k is the first whose cdf reaches q
    q = np.linspace(0.01, 0.99, 25)
    kq = logarithmic.ppf(q, p)
    assert (logarithmic.cdf(kq, p) >= q).all() and (logarithmic.cdf(kq - 1, p) < q).all()
    assert logarithmic.support(p) == (1, np.inf)
    assert logarithmic.median(p) == lg.ppf(0.5, p)


def test_frozen_interval_moment_and_random_state():
    d = logarithmic(0.9)
    assert d.mean() == lg.mean(0.9) and d.var() == lg.var(0.9) and d.entropy() == lg.entropy(0.9)
    low, high = d.interval(0.9)
    assert (low, high) == (lg.ppf(0.05, 0.9), lg.ppf(0.95, 0.9))
    assert d.moment(1) == pytest.approx(lg.mean(0.9), rel=1e-15)
    assert d.moment(2) == pytest.approx(lg.var(0.9) + lg.mean(0.9) ** 2, rel=1e-14)
    a = d.rvs(size=100, random_state=np.random.default_rng(4))
    b = lg.sample(np.random.default_rng(4), 0.9, size=100)
    np.testing.assert_array_equal(a, b)
    # a legacy RandomState draws through its bit generator too
    c = d.rvs(size=100, random_state=np.random.RandomState(4))
    assert c.dtype == np.int64 and (c >= 1).all()
    assert np.isnan(logarithmic.pmf(2, 1.5)) and np.isnan(logarithmic.mean(0.0))
    assert isinstance(pickle.loads(pickle.dumps(d)).dist, logarithmic_gen)


def test_the_far_tail_keeps_its_precision_through_scipy():
    # scipy's generic sf would be 1 - cdf = 0 here.
    assert logarithmic.sf(1000, 0.5) == lg.sf(1000, 0.5) > 1e-305
    assert logarithmic.logsf(10 ** 6, 0.5) == lg.logsf(10 ** 6, 0.5)
    assert logarithmic.isf(1e-300, 0.5) == lg.isf(1e-300, 0.5)



def _outcome(draw):
    try:
        return "ok", np.shape(draw())
    except Exception as e:  # noqa: BLE001 - the exception is the result compared
        return type(e), str(e)


# rvs as scipy's logser.rvs: the same verdict on every argument, and for a p
# outside 0 < p < 1 a message that names this distribution's documentation.
@pytest.mark.parametrize("args,keywords", [
    ((1.5,), {}), ((0.0,), {}), ((-0.5,), {}), ((np.nan,), {}), (([0.5, 1.5],), {}),
    ((), dict(p=1.0)), ((0.5,), dict(size=2.5)), ((0.5,), dict(size=-1)),
    (("0.5",), {}), ((None,), {}), (([0.5, 0.6],), dict(size=3)),
    ((0.5,), dict(size=(2, 3))), ((0.5,), dict(loc=2, size=4)), (([0.2, 0.9],), {}),
])
def test_rvs_errors_are_scipys_and_name_qors_documentation(args, keywords):
    ours = _outcome(lambda: logarithmic.rvs(*args, random_state=1, **keywords))
    theirs = _outcome(lambda: scipy_stats.logser.rvs(*args, random_state=1, **keywords))
    assert ours[0] == theirs[0], (ours, theirs)
    if ours[0] == "ok":
        assert ours == theirs
    elif "Domain error" in theirs[1]:
        assert "scipy.stats" not in ours[1]
        assert "qor.stats.logarithmic" in ours[1] and "docs/python.md" in ours[1]
        assert "0 < p < 1" in ours[1]
    # The frozen distribution says the same
    if ours[0] is ValueError and not keywords:
        with pytest.raises(ValueError, match="qor.stats.logarithmic"):
            logarithmic(*args).rvs(random_state=1)


# --- expect -----------------------------------------------------------------


def relative(x, exact):
    return float(abs((x - exact) / exact))


# p = 0.999 and 1 - 1e-6 are where scipy's generic sum gave 91.1 and 74.0 for
# means of 144.6 and 72 382, and 0.47 and 0.075 for E[1].
@pytest.mark.filterwarnings("error::RuntimeWarning")
@pytest.mark.parametrize("p", [0.3, 0.9, 0.999, 0.999999])
def test_expect_against_closed_forms(p):
    mean, second, var, cos = ref.mp_moments(p)
    e = logarithmic.expect
    assert relative(e(args=(p,)), mean) <= 1e-10  # func = None is the identity
    assert relative(e(lambda x: x, args=(p,)), mean) <= 1e-10
    assert relative(logarithmic(p).expect(lambda x: 1), 1) <= 1e-10
    assert relative(e(lambda x: x * x, args=(p,)), second) <= 1e-10
    assert relative(e(lambda x: (x - float(mean)) ** 2, args=(p,)), var) <= 1e-10
    # A sign that changes: the error is measured against E|f(X)| <= 1
    assert abs(e(np.cos, args=(p,)) - cos) <= 1e-10
    if p < 0.9999:
        # a high power, whose terms peak near k = 9 / (1 - p) and fall more
        # slowly than p^k there
        assert relative(e(lambda x: x ** 10, args=(p,)), ref.mp_power_moment(p, 10)) <= 1e-10


def indicator_above(k):
    return lambda x: (x > k).astype(float)


# (p, func, keywords, the exact value as a function of mpmath's sums)
EXPECT_RANGES = [
    # a finite range, summed whole; bounds that are not whole numbers
    (0.9, None, dict(lb=5, ub=40), lambda: ref.mp_first_moment(0.9, 5, 40)),
    (0.9, None, dict(lb=4.5, ub=40.7), lambda: ref.mp_first_moment(0.9, 5, 40)),
    # loc shifts x = k + loc, and lb and ub bound x
    (0.9, None, dict(loc=3), lambda: ref.mp_moments(0.9)[0] + 3),
    (0.9, None, dict(loc=3, lb=8, ub=43),
     lambda: ref.mp_first_moment(0.9, 5, 40) + 3 * ref.mp_probability(0.9, 5, 40)),
    (0.9, None, dict(loc=3, lb=8, ub=43, conditional=True),
     lambda: ref.mp_first_moment(0.9, 5, 40) / ref.mp_probability(0.9, 5, 40) + 3),
    (0.9, None, dict(lb=5, ub=40, conditional=True),
     lambda: ref.mp_first_moment(0.9, 5, 40) / ref.mp_probability(0.9, 5, 40)),
    # a range far out, of probability 1e-92: the tail is measured against
    # the probability of the range, not against 1
    (0.9, lambda x: 1, dict(lb=2000, conditional=True), lambda: 1),
    (0.9, None, dict(lb=2000, conditional=True),
     lambda: ref.mp_first_moment(0.9, 2000) / ref.mp_probability(0.9, 2000)),
    (0.9, lambda x: 1, dict(lb=2000), lambda: ref.mp_probability(0.9, 2000)),
    # lb below the support is the support
    (0.3, None, dict(lb=-10), lambda: ref.mp_moments(0.3)[0]),
    (0.999999, None, dict(lb=5), lambda: ref.mp_first_moment(0.999999, 5)),
    (0.999999, None, dict(lb=3 * 10 ** 6, ub=4 * 10 ** 6, conditional=True),
     lambda: ref.mp_first_moment(0.999999, 3 * 10 ** 6, 4 * 10 ** 6)
     / ref.mp_probability(0.999999, 3 * 10 ** 6, 4 * 10 ** 6)),
    # f = 0 on the first 1e7 k (five chunks of 2**21 summing to 0): the sum
    # goes on while probability is left
    (0.999999, indicator_above(10 ** 7), {}, lambda: ref.mp_probability(0.999999, 10 ** 7 + 1)),
    # scipy's keywords: chunks of one term at first; a looser tolerance
    (0.9, None, dict(chunksize=1), lambda: ref.mp_moments(0.9)[0]),
    (0.999, None, dict(chunksize=7, lb=3, ub=10 ** 5), lambda: ref.mp_first_moment(0.999, 3, 10 ** 5)),
]


@pytest.mark.filterwarnings("error::RuntimeWarning")
@pytest.mark.parametrize("p,func,keywords,exact", EXPECT_RANGES)
def test_expect_ranges_loc_and_conditional_as_scipy_has_them(p, func, keywords, exact):
    assert relative(logarithmic.expect(func, args=(p,), **keywords), exact()) <= 1e-10
    if p > 0.99:
        return
    # the frozen distribution passes them on
    keywords = dict(keywords)
    loc = keywords.pop("loc", 0)
    assert logarithmic(p, loc=loc).expect(func, **keywords) == logarithmic.expect(func, (p,), loc, **keywords)


def test_expect_edges():
    e = logarithmic.expect
    # an empty range sums to 0, and nothing is conditional on it
    assert e(args=(0.3,), lb=10, ub=5) == 0.0
    assert np.isnan(e(args=(0.3,), lb=10, ub=5, conditional=True))
    # a range whose every P(k) underflows: 0, and nothing conditional on it
    assert e(args=(0.3,), lb=10 ** 4) == 0.0
    assert np.isnan(e(args=(0.3,), lb=10 ** 4, conditional=True))
    for p in [0.0, 1.0, 1.5, -0.5, np.nan]:
        assert np.isnan(e(args=(p,)))
    with pytest.raises(ValueError):
        e(args=(np.array([0.3, 0.4]),))
    with pytest.raises(TypeError):
        e(args=())
    with pytest.raises(ValueError, match="maxcount"):
        e(args=(0.3,), maxcount=0)
    # A looser tolerance stops sooner, within it
    calls = []

    def counted(x):
        calls.append(x.size)
        return x

    mean = ref.mp_moments(0.999999)[0]
    assert relative(e(counted, args=(0.999999,), tolerance=1e-4), mean) <= 1e-4
    assert sum(calls) < 1.5e7  # 2.5e7 at the default 1e-10


# maxcount = 1, as scipy's expect takes it: a range that the first chunk
# covers is summed whole and without a warning; an unbounded one gives the
# sum of the first chunk, with a warning, as scipy's warns.
@pytest.mark.parametrize("p,keywords,exact", [
    (0.5, dict(ub=3), lambda: ref.mp_first_moment(0.5, 1, 3)),
    (0.5, dict(lb=2, ub=5), lambda: ref.mp_first_moment(0.5, 2, 5)),
    (0.9, dict(ub=4, conditional=True), lambda: ref.mp_first_moment(0.9, 1, 4) / ref.mp_probability(0.9, 1, 4)),
    (0.999, dict(lb=10, ub=1000), lambda: ref.mp_first_moment(0.999, 10, 1000)),
    (0.999, dict(lb=10, ub=1033, chunksize=1024), lambda: ref.mp_first_moment(0.999, 10, 1033)),
    (0.5, dict(ub=1), lambda: ref.mp_first_moment(0.5, 1, 1)),
    (0.5, {}, lambda: ref.mp_moments(0.5)[0]),
    (0.5, dict(lb=5), lambda: ref.mp_first_moment(0.5, 5)),
    (0.3, dict(chunksize=1, ub=1), lambda: ref.mp_first_moment(0.3, 1, 1)),
])
def test_expect_with_maxcount_1_sums_its_first_chunk_whole_as_scipy_does(p, keywords, exact):
    with warnings.catch_warnings(record=True) as ours_warned:
        warnings.simplefilter("always")
        ours = logarithmic.expect(args=(p,), maxcount=1, **keywords)
    assert relative(ours, exact()) <= 1e-13
    # scipy's logser warns (or not) alike on the same call, with the same
    # first chunk (scipy's own is 32 terms)
    with warnings.catch_warnings(record=True) as theirs_warned:
        warnings.simplefilter("always")
        theirs = scipy_stats.logser.expect(args=(p,), maxcount=1, **{"chunksize": 1024, **keywords})
    assert bool(ours_warned) == bool(theirs_warned)
    assert all(w.category is IncompleteSumWarning for w in ours_warned)
    if ours_warned:
        assert "first chunk of 1024 terms (past maxcount = 1), k = " in str(ours_warned[0].message)
    else:
        assert theirs == pytest.approx(ours, rel=1e-12)
    # the frozen distribution passes maxcount on
    loc = keywords.pop("loc", 0)
    if not ours_warned:
        assert logarithmic(p, loc=loc).expect(maxcount=1, **keywords) == ours


@pytest.mark.filterwarnings("error::RuntimeWarning")
@pytest.mark.parametrize("tolerance", np.logspace(-3, -12, 19))
def test_expect_meets_its_tolerance(tolerance):
    # The cut falls anywhere within a chunk of the point where the tail
    # reaches the tolerance: over a sweep, errors from 0.14 to 0.99 of it,
    # none above (the geometric extrapolation of the terms is exact for k).
    p = 0.999
    mean = ref.mp_moments(p)[0]
    assert relative(logarithmic.expect(args=(p,), tolerance=tolerance), mean) <= tolerance
    assert relative(logarithmic.expect(lambda x: 1, args=(p,), tolerance=tolerance), 1) <= tolerance


def test_expect_warns_of_the_probability_it_left_out():
    p = 0.999
    # maxcount reached before the tail is negligible: the sum so far, and a
    # warning that names the cut and the probability beyond it
    with pytest.warns(IncompleteSumWarning) as record:
        r = logarithmic.expect(lambda x: x, args=(p,), maxcount=10 ** 4)
    assert relative(r, ref.mp_first_moment(p, 1, 10 ** 4)) <= 1e-12
    q = float(ref.mp_probability(p, 10 ** 4 + 1))
    assert len(record) == 1
    assert f"P(10000 < X) = {q:.3g} of the probability" in str(record[0].message)
    # with an upper bound, the probability left out is that of the range
    with pytest.warns(IncompleteSumWarning) as record:
        r = logarithmic.expect(lambda x: 1, args=(p,), ub=20000, maxcount=10 ** 4, conditional=True)
    q = float(ref.mp_probability(p, 10 ** 4 + 1, 20000))
    assert f"P(10000 < X <= 20000) = {q:.3g}" in str(record[0].message)
    assert relative(r, ref.mp_probability(p, 1, 10 ** 4) / ref.mp_probability(p, 1, 20000)) <= 1e-12
    # Nearer 1 than the default maxcount reaches (2**26 terms): E[1] is
    # 1 - P(X > 2**26), and the warning says so
    p = 1 - 1e-7
    with pytest.warns(IncompleteSumWarning) as record:
        r = logarithmic.expect(lambda x: 1, args=(p,))
    q = ref.mp_probability(p, 2 ** 26 + 1)
    assert relative(r, 1 - q) <= 1e-12 and 1e-6 < q < 1e-4
    assert f"P({2 ** 26} < X) = {float(q):.3g}" in str(record[0].message)


def test_the_examples_of_the_docstrings_run():
    import doctest

    import qor.stats

    failures, tried = doctest.testmod(qor.stats)
    assert failures == 0 and tried >= 5
