"""qor.stats.logarithmic: the logarithmic distribution as a scipy.stats
discrete distribution, whose methods are qor's ufuncs and sampler.

    >>> from qor.stats import logarithmic
    >>> d = logarithmic(0.9)
    >>> float(d.mean()), int(d.median()), d.support()
    (3.908650337129267, 2, (1, inf))

Frozen distributions, interval, median, moment and support work as in
scipy.  ``expect`` is scipy's generic sum over k, which stops once the terms
look negligible; near p = 1, where the tail is long and heavy, it is wrong
(at p = 1 - 1e-9 it misses much of the mean).  Use the closed forms
(mean, var, ...) or sum the pmf over a range of your own there.
"""

import numpy as _np
from scipy.stats import rv_discrete as _rv_discrete
from scipy.stats._distn_infrastructure import _ShapeInfo

from . import logarithmic as _lg

__all__ = ["logarithmic", "logarithmic_gen"]


class logarithmic_gen(_rv_discrete):
    r"""The logarithmic (logarithmic series) distribution.

    P(k) = p**k / (k * log(1 / (1 - p))),  k = 1, 2, 3, ...,  0 < p < 1.

    Every method is one of qor's ufuncs (qor.logarithmic), so the tails
    keep their relative precision far out and the quantiles are exact.
    """

    def _shape_info(self):
        return [_ShapeInfo("p", False, (0, 1), (False, False))]

    def _argcheck(self, p):
        p = _np.asarray(p)
        return (p > 0) & (p < 1)

    def _pmf(self, k, p):
        return _lg.pmf(k, p)

    def _logpmf(self, k, p):
        return _lg.logpmf(k, p)

    def _cdf(self, k, p):
        return _lg.cdf(k, p)

    def _logcdf(self, k, p):
        return _lg.logcdf(k, p)

    def _sf(self, k, p):
        return _lg.sf(k, p)

    def _logsf(self, k, p):
        return _lg.logsf(k, p)

    def _ppf(self, q, p):
        return _lg.ppf(q, p)

    def _isf(self, q, p):
        return _lg.isf(q, p)

    def _stats(self, p):
        return _lg.mean(p), _lg.var(p), _lg.skew(p), _lg.kurtosis(p)

    def _entropy(self, p):
        return _lg.entropy(p)

    def _rvs(self, p, size=None, random_state=None):
        return _lg.sample(random_state, p, size=size)


logarithmic = logarithmic_gen(a=1, name="logarithmic", longname="A logarithmic series")
