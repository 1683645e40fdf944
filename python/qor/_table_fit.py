"""The fit of the logarithmic distribution to every sample of a table:
the rows (axis=1) or columns (axis=0) of a 2-D numpy array, a scipy.sparse
matrix or array, a pandas DataFrame or a dask array, as
``fit(table, axis=...)`` gives it.

Each sample is the non-zero entries of its row or column, zeros being
absent species, and each entry of the result has the bits of ``fit`` on
that sample alone: the extension computes every sample's exact sums, its
fit and its chi-square test in one call, through the same fit of the
sums as the one-sample path, with the GIL released and the samples shared
among threads."""

import numpy as _np

from . import _qor
from ._data import (_WORD, _bad_entry, _check_dtype, _check_shape, _frame_table, _is_dask, _is_dask_frame,
                    _is_frame, _is_sparse, _native, _text_column)
from ._fit import Statistics
from ._intervals import _Intervals

# The fields of Fit that the table holds, one entry per sample.
_FLOAT_FIELDS = ("mean", "p", "one_minus_p", "standard_error", "fisher_alpha",
                 "fisher_alpha_standard_error", "log_likelihood", "chi_square", "p_value")
FIELDS = ("n", "sum", "mean", "p", "one_minus_p", "standard_error", "fisher_alpha",
          "fisher_alpha_standard_error", "log_likelihood", "chi_square", "degrees_of_freedom", "p_value")


class FitTable(_Intervals):
    """The fits of the samples of a table, one entry per sample.

    Attributes (numpy arrays, one entry per sample, in the table's order):
    the fields of ``Fit``: n (species, uint64), sum (individuals: uint64,
    or Python ints in an object array where a sample's sum reaches 2**64),
    mean, p, one_minus_p, standard_error, fisher_alpha,
    fisher_alpha_standard_error, log_likelihood, chi_square,
    degrees_of_freedom (int64) and p_value; ``names``, the samples' names
    (a DataFrame's index or columns) or None.  A sample with no non-zero
    entry has n = 0, sum = 0, NaN fields and 0 degrees of freedom.

    ``interval(level)``, ``one_minus_p_interval(level)`` and
    ``fisher_alpha_interval(level)`` give arrays of lower and upper bounds;
    ``to_frame()`` a pandas DataFrame indexed by sample; ``table[i]`` is
    the i-th sample's ``Fit``.
    """

    def __init__(self, results, names=None, threads=0):
        self._results = results
        self._threads = threads
        self._levels = {}
        self.names = names
        self.n = results["count"]
        high, low = results["sum_high"], results["sum_low"]
        if high.any():
            self.sum = _np.array([int(h) * _WORD + int(l) for h, l in zip(high, low)], dtype=object)
        else:
            self.sum = low.copy()
        for name in _FLOAT_FIELDS:
            setattr(self, name, results[name])
        self.degrees_of_freedom = results["degrees_of_freedom"]

    def __len__(self):
        return len(self.n)

    def __getitem__(self, i):
        """The Fit of sample i (ValueError for a sample of none)."""
        r = self._results
        n = len(self)
        if not -n <= i < n:
            raise IndexError(f"sample {i} of a table of {n}")
        i %= n
        if r["count"][i] == 0:
            raise ValueError(f"no fit of an empty sample (sample {self._label(i)})")
        # The sample's statistics as the one-sample fit keeps them; its
        # histogram is not kept, so the test's fields come from here.
        s = Statistics()
        s.n = int(r["count"][i])
        s.total = int(r["sum_high"][i]) * _WORD + int(r["sum_low"][i])
        s.log_units = sum(int(r[f"log_units_{w}"][i]) << (64 * w) for w in range(3))
        f = s.fit()
        f.chi_square = float(self.chi_square[i])
        f.p_value = float(self.p_value[i])
        f.degrees_of_freedom = int(self.degrees_of_freedom[i])
        return f

    def _label(self, i):
        return repr(self.names[i]) if self.names is not None else str(i)

    def _of_level(self, level):
        r = self._results
        return _qor._table_interval(r["count"], r["sum_high"], r["sum_low"], level, self._threads)

    def to_frame(self, level=None):
        """A pandas DataFrame of the fields, a row per sample, indexed by
        the samples' names (or 0, 1, ...); with a level, the intervals'
        bounds too (p_low, p_high, alpha_low, alpha_high)."""
        import pandas as pd
        columns = {name: getattr(self, name) for name in FIELDS}
        if level is not None:
            columns["p_low"], columns["p_high"] = self.interval(level)
            columns["alpha_low"], columns["alpha_high"] = self.fisher_alpha_interval(level)
        index = self.names if self.names is not None else pd.RangeIndex(len(self))
        return pd.DataFrame(columns, index=index)

    def __repr__(self):
        return f"FitTable({len(self)} samples)"


def _normal_axis(axis):
    if isinstance(axis, bool) or not isinstance(axis, (int, _np.integer)) or not -2 <= axis <= 1:
        raise ValueError(f"axis must be 0 or 1 (or -2, -1) for a 2-D table, not {axis!r}")
    return int(axis) % 2


def _raw_dense(a, axis, threads):
    a = _np.asarray(a)
    _check_shape(a.shape)
    _check_dtype(a.dtype)
    return (*_qor._table_fit_dense(_native(a), axis, threads), a)


