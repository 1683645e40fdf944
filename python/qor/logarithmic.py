"""The logarithmic distribution on numpy.

    P(k) = p**k / (k * L),   L = -log(1 - p),   k = 1, 2, 3, ...,   0 < p < 1

Ufuncs of k and p, named as scipy names them: ``pmf``, ``logpmf``, ``cdf``,
``logcdf``, ``sf``, ``logsf``, ``ppf(q, p)``, ``isf(q, p)``; of p alone:
``mean``, ``var``, ``std``, ``skew``, ``kurtosis`` (excess), ``entropy``;
and ``fit_mean(m)``, the maximum-likelihood p for a sample mean.  They are
true numpy ufuncs (broadcasting, ``out=``, ``where=``, dtype casting and
``__array_ufunc__`` come from numpy) whose loops call the library's C++
functions.

``sample(generator, p, size=None, *, out=None)`` draws on a numpy
Generator or BitGenerator; ``fit(data, counts=None)`` fits p to a
sample, and ``fit(table, axis=1)`` every row of a table (numpy,
scipy.sparse, pandas or dask) into a ``FitTable``; ``Statistics``
accumulates the exact sufficient statistics of samples met in parts and
merges them; ``fit_classes(edges, counts)`` fits species counted in
classes of abundance, or ``qor.preston_octaves``, into a ``ClassFit``.
"""

import numpy as _np

from . import _qor
from ._class_fit import ClassFit, fit_classes
from ._fit import Fit, Statistics, fit_sample
from ._table_fit import FitTable, fit_table

pmf = _qor.pmf
logpmf = _qor.logpmf
cdf = _qor.cdf
logcdf = _qor.logcdf
sf = _qor.sf
logsf = _qor.logsf
ppf = _qor.ppf
isf = _qor.isf
mean = _qor.mean
var = _qor.var
std = _qor.std
skew = _qor.skew
kurtosis = _qor.kurtosis
entropy = _qor.entropy
fit_mean = _qor.fit_mean

__all__ = [
    "pmf", "logpmf", "cdf", "logcdf", "sf", "logsf", "ppf", "isf",
    "mean", "var", "std", "skew", "kurtosis", "entropy", "fit_mean",
    "sample", "fit", "Fit", "FitTable", "Statistics", "fit_classes", "ClassFit",
]


def _bit_generator_of(generator):
    """The BitGenerator behind a Generator (or a legacy RandomState), or
    the object itself when it carries a bit generator's capsule and lock."""
    if isinstance(generator, _np.random.Generator):
        return generator.bit_generator
    if isinstance(generator, _np.random.RandomState):
        return generator._bit_generator
    if hasattr(generator, "capsule") and hasattr(generator, "lock"):
        return generator
    raise TypeError(
        "generator must be a numpy.random.Generator or BitGenerator, "
        f"not {type(generator).__name__}")


def _shape_of(size):
    """size as numpy reads a shape (np.empty's reading, which numpy's
    generators share): an integer or a sequence of integers, none
    negative; a float, even a whole one, or a bool is a TypeError."""
    try:
        return _np.empty(size, dtype="V0").shape
    except (TypeError, ValueError) as e:
        raise type(e)(f"size {size!r}: {e}") from None


def _p_of(p):
    """p as float64, read as numpy's Generator methods read a parameter: a
    scalar must be a real number (a str, bytes, None or complex is a
    TypeError), an ndarray must cast to float64 under the 'safe' rule
    (complex, object, str or longdouble arrays are a TypeError), and any
    other sequence is converted element by element."""
    if isinstance(p, _np.ndarray):
        if not _np.can_cast(p.dtype, _np.float64, "safe"):
            raise TypeError(f"p of dtype {p.dtype} does not cast to float64 under numpy's 'safe' rule")
        return _np.asarray(p, dtype=_np.float64)
    if isinstance(p, float):
        return _np.asarray(p)
    if _np.ndim(p) == 0:
        if isinstance(p, (str, bytes, bytearray)):
            raise TypeError(f"p must be a real number, not {type(p).__name__}")
        try:
            return _np.asarray(float(p))
        except TypeError:
            raise TypeError(f"p must be a real number, not {type(p).__name__}") from None
    return _np.asarray(p, dtype=_np.float64)


