"""qor.stats.logarithmic: the logarithmic distribution as a scipy.stats
discrete distribution, whose methods are qor's ufuncs and sampler.

    >>> from qor.stats import logarithmic
    >>> d = logarithmic(0.9)
    >>> float(d.mean()), int(d.median()), d.support()
    (3.908650337129267, 2, (1, inf))

Frozen distributions, interval, median, moment and support work as in
scipy.  ``expect`` is the distribution's own: it sums f(k) P(k) over whole k
from the start of the support (or lb) until the library's upper tail and
the fall of the terms show the rest negligible, so that it stays right
near p = 1, where scipy's generic sum, stopping once the terms look small,
misses most of the mean; where it cannot get that far within maxcount
terms it warns how much probability it left out (see
``logarithmic_gen.expect``).
"""

import math as _math
import warnings as _warnings

import numpy as _np
from scipy.stats import rv_discrete as _rv_discrete
from scipy.stats._distn_infrastructure import _ShapeInfo

from . import logarithmic as _lg

__all__ = ["logarithmic", "logarithmic_gen", "IncompleteSumWarning"]

# The sum of expect: chunks of whole k, the first of `chunksize` terms, each
# twice the one before up to 2 / (1 - p) and at most _WIDEST (16 MiB of
# doubles a chunk), and at most _MAXCOUNT terms unless the caller asks for
# more (about 1.5 s at 20 to 25 ns a term).
_WIDEST = 1 << 21
_MAXCOUNT = 1 << 26
_LAST_K = 2 ** 64 - 1