def _raw_sparse(m, axis, threads):
    import scipy.sparse as sp
    _check_shape(m.shape)
    _check_dtype(m.dtype)
    # The samples along the compressed axis: CSR for rows, CSC for columns
    # (a conversion of O(non-zeros), never a dense table), with duplicate
    # entries summed and each sample's entries in order.
    m = sp.csr_matrix(m) if axis == 1 else sp.csc_matrix(m)
    if not m.has_canonical_format:
        m = m.copy()
        m.sum_duplicates()
    start = _np.ascontiguousarray(m.indptr, dtype=_np.int64)
    index = _np.ascontiguousarray(m.indices, dtype=_np.int64)
    data = _np.ascontiguousarray(_native(m.data))
    return (*_qor._table_fit_sparse(start, index, data, threads), m)


def _raw(data, axis, threads):
    """The extension's results for an in-memory table, its first bad entry
    (sample, position) or None, and the table it scanned."""
    return _raw_sparse(data, axis, threads) if _is_sparse(data) else _raw_dense(data, axis, threads)


def _entry(table, axis, sample, position):
    """The entry at (sample, position) of a numpy array or a sparse matrix."""
    return table[(sample, position) if axis == 1 else (position, sample)]


def _results_of(data, axis, threads, names=None, entry_names=None):
    """The extension's results for an in-memory table, or ValueError naming
    the first bad sample and position."""
    results, bad, table = _raw(data, axis, threads)
    if bad is not None:
        sample, position = bad
        raise _bad_entry(_entry(table, axis, sample, position), axis, sample, position, names, entry_names)
    return results


def _joined(parts):
    """The results of the blocks of rows of a table, (results, None) each,
    as those of the whole."""
    return {k: _np.concatenate([r[k] for r, _ in parts]) for k in parts[0][0]}


def _check_columns(frame):
    """ValueError for a DataFrame with a column that is not abundances."""
    text = _text_column(frame)
    if text is not None:
        raise ValueError(text)


def _of_frame(frame, axis, threads):
    _check_columns(frame)
    names = frame.index if axis == 1 else frame.columns
    entry_names = frame.columns if axis == 1 else frame.index
    sparse = [t for t in frame.dtypes if hasattr(t, "subtype")]
    if frame.shape[1] > 0 and len(sparse) == frame.shape[1] and all(t.fill_value == 0 for t in sparse) \
            and len({t.subtype for t in sparse}) == 1:
        # Every column sparse, of one dtype, its absent entries zeros: the
        # frame's own COO form, never dense.
        table = frame.sparse.to_coo()
    else:
        # Dense columns, or sparse ones among them (made dense as the rest
        # is), or sparse ones of several dtypes or whose absent entries are
        # not zeros (NaN, say: then refused where there is one).
        table = _frame_table(frame)
    return FitTable(_results_of(table, axis, threads, names, entry_names), names=names, threads=threads)


def _block_results(block, threads):
    """The results of one block of rows of a dask array, or the bad entry
    (row within the block, column) with its value."""
    results, bad, table = _raw(block, 1, threads)
    if bad is not None:
        return None, (bad[0], bad[1], _entry(table, 1, bad[0], bad[1]))
    return results, None


def _of_dask(x, axis, threads):
    import dask
    _check_shape(x.shape)
    _check_dtype(_np.dtype(x.dtype))
    if axis == 0:
        x = x.T
    # Each task fits a block of whole rows: a table chunked across its
    # columns too is joined one block row at a time, never gathered whole.
    if x.numblocks[1] != 1:
        x = x.rechunk({1: -1})
    blocks = x.to_delayed()[:, 0]
    parts = dask.compute(*[dask.delayed(_block_results)(b, threads) for b in blocks])
    first = 0
    for (results, bad), rows in zip(parts, x.chunks[0]):
        if bad is not None:
            sample, position, value = bad
            raise _bad_entry(value, axis, first + sample, position)
        first += rows
    if not parts:
        return FitTable(_results_of(_np.zeros(x.shape, dtype=x.dtype), 1, threads), threads=threads)
    return FitTable(_joined(parts), threads=threads)


def _partition_results(part, threads):
    """The results of one partition of a dask DataFrame's rows (a pandas
    DataFrame), or its first bad entry: (its row within the partition, the
    row's name, its column, the column's title, its value)."""
    results, bad, table = _raw_dense(_frame_table(part), 1, threads)
    if bad is not None:
        return None, (bad[0], part.index[bad[0]], bad[1], part.columns[bad[1]], _entry(table, 1, bad[0], bad[1]))
    return results, None


def _of_dask_frame(frame, axis, threads):
    """A dask DataFrame: by rows, each partition read as a pandas frame is
    and fitted in its own task, the rows named by the index, in the frame's
    order; by columns, whose sums span every partition, computed whole."""
    import dask
    _check_columns(frame)
    if axis == 0:
        return _of_frame(frame.compute(), 0, threads)
    parts = dask.compute(*[dask.delayed(_partition_results)(p, threads) for p in frame.to_delayed()])
    first = 0
    for results, bad in parts:
        if bad is not None:
            row, name, column, title, value = bad
            sample = first + row
            raise _bad_entry(value, 1, sample, column, {sample: name}, {column: title})
        first += len(results["count"])
    names = frame.index.compute()
    return FitTable(_joined(parts), names=names, threads=threads)


def fit_table(data, axis, threads=0):
    """fit(data, axis=axis): the FitTable of every sample of a 2-D table.
    threads: how many threads scan the table (0: one per core, up to 16);
    the results are the same bits for any number."""
    axis = _normal_axis(axis)
    if _is_dask_frame(data):
        return _of_dask_frame(data, axis, threads)
    if _is_dask(data):
        return _of_dask(data, axis, threads)
    if _is_frame(data):
        return _of_frame(data, axis, threads)
    return FitTable(_results_of(data, axis, threads), threads=threads)
