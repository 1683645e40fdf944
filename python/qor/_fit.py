"""The maximum-likelihood fit of the logarithmic distribution and the
mergeable accumulator of its sufficient statistics."""

import numpy as _np

from . import _qor

_MAGIC = b"QORLOG2\n"
_WORD = 2 ** 64


def _first_bad(mask):
    """The position (an index tuple, or an int in one dimension) of the
    first True of mask, in C order."""
    flat = int(_np.argmax(mask.ravel()))
    if mask.ndim <= 1:
        return flat
    return tuple(int(i) for i in _np.unravel_index(flat, mask.shape))


def _as_whole(data, what, least):
    """data as uint64 >= least, or ValueError naming the first bad position."""
    a = _np.asarray(data)
    if a.dtype.kind in "iu":
        bad = a < least
        if bad.any():
            i = _first_bad(bad)
            raise ValueError(f"{what} at position {i} is {a[i]}, below {least}")
        return _np.ascontiguousarray(a, dtype=_np.uint64).ravel()
    if a.dtype.kind == "f":
        with _np.errstate(all="ignore"):
            good = _np.isfinite(a) & (a >= least) & (a < 2.0 ** 64)
            good &= _np.floor(_np.where(good, a, 0)) == _np.where(good, a, 0)
        if not good.all():
            i = _first_bad(~good)
            raise ValueError(f"{what} at position {i} is {a[i]!r}, not a whole number >= {least} below 2**64")
        return _np.ascontiguousarray(a, dtype=_np.uint64).ravel()
    if a.dtype.kind == "b" or a.dtype.kind == "O" or a.size == 0:
        if a.size == 0:
            return _np.zeros(0, dtype=_np.uint64)
        # Python ints beyond 64 bits or other objects: element by element.
        flat = a.ravel()
        for j, x in enumerate(flat):
            if isinstance(x, (bool, _np.bool_)) or not isinstance(x, (int, _np.integer)) or not least <= x < 2 ** 64:
                i = j if a.ndim <= 1 else tuple(int(t) for t in _np.unravel_index(j, a.shape))
                raise ValueError(f"{what} at position {i} is {x!r}, not a whole number >= {least} below 2**64")
        return _np.array([int(x) for x in flat], dtype=_np.uint64)
    raise ValueError(f"{what}s must be integers, not an array of dtype {a.dtype.str!r}")