def sample(generator, p, size=None, *, out=None):
    """Variates of the logarithmic distribution, as int64.

    Kemp's algorithm LK (the library's sampler, qor_ran_logarithmic) on the
    doubles of the generator's bit generator (``next_double``, exact zeros
    skipped), drawn under the bit generator's lock with the GIL released:
    one or two doubles a variate.  For a given sequence of doubles the
    variates are those of qor_ran_logarithmic, which saturates at
    2**32 - 1 where these go on in 64 bits.

    The arguments are read as ``numpy.random.Generator.logseries(p, size)``
    reads them, with numpy's exceptions:

    generator: a numpy.random.Generator or BitGenerator.
    p: a real number, or an array of them broadcast against ``size``;
    0 <= p < 1 (p = 0 gives 1); anything else, NaN included, raises
    ValueError; a str, None, a complex number, or an array that does not
    cast to float64 safely (complex, object) raises TypeError.
    size: the shape of the result, an integer or a tuple of integers (a
    float such as 2.0 raises TypeError, a negative size ValueError); None
    gives p's shape (a Python int for a scalar p).
    out: an int64 array of that shape to fill, returned.

    >>> import numpy as np
    >>> from qor import logarithmic
    >>> k = logarithmic.sample(np.random.default_rng(1), 0.9, size=5)
    >>> k.dtype, k.shape
    (dtype('int64'), (5,))
    """
    bitgen = _bit_generator_of(generator)
    p_array = _p_of(p)
    if size is None:
        shape = p_array.shape if out is None else _np.shape(out)
    else:
        shape = _shape_of(size)
    try:
        p_full = _np.broadcast_to(p_array, shape)
    except ValueError:
        raise ValueError(
            f"p of shape {p_array.shape} does not broadcast to size {shape}") from None
    p_flat = p_array.reshape(()) if p_array.size == 1 else _np.ascontiguousarray(p_full)
    if out is None:
        result = _np.empty(shape, dtype=_np.int64)
        target = result
    else:
        if not isinstance(out, _np.ndarray) or out.dtype != _np.int64:
            raise TypeError("out must be an int64 numpy array")
        if out.shape != tuple(shape):
            raise ValueError(f"out has shape {out.shape}, the variates {tuple(shape)}")
        result = out
        contiguous = out.flags.c_contiguous and out.flags.writeable
        target = out if contiguous else _np.empty(shape, dtype=_np.int64)
    with bitgen.lock:
        _qor._sample(bitgen.capsule, p_flat, target)
    if target is not result:
        result[...] = target
    if out is None and size is None and p_array.ndim == 0:
        return int(result[()])
    return result


def fit(data, counts=None, *, axis=None):
    """The maximum-likelihood fit of the logarithmic distribution.

    With axis, data is a 2-D table of abundances and every sample of it is
    fitted (axis=1 each row, axis=0 each column): see qor._table_fit.
    Without it, data of any shape are one sample, as numpy reduces over
    every axis; where a 2-D table fails as one (it holds a zero, a text
    column), the error says that fit(table, axis=1) fits each row.

    data: observations (any integer array), or with counts a frequency
    table: the values and how many times each was seen.  Integers are
    taken exactly up to 2**64 - 1, Python ints in a list too; floats only
    where they are whole and below 2**53 (a float64 from 2**53 on may be a
    rounded integer: give such values as integers).  Bad data (a value
    below 1, a negative count, a non-integer, such a float, an empty
    sample) raise ValueError naming the first bad position; for a 0 it
    says to drop the zeros or to use qor.fisher_alpha, which leaves them
    out.

    >>> from qor.logarithmic import fit
    >>> f = fit([1, 1, 1, 2, 3, 1, 7, 1, 2, 1])
    >>> f.n, f.sum, round(f.p, 6)
    (10, 20, 0.715332)
    """
    if axis is not None:
        if counts is not None:
            raise TypeError("a table fit takes no counts: each entry is a species' abundance")
        return fit_table(data, axis)
    return fit_sample(data, counts)
