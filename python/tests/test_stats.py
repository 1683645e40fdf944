"""qor.stats.logarithmic against scipy's generic checks for discrete
distributions (scipy.stats.tests.common_tests where Debian ships it) and
the discrete identities: cdf against ppf, pmf against cdf, normalisation,
moments, entropy, edge support, pickling, freezing, random state."""

import pickle

import numpy as np
import pytest

scipy_stats = pytest.importorskip("scipy.stats")
from qor import logarithmic as lg
from qor.stats import logarithmic, logarithmic_gen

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
