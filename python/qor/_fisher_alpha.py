"""Fisher's alpha of species abundances: the alpha = n / L(p) of the fit of
the logarithmic distribution to a sample's non-zero abundances, for one
sample or for every sample of a table."""

import numpy as _np

from ._data import _as_whole
from ._fit import Statistics
from ._table_fit import fit_table

_TABLE_HINT = ("fisher_alpha(table, axis=1) gives the alpha of each row (sites on rows, as R's "
               "fisher_alpha(x, MARGIN = 1)), axis=0 that of each column")


def _ndim(counts):
    shape = getattr(counts, "shape", None)
    if shape is not None and not isinstance(counts, _np.generic):
        return len(shape)
    return _np.ndim(counts)


def _of_sample(counts):
    """The alpha of one sample: its zeros left out, NaN for no species."""
    c = _as_whole(counts, "count", 0)
    present = c[c != 0]
    if present.size == 0:
        return _np.nan
    return float(Statistics().update(present).fit().fisher_alpha)


def fisher_alpha(counts, axis=None):
    """Fisher's alpha of the species abundances of a sample, or of each
    sample of a table.

    alpha is the n / L(p), L(p) = -log(1 - p), of the maximum-likelihood
    fit of the logarithmic distribution to the sample's non-zero
    abundances: the root of n = alpha log(1 + S / alpha) for n species and
    S individuals.  The function is R's ``fisher_alpha`` of this library,
    and takes the place of ``skbio.diversity.alpha.fisher_alpha``: zeros
    (absent species) are left out, a sample of no species gives NaN and one
    of singletons only (p = 0) gives inf.

    counts: a 1-D sample of abundances (a list, an array, a pandas Series),
    whose alpha is returned as a float; or a 2-D table (numpy, scipy.sparse,
    pandas DataFrame or dask array) with ``axis``: axis=1 the alpha of each
    row, axis=0 of each column, as ``fit(table, axis=...)`` fits them, as a
    numpy array (a pandas Series indexed by the samples' names for a
    DataFrame).  A 2-D table without axis raises ValueError: nothing says
    whether its sites are rows or columns.  A scalar raises ValueError, as
    scikit-bio's does.  The abundances are counts, taken exactly to
    2**64 - 1: a negative, non-whole or NaN entry raises ValueError naming
    its position.

    >>> import qor
    >>> qor.fisher_alpha([4, 3, 0, 2, 1]) == qor.logarithmic.fit([4, 3, 2, 1]).fisher_alpha
    True
    >>> qor.fisher_alpha([0, 0]), qor.fisher_alpha([1, 0, 1])
    (nan, inf)
    >>> qor.fisher_alpha([[1, 2, 0], [5, 0, 5]], axis=1)
    array([2.62230234, 0.75176692])
    """
    ndim = _ndim(counts)
    if ndim == 0:
        raise ValueError(
            f"fisher_alpha takes the abundances of a sample (a 1-D array) or a 2-D table, not the "
            f"scalar {counts!r}: fisher_alpha([{counts!r}]) is the alpha of one species")
    if ndim == 1:
        if axis is not None:
            if isinstance(axis, bool) or not isinstance(axis, (int, _np.integer)):
                raise TypeError(f"axis must be an integer, not {type(axis).__name__}")
            if axis not in (0, -1):
                raise _np.AxisError(int(axis), 1)
        return _of_sample(counts)
    if ndim != 2:
        raise ValueError(f"fisher_alpha takes a 1-D sample or a 2-D table, not {ndim} dimensions")
    if axis is None:
        raise ValueError(f"a 2-D table needs an axis: {_TABLE_HINT}")
    table = fit_table(counts, axis)
    if table.names is not None:
        import pandas as pd
        return pd.Series(table.fisher_alpha, index=table.names, name="fisher_alpha")
    return table.fisher_alpha