class IncompleteSumWarning(RuntimeWarning):
    """expect stopped at maxcount terms with probability left out."""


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

    def rvs(self, *args, **kwds):
        """Random variates, as scipy's rv_discrete.rvs (p, loc, size,
        random_state), drawn by qor.logarithmic.sample.  A p outside
        0 < p < 1 raises ValueError, as scipy's does, naming this
        distribution and where it is documented; scipy's own message would
        send the reader to a scipy.stats page that does not exist."""
        parse = {key: value for key, value in kwds.items() if key not in ("random_state", "discrete")}
        shape_args, _, _, _ = self._parse_args_rvs(*args, **parse)
        good = _np.asarray(self._argcheck(*shape_args))
        if not good.all():
            bad = _np.broadcast_to(_np.asarray(shape_args[0]), good.shape)[~good].ravel()[0]
            raise ValueError(
                f"Domain error in arguments: p must satisfy 0 < p < 1, got {bad.item()!r}. "
                "See the documentation of qor.stats.logarithmic: help(qor.stats.logarithmic), "
                "and docs/python.md of qor.")
        return super().rvs(*args, **kwds)

    def expect(self, func=None, args=(), loc=0, lb=None, ub=None, conditional=False,
               maxcount=_MAXCOUNT, tolerance=1e-10, chunksize=1024):
        """E[func(X + loc)], summed over whole k, for one p.

        Parameters as scipy's rv_discrete.expect: func (of the shifted
        values x = k + loc, called on float arrays of them; the identity by
        default), args = (p,), loc, lb and ub (bounds on x, inclusive: the
        sum runs over the whole k with lb <= k + loc <= ub), conditional
        (divide by P(lb <= X + loc <= ub); NaN for an empty range),
        maxcount (the most terms summed, the first chunk always whole, as
        scipy's sum always takes its first terms), tolerance (relative, see below,
        where scipy's is absolute) and chunksize (the first chunk's length).
        An invalid p gives NaN.

        The sum runs upwards from the first k of the range, since P(k)
        falls with k, in chunks: the first of chunksize terms, each next
        twice as long up to w = 2 / (1 - p) (rounded up to a power of two,
        at most 2**21), across which p**k falls by e**-2 or more.  It stops
        after the first chunk, ending at K, where

        - q <= tolerance * P(lb <= X + loc <= K + loc), q = P(K < X <= ub)
          being the probability left out (from the library's sf, accurate
          however small): E[1] is then right to the tolerance, and the
          part of any f bounded by B beyond K left out is at most
          tolerance * B times the probability summed;
        - s r / (1 - r) <= tolerance * A, A being the sum of |f(k)| P(k) so
          far, s that of the last chunk and r = s / (that of the chunk
          before, of the same length) < 1: the sum of the terms beyond K,
          extrapolated from their geometric fall.  The terms of f(k) = k
          fall exactly so (the tail is p**(K+1) / ((1 - p) L)); those of a
          power of k fall ever faster, so that the estimate is above the
          tail.

        Nothing bounds the tail of an f that grows as fast as P(k) falls, or
        of one far larger beyond K than on the chunks summed: check such a
        sum against a wider range (lb, ub).

        The cut comes near k = log(1 / tolerance) / (1 - p), about
        23 / (1 - p) for the mean at the default tolerance, a term costing
        20 to 25 ns (50 at small p): p from 0.3 to 0.99 takes 2048 or 3072
        terms (0.1 ms), 0.999 about 2.4e4 (0.6 ms), 1 - 1e-5 2.4e6 (0.06 s),
        1 - 1e-6 2.3e7 (0.5 s) for the mean, a fifth fewer for E[1].  Where
        the rule is not met within maxcount terms (2**26 by default, about
        1.5 s: p above about 1 - 3.5e-7 for the mean), the sum so far is
        returned with an IncompleteSumWarning that says where it stopped
        and how much probability, q, it left out: never a silent partial
        sum.

        >>> from qor.stats import logarithmic
        >>> round(float(logarithmic.expect(lambda x: x, args=(0.999,))), 8)
        144.62006247
        >>> round(float(logarithmic.mean(0.999)), 8)
        144.62006247
        >>> round(float(logarithmic(0.9).expect(lambda x: 1, lb=3, conditional=True)), 12)
        1.0
        """
        if len(args) != 1:
            raise TypeError(f"expect takes the one shape parameter p as args=(p,), not {args!r}")
        if not maxcount >= 1:
            raise ValueError(f"maxcount must be at least 1, not {maxcount!r}")
        p = args[0]
        if _np.ndim(p) != 0 or _np.ndim(loc) != 0:
            raise ValueError("expect takes a scalar p and loc")
        p = float(p)
        loc = float(loc)
        if not 0.0 < p < 1.0:
            return _np.nan
        f = (lambda x: x) if func is None else func
        first = 1 if lb is None or lb == -_np.inf else max(1, _math.ceil(lb - loc))
        last = _LAST_K if ub is None or ub == _np.inf else min(_LAST_K, _math.floor(ub - loc))
        if first > last:
            return _np.nan if conditional else 0.0
        beyond_last = float(_lg.sf(_np.uint64(last), p)) if last < _LAST_K else 0.0
        widest = max(1, int(chunksize), min(_WIDEST, 1 << (_math.ceil(2.0 / (1.0 - p)) - 1).bit_length()))
        parts, masses = [], []  # the chunks' sums of f(k) P(k) and of P(k)
        scale = 0.0  # A
        before = None  # (length, sum of |f(k)| P(k)) of the chunk before
        left_out = 0.0  # q
        done = False
        k, width, count = first, max(1, int(chunksize)), 0
        while count == 0 or count < maxcount:
            # maxcount never cuts the first chunk: a range of up to
            # chunksize terms is summed whole whatever maxcount, as scipy's.
            size = min(width, last - k + 1) if count == 0 else min(width, last - k + 1, maxcount - count)
            ks = _np.arange(k, k + size, dtype=_np.uint64)
            pk = _lg.pmf(ks, p)
            x = ks.astype(_np.float64)
            if loc != 0.0:
                x += loc
            terms = _np.broadcast_to(_np.asarray(f(x), dtype=_np.float64), x.shape) * pk
            part = float(terms.sum())
            share = float(_np.abs(terms).sum())
            parts.append(part)
            masses.append(float(pk.sum()))
            scale += share
            count += size
            k += size
            width = min(2 * width, widest)
            if k > last:  # the whole range summed
                left_out = 0.0
                done = True
                break
            left_out = max(0.0, float(_lg.sf(_np.uint64(k - 1), p)) - beyond_last)
            if not _math.isfinite(part):
                done = True  # NaN or an infinity: no summing on refines it
                break
            if before is not None and before[0] == size and left_out <= tolerance * _math.fsum(masses):
                if share == 0.0:
                    rest = 0.0
                elif share < before[1]:
                    ratio = share / before[1]
                    rest = share * ratio / (1.0 - ratio)
                else:
                    rest = _np.inf
                if rest <= tolerance * scale:
                    done = True
                    break
            before = (size, share)
        if not done:
            upto = "" if last == _LAST_K else f" <= {last}"
            at = (f"maxcount = {maxcount} terms" if count <= maxcount else
                  f"its first chunk of {count} terms (past maxcount = {maxcount})")
            _warnings.warn(
                f"expect stopped at {at}, k = {first} to {k - 1}, before the "
                f"rest was negligible: it left out P({k - 1} < X{upto}) = {left_out:.3g} of the "
                f"probability (it summed {_math.fsum(masses):.10g}) and whatever f adds there; "
                "a larger maxcount goes on",
                IncompleteSumWarning, stacklevel=2)
        total = _math.fsum(parts)
        if conditional:
            mass = _math.fsum(masses) + left_out
            return total / mass if mass > 0.0 else _np.nan  # a range too far out for a double
        return total


logarithmic = logarithmic_gen(a=1, name="logarithmic", longname="A logarithmic series")
