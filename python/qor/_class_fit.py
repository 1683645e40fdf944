"""The fit of the logarithmic distribution to species counted in classes
of abundance, and Preston's octaves, the classes ecologists count species
in: both from the library's C++ (qor/logarithmic_class_fit.hpp,
qor/preston_octaves.hpp)."""

import numpy as _np

from . import _qor
from ._data import _WORD, _as_whole
from ._intervals import _Intervals

# The end of an open class, as the library marks it.
_OPEN = _WORD - 1


class PrestonOctaves:
    """Species per octave of abundance, as Preston drew them and as R's
    vegan (``as.preston``) counts them: octave 0 holds abundance 1, octave
    j >= 1 the abundances in (2**(j-1), 2**j].  With ties split
    (``tiesplit``) a species whose abundance is a power of two, 2**j,
    counts half in octave j and half in octave j + 1.

    Attributes: ``counts`` (float64, species in octaves 0, 1, ... up to the
    last that holds any), ``edges`` (uint64, one more: the first abundance
    each octave holds whole, 2**(j-1) + 1, and the end of the last) and
    ``tiesplit``.  ``qor.logarithmic.fit_classes(octaves)`` fits them."""

    __slots__ = ("counts", "edges", "tiesplit")

    def __init__(self, counts, edges, tiesplit):
        self.counts = counts
        self.edges = edges
        self.tiesplit = tiesplit

    def __len__(self):
        return len(self.counts)

    def __repr__(self):
        counts = ", ".join(f"{j}: {c:g}" for j, c in enumerate(self.counts) if c > 0)
        return f"PrestonOctaves({{{counts}}}, tiesplit={self.tiesplit})"


def _flag(value, name):
    if not isinstance(value, (bool, _np.bool_)):
        raise TypeError(f"{name} must be True or False, not {value!r}")
    return bool(value)


def _one_dimensional(data, what):
    try:
        a = _np.asarray(data)
    except OverflowError:  # Python ints from 2**64 on
        a = _np.asarray(data, dtype=object)
    if a.ndim != 1:
        raise ValueError(f"{what} must be one-dimensional, not of shape {a.shape}")
    return a


def preston_octaves(abundances, tiesplit=True):
    """The species of a sample per Preston octave, as vegan's as.preston.

    abundances: each species' abundance, whole numbers >= 0 (a list, a
    numpy array of any integer dtype or of whole floats, a pandas Series);
    zeros, absent species, are skipped.  A negative or fractional
    abundance raises ValueError naming its position.
    tiesplit: split the species on a boundary 2**j half and half between
    octaves j and j + 1 (True, as vegan's default) or count it whole in
    octave j (False).

    >>> import qor
    >>> o = qor.preston_octaves([1, 1, 2, 3, 4, 8, 9, 100, 0])
    >>> o.counts.tolist()
    [1.0, 1.5, 2.0, 1.0, 1.5, 0.0, 0.0, 1.0]
    >>> o.edges.tolist()
    [1, 2, 3, 5, 9, 17, 33, 65, 129]
    """
    tiesplit = _flag(tiesplit, "tiesplit")
    _one_dimensional(abundances, "abundances")
    counts, edges = _qor._preston_octaves(_as_whole(abundances, "abundance", 0), tiesplit)
    return PrestonOctaves(counts, edges, tiesplit)


def _edges_of(edges):
    """The edges as uint64, an infinite last one as the open end; ValueError
    naming an edge that is not a whole number >= 1, an infinite one before
    the last, or edges that do not increase."""
    a = _one_dimensional(edges, "edges")
    if a.size < 2:
        raise ValueError(f"classes need at least two edges (one class), not {a.size}")
    if a.dtype.kind not in "iufbO":
        raise TypeError(f"edges must be numbers, not an array of dtype {a.dtype.str!r}")
    last = a[-1]
    open_end = isinstance(last, (float, _np.floating)) and last == _np.inf
    for j, x in enumerate(a[:-1]):
        if isinstance(x, (float, _np.floating)) and _np.isinf(x):
            raise ValueError(f"edge at position {j} is {x.item()!r}: only the last edge may be infinite "
                             "(an open last class)")
    finite = a[:-1] if open_end else a
    if a.dtype.kind == "f" and not isinstance(edges, _np.ndarray):
        # Python ints beside the infinity, which numpy rounded to floats:
        # the originals, read exactly.
        finite = list(_np.asarray(edges, dtype=object)[:finite.size])
    finite = _as_whole(finite, "edge", 1)
    if open_end:
        finite = _np.append(finite, _np.uint64(_OPEN))
    rising = finite[1:] > finite[:-1]
    if not rising.all():
        j = int(_np.argmax(~rising)) + 1
        raise ValueError(f"edges must increase: edge at position {j} is {a[j].item()!r}, "
                         f"after {a[j - 1].item()!r}")
    return finite


def _counts_of(counts, classes):
    a = _one_dimensional(counts, "counts")
    if a.dtype.kind not in "iuf" and not (a.dtype == object and a.size and all(
            isinstance(x, (int, float, _np.integer, _np.floating)) and not isinstance(x, (bool, _np.bool_))
            for x in a)):
        raise TypeError(f"counts must be numbers of species, not an array of dtype {a.dtype.str!r}")
    if a.size != classes:
        raise ValueError(f"{a.size} counts for {classes} classes ({classes + 1} edges): "
                         "give one count per class")
    c = _np.ascontiguousarray(a, dtype=_np.float64)
    bad = ~(_np.isfinite(c) & (c >= 0))
    if bad.any():
        j = int(_np.argmax(bad))
        raise ValueError(f"count at position {j} is {a[j].item()!r}, not a number of species >= 0")
    if not c.sum() > 0:
        raise ValueError("no fit without species: every count is 0")
    return c


