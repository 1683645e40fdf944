"""The maximum-likelihood fit of the logarithmic distribution to one
sample and the mergeable accumulator of its sufficient statistics."""

import math as _math

import numpy as _np

from . import _qor
from ._data import _WORD, _as_whole, _is_frame, _text_column
from ._intervals import _Intervals

_MAGIC = b"QORLOG3\n"
# The bytes of earlier versions, whose sum of logs counted 2**-53 of the
# double log k.
_MAGIC_53 = b"QORLOG2\n"
# The sum of log k is counted in units of 2**-_DIGITS, the digits of the
# library's long double (64 on x86-64).
_DIGITS = _qor._log_unit_digits


def _as_double(log_units):
    """log_units * 2**-_DIGITS rounded to _DIGITS significant bits, then to
    a float (each to nearest, ties to even), as the library rounds its sum
    of logs to long double and that to double."""
    drop = max(0, log_units.bit_length() - _DIGITS)
    if drop:
        kept, rest = log_units >> drop, log_units & ((1 << drop) - 1)
        half = 1 << (drop - 1)
        if rest > half or (rest == half and kept & 1):
            kept += 1
        log_units = kept << drop
    return _math.ldexp(float(log_units >> drop), drop - _DIGITS)


def _in_units(log_units, digits):
    """A sum of logs counted in units of 2**-digits, in those of 2**-_DIGITS
    (exact where digits <= _DIGITS, else rounded to nearest)."""
    if digits <= _DIGITS:
        return log_units << (_DIGITS - digits)
    shift = digits - _DIGITS
    return (log_units + (1 << (shift - 1))) >> shift