class Statistics:
    """The exact sufficient statistics of a sample of the logarithmic
    distribution: mergeable, so that a sample met in parts (chunks, files,
    machines) fits to the same bits as the whole.

    n and the sum of the values are Python ints, exact at any size; the sum
    of log k is kept as an integer number of 2**-53 units (for k >= 2 the
    double log k is at least 1/2, hence a multiple of 2**-53), so that no
    partition and no order of merging changes a bit of the fit.  The counts
    of the values feed the chi-square test: a dict from the first value of
    each bucket (a value on its own below 1024, 2**-9 of its binade above,
    as the command line's fit counts them) to its count.

    >>> from qor.logarithmic import Statistics
    >>> a = Statistics().update([1, 1, 2, 5])
    >>> b = Statistics().update([3, 1], counts=[2, 4])
    >>> (a + b).n, (a + b).total
    (10, 19)
    """

    __slots__ = ("n", "total", "log_units", "histogram")

    def __init__(self):
        self.n = 0
        self.total = 0
        self.log_units = 0
        self.histogram = {}

    def update(self, values, counts=None):
        """Adds observations (any integer array), or with counts a frequency
        table: values and how many times each was seen.  A value below 1, a
        negative count or a non-integer raises ValueError naming its
        position.  Returns self."""
        v = _as_whole(values, "value", 1)
        if counts is None:
            c = None
        else:
            if _np.shape(counts) != _np.shape(values):
                raise ValueError(
                    f"counts of shape {_np.shape(counts)} for values of shape {_np.shape(values)}")
            c = _as_whole(counts, "count", 0)
        n, total, log_units, histogram = _qor._sums(v, c)
        self.n += n
        self.total += total
        self.log_units += log_units
        self._add_histogram(histogram)
        return self

    def _add_histogram(self, histogram):
        h = self.histogram
        for k, c in histogram.items():
            h[k] = h.get(k, 0) + c

    @classmethod
    def of(cls, values, counts=None):
        """Statistics of one sample (or part of one)."""
        return cls().update(values, counts)

    def merge(self, other):
        """Adds the statistics of another part of the sample.  Returns self."""
        if not isinstance(other, Statistics):
            raise TypeError(f"cannot merge {type(other).__name__} into Statistics")
        self.n += other.n
        self.total += other.total
        self.log_units += other.log_units
        self._add_histogram(other.histogram)
        return self

    def __add__(self, other):
        if not isinstance(other, Statistics):
            return NotImplemented
        return self.copy().merge(other)

    def __radd__(self, other):
        if isinstance(other, int) and other == 0:  # sum() starts from 0
            return self.copy()
        return NotImplemented

    def __eq__(self, other):
        if not isinstance(other, Statistics):
            return NotImplemented
        return self._key() == other._key()

    def __hash__(self):
        return hash(self._key())

    def _key(self):
        return (self.n, self.total, self.log_units, tuple(sorted(self.histogram.items())))

    def copy(self):
        c = Statistics()
        c.n, c.total, c.log_units, c.histogram = self.n, self.total, self.log_units, dict(self.histogram)
        return c

    @property
    def sum_log(self):
        """The sum of log k as a float (exactly log_units * 2**-53 rounded)."""
        return self.log_units / 2 ** 53

    def fit(self):
        """The fit of the statistics gathered (ValueError if there are none)."""
        if self.n == 0:
            raise ValueError("no fit of an empty sample")
        return Fit(self)

    def __getstate__(self):
        return self._key()

    def __setstate__(self, state):
        self.n, self.total, self.log_units, histogram = state
        self.histogram = dict(histogram)

    def to_bytes(self):
        """A portable form: the integers n, the sum, the sum of logarithms,
        then each bucket's first value and count, each integer as its length
        (4 bytes) and its big-endian bytes, after a tag."""
        parts = [_MAGIC]
        buckets = [x for item in sorted(self.histogram.items()) for x in item]
        for x in (self.n, self.total, self.log_units, *buckets):
            b = x.to_bytes((x.bit_length() + 7) // 8, "big")
            parts.append(len(b).to_bytes(4, "big"))
            parts.append(b)
        return b"".join(parts)

    @classmethod
    def from_bytes(cls, data):
        """The Statistics that to_bytes wrote."""
        data = bytes(data)
        if not data.startswith(_MAGIC):
            raise ValueError("not the bytes of qor.logarithmic.Statistics")
        at = len(_MAGIC)
        numbers = []
        while at < len(data):
            if at + 4 > len(data):
                raise ValueError("truncated Statistics bytes")
            size = int.from_bytes(data[at:at + 4], "big")
            at += 4
            if at + size > len(data):
                raise ValueError("truncated Statistics bytes")
            numbers.append(int.from_bytes(data[at:at + size], "big"))
            at += size
        if len(numbers) < 3 or len(numbers) % 2 == 0:
            raise ValueError("Statistics bytes of the wrong length")
        s = cls()
        s.n, s.total, s.log_units = numbers[:3]
        s.histogram = dict(zip(numbers[3::2], numbers[4::2]))
        if sum(s.histogram.values()) != s.n:
            raise ValueError("Statistics bytes whose counts do not add up to n")
        return s

    def __repr__(self):
        return f"Statistics(n={self.n}, total={self.total}, sum_log={self.sum_log!r})"


class Fit:
    """The maximum-likelihood fit of p to a sample.

    Attributes: n, sum, mean, p, one_minus_p (1 - p, exact where p rounds
    to 1), standard_error (of p, from the Fisher information), Fisher's
    alpha = n / L(p) with L(p) = -log(1 - p) (equal to sum (1 - p) / p at
    the maximum) and its fisher_alpha_standard_error (n held fixed),
    log_likelihood, and the chi-square test of the fitted law on the bins
    of the command line's fit (cut at the fitted law's quantiles):
    chi_square, degrees_of_freedom (the fitted p counted), p_value (NaN
    where the fitted p is 0 or rounds to 1).  ``interval(level)`` and
    ``fisher_alpha_interval(level)`` give likelihood-ratio intervals.
    A fit takes at most 2**64 - 1 observations and a sum below 2**128.
    """

    def __init__(self, statistics):
        self._statistics = statistics.copy()
        s = self._statistics
        if s.n >= _WORD:
            raise ValueError(f"a fit takes at most 2**64 - 1 observations, not {s.n}")
        if s.total >= _WORD * _WORD:
            raise ValueError(f"a fit takes a sum of values below 2**128, not {s.total}")
        r = self._of_level(0.95)
        self.n = s.n
        self.sum = s.total
        self.mean = r["mean"]
        self.p = r["p"]
        self.one_minus_p = r["one_minus_p"]
        self.standard_error = r["standard_error"]
        self.log_likelihood = r["log_likelihood"]
        self.fisher_alpha = r["fisher_alpha"]
        self.fisher_alpha_standard_error = r["fisher_alpha_standard_error"]
        self.chi_square = r["chi_square"]
        self.degrees_of_freedom = r["degrees_of_freedom"]
        self.p_value = r["p_value"]
        self._levels = {0.95: r}

    def _of_level(self, level):
        s = self._statistics
        return _qor._fit(s.n, s.total // _WORD, s.total % _WORD, s.log_units, s.histogram, float(level))

    def _at(self, level):
        if not 0.0 < level < 1.0:
            raise ValueError(f"level must be in (0, 1), got {level!r}")
        if level not in self._levels:
            self._levels[level] = self._of_level(level)
        return self._levels[level]

    @property
    def statistics(self):
        return self._statistics.copy()

    def interval(self, level=0.95):
        """The likelihood-ratio interval for p: the p whose log-likelihood
        lies within chi2_1(level) / 2 of the maximum."""
        r = self._at(level)
        return (r["low"], r["high"])

    def one_minus_p_interval(self, level=0.95):
        """1 - p at the bounds of interval(level), exact where p rounds to 1."""
        r = self._at(level)
        return (r["one_minus_high"], r["one_minus_low"])

    def fisher_alpha_interval(self, level=0.95):
        """The interval for Fisher's alpha = n / L(p) that the interval for p
        maps to (alpha falls as p rises, n held fixed)."""
        r = self._at(level)
        return (r["alpha_low"], r["alpha_high"])

    def __repr__(self):
        return (f"Fit(n={self.n}, mean={self.mean!r}, p={self.p!r}, "
                f"standard_error={self.standard_error!r}, fisher_alpha={self.fisher_alpha!r})")


def fit(data, counts=None):
    """The maximum-likelihood fit of the logarithmic distribution.

    data: observations (any integer array), or with counts a frequency
    table: the values and how many times each was seen.  Bad data (a value
    below 1, a negative count, a non-integer, an empty sample) raise
    ValueError naming the first bad position.

    >>> from qor.logarithmic import fit
    >>> f = fit([1, 1, 1, 2, 3, 1, 7, 1, 2, 1])
    >>> f.n, f.sum, round(f.p, 6)
    (10, 20, 0.715332)
    """
    s = Statistics().update(data, counts)
    if s.n == 0:
        raise ValueError("no fit of an empty sample")
    return s.fit()