class ClassFit(_Intervals):
    """The maximum-likelihood fit of p to species counted in classes of
    abundance (the multinomial likelihood of the classes).

    Attributes as ``qor.logarithmic.Fit``'s: n (the species, the sum of
    the counts, fractional where they are), p, one_minus_p (exact where p
    rounds to 1), standard_error (of p, from the expected information of
    the classes), log_likelihood (sum of count times log P_j), fisher_alpha
    = n / L(p) and fisher_alpha_standard_error; Pearson's chi_square
    comparing the counts with the expected species over the classes, and
    what they leave out, merged until each group expects 5, with
    degrees_of_freedom (the groups less 2) and p_value, both NaN where
    fewer than 3 groups leave no degree of freedom (as ``Fit`` says "no
    test", not a perfect fit); chi_square_groups; ``expected``, the
    species expected in each class (float64), and ``expected_elsewhere``,
    those expected where the classes do not reach (below the first edge,
    beyond a closed last class); and the classes fitted: ``edges``
    (uint64, the open end as 2**64 - 1), ``counts`` (float64) and
    ``tiesplit``.

    p = 0 (alpha infinite, standard errors 0 and infinite) where every
    species is in a class of abundance 1 and the likelihood falls from
    p = 0.  ``interval(level)``, ``one_minus_p_interval(level)`` and
    ``fisher_alpha_interval(level)`` give the likelihood-ratio intervals,
    levels in [0, 1]: level 0 the estimate, level 1 p in [0, 1].
    """

    def __init__(self, edges, counts, tiesplit):
        self.edges = edges
        self.counts = counts
        self.tiesplit = tiesplit
        self._share = 0.5 if tiesplit else 0.0
        r = self._of_level(0.95)
        if r is None:
            raise ValueError("no fit: the likelihood rises all the way to p = 1 (all species in the open "
                             "last class, or a mean beyond about 2**48)")
        for name in ("n", "p", "one_minus_p", "standard_error", "log_likelihood", "fisher_alpha",
                     "fisher_alpha_standard_error", "chi_square_groups", "expected", "expected_elsewhere"):
            setattr(self, name, r[name])
        self._set_test(r)
        self._levels = {0.95: r}

    def _of_level(self, level):
        return _qor._class_fit(self.edges, self.counts, self._share, float(level))

    def __repr__(self):
        return (f"ClassFit(n={self.n!r}, classes={len(self.counts)}, p={self.p!r}, "
                f"standard_error={self.standard_error!r}, fisher_alpha={self.fisher_alpha!r})")


def fit_classes(edges, counts=None, *, tiesplit=None):
    """The maximum-likelihood fit of the logarithmic distribution to species
    counted in classes of abundance, or to Preston's octaves.

    edges: the classes' first abundances and the end of the last, whole
    numbers >= 1, increasing (a list, a numpy array of any integer or float
    dtype, a pandas Series): class j holds the abundances edges[j] ..
    edges[j+1] - 1; a last edge np.inf (or 2**64 - 1) makes the last class
    open, to infinity.  Abundances below the first edge or beyond a closed
    last class are a class of their own with no species.
    counts: the species in each class, one fewer than the edges, >= 0,
    fractional allowed.
    tiesplit: the last abundance of each class counts half in the next, as
    in Preston's octaves with ties split (False: whole in its class).
    fit_classes(octaves) fits a qor.preston_octaves(...) with its own
    tiesplit.

    Inputs that are not classes raise ValueError saying why (edges not
    increasing, below 1 or not whole, an infinite edge before the last, a
    negative, NaN or infinite count, lengths that do not match, no
    species), as do classes without a fit: a single class [1, inf), which
    every p fits alike, or a likelihood that rises to p = 1.  Counts that
    are not numbers, or a tiesplit that is not a bool, raise TypeError.

    >>> import numpy as np
    >>> from qor.logarithmic import fit_classes
    >>> f = fit_classes([1, 2, 3, 5, 9, np.inf], [20, 9.5, 11, 6, 14])
    >>> round(f.p, 6), round(f.fisher_alpha, 4), f.expected.shape
    (0.95123, 20.0289, (5,))
    """
    if isinstance(edges, PrestonOctaves):
        if counts is not None:
            raise TypeError("fit_classes(octaves) takes no counts: the octaves hold them")
        if tiesplit is not None:
            raise TypeError("fit_classes(octaves) takes no tiesplit: the octaves carry their own "
                            "(qor.preston_octaves(abundances, tiesplit=False) for octaves without)")
        e, c, t = edges.edges, edges.counts, edges.tiesplit
        if not c.sum() > 0:
            raise ValueError("no fit without species: the octaves hold none")
        return ClassFit(_np.ascontiguousarray(e), _np.ascontiguousarray(c, dtype=_np.float64), t)
    if counts is None:
        raise TypeError("fit_classes(edges, counts) needs the species counted in each class "
                        "(or fit_classes(qor.preston_octaves(abundances)))")
    tiesplit = _flag(False if tiesplit is None else tiesplit, "tiesplit")
    e = _edges_of(edges)
    c = _counts_of(counts, e.size - 1)
    if e.size == 2 and e[0] == 1 and e[1] == _OPEN:
        raise ValueError("no fit of a single class [1, inf): every p fits it alike")
    return ClassFit(e, c, tiesplit)