class Statistics:
    """The exact sufficient statistics of a sample of the logarithmic
    distribution: mergeable, so that a sample met in parts (chunks, files,
    machines) fits to the same bits as the whole.

    n and the sum of the values are Python ints, exact at any size; the sum
    of log k is kept as an integer number of units of 2**-64 (for k >= 2 the
    library's long double log k is at least 1/2, hence a multiple of 2**-64;
    2**-53 where long double is double), so that no partition and no order
    of merging changes a bit of the fit, which is the library's fit of these
    exact sums, the command line's and R's.  The counts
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
        table: values and how many times each was seen.  Integers are taken
        exactly up to 2**64 - 1, Python ints too (in a list numpy would
        round them through float64); floats where they are whole and below
        2**53 (2**24 for float32), since from there on a float may be the
        rounding of another whole number.  A value below 1, a negative
        count, a non-integer or a float from 2**53 on raises ValueError
        naming its position.  Returns self."""
        v = _as_whole(values, "value", 1)
        if counts is None:
            c = None
        else:
            if _np.shape(counts) != _np.shape(values):
                raise ValueError(
                    f"counts of shape {_np.shape(counts)} for values of shape {_np.shape(values)}")
            c = _as_whole(counts, "count", 0)
        return self._add(*_qor._sums(v, c))

    def _add(self, n, total, log_units, histogram):
        self.n += n
        self.total += total
        self.log_units += log_units
        h = self.histogram
        for k, c in histogram.items():
            h[k] = h.get(k, 0) + c
        return self

    @classmethod
    def of(cls, values, counts=None):
        """Statistics of one sample (or part of one)."""
        return cls().update(values, counts)

    def merge(self, other):
        """Adds the statistics of another part of the sample.  Returns self."""
        if not isinstance(other, Statistics):
            raise TypeError(f"cannot merge {type(other).__name__} into Statistics")
        return self._add(other.n, other.total, other.log_units, other.histogram)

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
        """The sum of log k as a float: log_units * 2**-64 rounded to the
        library's long double, then to float, as its fit's sum_log."""
        return _as_double(self.log_units)

    def fit(self):
        """The fit of the statistics gathered (ValueError if there are none)."""
        if self.n == 0:
            raise ValueError("no fit of an empty sample")
        return Fit(self)

    def __getstate__(self):
        return (*self._key(), _DIGITS)

    def __setstate__(self, state):
        # Without its digits: a state of an earlier version, in 2**-53.
        digits = state[4] if len(state) > 4 else 53
        self.n, self.total, log_units, histogram = state[:4]
        self.log_units = _in_units(log_units, digits)
        self.histogram = dict(histogram)

    def to_bytes(self):
        """A portable form: the integers d (the sum of logarithms counts
        units of 2**-d), n, the sum, the sum of logarithms, then each
        bucket's first value and count, each integer as its length (4 bytes)
        and its big-endian bytes, after a tag.  Bytes of a machine of other
        units (or of earlier versions, in 2**-53 of the double log k) are
        read in this one's: exactly from coarser units, rounded from finer."""
        parts = [_MAGIC]
        buckets = [x for item in sorted(self.histogram.items()) for x in item]
        for x in (_DIGITS, self.n, self.total, self.log_units, *buckets):
            b = x.to_bytes((x.bit_length() + 7) // 8, "big")
            parts.append(len(b).to_bytes(4, "big"))
            parts.append(b)
        return b"".join(parts)

    @classmethod
    def from_bytes(cls, data):
        """The Statistics that to_bytes wrote."""
        data = bytes(data)
        if not data.startswith((_MAGIC, _MAGIC_53)):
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
        digits = 53
        if data.startswith(_MAGIC):
            if not numbers or not 53 <= numbers[0] <= 122:
                raise ValueError("Statistics bytes without the digits of their units")
            digits = numbers.pop(0)
        if len(numbers) < 3 or len(numbers) % 2 == 0:
            raise ValueError("Statistics bytes of the wrong length")
        s = cls()
        s.n, s.total, log_units = numbers[:3]
        s.log_units = _in_units(log_units, digits)
        s.histogram = dict(zip(numbers[3::2], numbers[4::2]))
        if sum(s.histogram.values()) != s.n:
            raise ValueError("Statistics bytes whose counts do not add up to n")
        return s

    def __repr__(self):
        return f"Statistics(n={self.n}, total={self.total}, sum_log={self.sum_log!r})"


class Fit(_Intervals):
    """The maximum-likelihood fit of p to a sample.

    Attributes: n, sum, mean, p, one_minus_p (1 - p, exact where p rounds
    to 1), standard_error (of p, from the Fisher information), Fisher's
    alpha = n / L(p) with L(p) = -log(1 - p) (equal to sum (1 - p) / p at
    the maximum) and its fisher_alpha_standard_error (n held fixed),
    log_likelihood, sum_log (the sum of log k), and the chi-square test
    of the fitted law on the bins of the command line's fit (cut at the
    fitted law's quantiles):
    chi_square, degrees_of_freedom (the fitted p counted) and p_value.
    Where no test can be made, as the command line says "no chi-square
    test" (the fitted p is 0 or rounds to 1, or too few observations for
    the three bins, each expecting 5, that leave a degree of freedom after
    the fitted p), degrees_of_freedom is 0 and chi_square and p_value are
    NaN.

    ``interval(level)``, ``one_minus_p_interval(level)`` and
    ``fisher_alpha_interval(level)`` give likelihood-ratio intervals, for
    levels in [0, 1]: level 0 gives the estimate itself, (p, p), level 1
    p in [0, 1] and alpha in [0, inf], as the command line's --level.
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
        self.sum_log = r["sum_log"]
        self.fisher_alpha = r["fisher_alpha"]
        self.fisher_alpha_standard_error = r["fisher_alpha_standard_error"]
        self._set_test(r)
        self._levels = {0.95: r}

    def _of_level(self, level):
        s = self._statistics
        return _qor._fit(s.n, s.total // _WORD, s.total % _WORD, s.log_units, s.histogram, float(level))

    @property
    def statistics(self):
        return self._statistics.copy()

    def __repr__(self):
        return (f"Fit(n={self.n}, mean={self.mean!r}, p={self.p!r}, "
                f"standard_error={self.standard_error!r}, fisher_alpha={self.fisher_alpha!r})")


_TABLE_HINT = "fit(table, axis=1) fits each row of a table of abundances (axis=0 each column)"


def fit_sample(data, counts=None):
    """fit(data, counts) without an axis: the Fit of one sample, data of
    any shape being its values, as numpy reduces over every axis.  A 2-D
    table that is not one sample (it holds a zero, a text column) fails
    with an error that says fit(table, axis=1) fits each row."""
    table = counts is None and _np.ndim(data) == 2
    if table and _is_frame(data):
        text = _text_column(data)
        if text is not None:
            raise ValueError(f"{text}; {_TABLE_HINT}")
    try:
        s = Statistics().update(data, counts)
    except ValueError as e:
        if table:
            raise ValueError(f"{e}; {_TABLE_HINT}") from None
        raise
    return s.fit()
