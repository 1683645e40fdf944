"""fit(table, axis=...): every sample of a table to the bits of fit on that
sample alone (vegan's BCI plots and species, random tables in every
layout, sparse format and integer dtype), empty samples as NaN, sums past
2**64 kept exact, bad data named by sample and position, the same bits for
any thread count, pandas (dense and sparse frames), Dask block by block
(threads and a LocalCluster of two processes), and agreement with
scikit-bio's fisher_alpha where it has a number."""

import os

import numpy as np
import pytest

from qor import logarithmic as lg
from qor._table_fit import fit_table

sp = pytest.importorskip("scipy.sparse")

BCI = os.path.join(os.path.dirname(__file__), "data", "bci.csv")

FLOATS = ("mean", "p", "one_minus_p", "standard_error", "fisher_alpha", "fisher_alpha_standard_error",
          "log_likelihood", "chi_square", "p_value")
LEVELS = (0.0, 0.5, 0.95, 1.0)


def bits(x):
    return np.asarray(x, dtype=np.float64).view(np.uint64)


def samples_of(a, axis):
    """The non-zero entries of each row (axis 1) or column (axis 0)."""
    a = np.asarray(a)
    lines = a if axis == 1 else a.T
    return [line[line != 0] for line in lines]


def expected(samples):
    """fit() on each sample alone, as the table's arrays; NaN fields for a
    sample of none."""
    fits = [lg.fit(s) if s.size else None for s in samples]
    out = {"n": np.array([f.n if f else 0 for f in fits], dtype=np.uint64),
           "sum": [f.sum if f else 0 for f in fits],
           "degrees_of_freedom": np.array([f.degrees_of_freedom if f else 0 for f in fits])}
    for name in FLOATS:
        out[name] = np.array([getattr(f, name) if f else np.nan for f in fits])
    for level in LEVELS:
        for what in ("interval", "one_minus_p_interval", "fisher_alpha_interval"):
            bounds = [getattr(f, what)(level) if f else (np.nan, np.nan) for f in fits]
            out[what, level] = (np.array([b[0] for b in bounds]), np.array([b[1] for b in bounds]))
    return out


def assert_same(table, want):
    assert len(table) == len(want["n"])
    assert np.array_equal(table.n, want["n"])
    assert [int(s) for s in table.sum] == want["sum"]
    assert np.array_equal(table.degrees_of_freedom, want["degrees_of_freedom"])
    for name in FLOATS:
        assert np.array_equal(bits(getattr(table, name)), bits(want[name])), name
    for level in LEVELS:
        for what in ("interval", "one_minus_p_interval", "fisher_alpha_interval"):
            got = getattr(table, what)(level)
            for g, w in zip(got, want[what, level]):
                assert np.array_equal(bits(g), bits(w)), (what, level)


def bci():
    with open(BCI) as f:
        header = f.readline().strip().split(",")[1:]
        rows = [line.strip().split(",") for line in f]
    names = [r[0].strip('"') for r in rows]
    return np.array([[int(x) for x in r[1:]] for r in rows], dtype=np.int64), names, \
        [h.strip('"') for h in header]


def random_table(rows, columns, seed, density=0.1, high=60):
    """A table of abundances 1..high at `density`, with an empty row and
    an empty column, rows of one and two species (no chi-square test)."""
    rng = np.random.default_rng(seed)
    a = (rng.random((rows, columns)) < density) * rng.integers(1, high, size=(rows, columns))
    a[1] = 0
    a[:, 2] = 0
    a[3] = 0
    a[3, 5] = 7
    a[4] = 0
    a[4, [0, columns - 1]] = [1, 1]
    return a


# --- the bits of the one-sample fit -------------------------------------

@pytest.mark.parametrize("axis", [1, 0])
def test_bci_plots_and_species_have_the_bits_of_fit_on_each_alone(axis):
    a, _, _ = bci()
    assert a.shape == (50, 225)
    table = lg.fit(a, axis=axis)
    assert_same(table, expected(samples_of(a, axis)))
    if axis == 1:
        # Fisher's alpha of the plots, as vegan's fisher.alpha gives them
        # (about 35 for plot 1: 93 species, 448 trees).
        assert table.n[0] == 93 and table.sum[0] == 448
        assert 30 < table.fisher_alpha[0] < 40


FORMATS = {
    "dense C": lambda a: np.ascontiguousarray(a),
    "dense Fortran": lambda a: np.asfortranarray(a),
    "csr_matrix": sp.csr_matrix, "csc_matrix": sp.csc_matrix, "coo_matrix": sp.coo_matrix,
    "csr_array": sp.csr_array, "csc_array": sp.csc_array, "coo_array": sp.coo_array,
}
DTYPES = [np.int8, np.uint8, np.int16, np.uint16, np.int32, np.uint32, np.int64, np.uint64,
          np.longlong, np.ulonglong, np.float32, np.float64]


@pytest.mark.parametrize("axis", [1, 0])
def test_random_tables_in_every_format_and_dtype_have_the_bits_of_fit(axis):
    a = random_table(23, 37, seed=axis, high=120)
    want = expected(samples_of(a, axis))
    for name, make in FORMATS.items():
        for dtype in DTYPES:
            t = make(a.astype(dtype))
            assert_same(lg.fit(t, axis=axis), want)
    # Negative axes as numpy counts them.
    assert_same(lg.fit(a, axis=axis - 2), want)


def whole_range(dtype):
    """Entries of a table of this dtype across its whole range: 0, 1, 2,
    its largest whole numbers (below 2**d for a float of d significant
    bits), and those either side of 2**31 and 2**63 that it holds; and its
    bad entries: the most negative, -1, and for floats 2**d, its largest
    value, infinity and NaN."""
    if np.dtype(dtype).kind in "iu":
        info = np.iinfo(dtype)
        top = int(info.max)
        bad = [int(info.min), -1] if info.min < 0 else []
    else:
        top = 2 ** (np.finfo(dtype).nmant + 1) - 1
        bad = [-1.0, float(top + 1), float(np.finfo(dtype).max), np.inf, np.nan]
    good = {1, 2, 3, top, top - 1, top // 2, top // 2 + 1}
    for edge in (2 ** 31, 2 ** 63):
        good |= {k for k in (edge - 1, edge, edge + 1) if k <= top}
    return sorted(good), bad


INTEGER_AND_FLOAT_DTYPES = ["i1", "u1", "i2", "u2", "i4", "u4", "i8", "u8", "f2", "f4", "f8"]


@pytest.mark.parametrize("code", INTEGER_AND_FLOAT_DTYPES)
@pytest.mark.parametrize("order", ["<", ">"])
def test_every_dtype_over_its_whole_range_in_both_byte_orders(code, order):
    """Each entry reads as the whole number it holds, in every layout the
    table fit takes: dense (either memory order), sparse, pandas (dense
    and sparse columns) and Dask.  A uint32 above 2**31 read through the
    int32 loop was a negative count; a big-endian table read as it lies in
    memory fitted garbage (sums of 2**56 for a 1)."""
    pd = pytest.importorskip("pandas")
    da = pytest.importorskip("dask.array")
    dtype = np.dtype(order + code)
    good, bad = whole_range(dtype)
    # Rows: the values, the values reversed among zeros, and 1 with the largest.
    width = 2 * len(good)
    rows = [good + [0] * len(good), [x for k in reversed(good) for x in (0, k)], [1, good[-1]] + [0] * (width - 2)]
    exact = [np.array([k for k in r if k], dtype=np.uint64) for r in rows]
    table = np.array(rows, dtype=object).astype(dtype)
    assert table.dtype == dtype and all(int(x) == k for x, k in zip(table[1], rows[1]))
    want = expected(exact)
    layouts = [table, np.asfortranarray(table), da.from_array(table, chunks=(2, width))]
    if code != "f2":  # scipy keeps no float16 (it makes them float32)
        m = sp.csr_matrix(table)
        m.data = m.data.astype(dtype)  # in the byte order given, which scipy would swap
        layouts += [m, sp.csc_matrix(table)]
    frame = pd.DataFrame(table)
    layouts += [frame, frame.astype(pd.SparseDtype(dtype.newbyteorder("="), 0))]
    for t in layouts:
        assert_same(lg.fit(t, axis=1), want)
    assert_same(lg.fit(table.T, axis=0), want)
    # The bad entries, by position, with their value.
    for x in bad:
        t = table.copy()
        t[2, 3] = x
        shown = r"-?\d+|nan|inf|[-\d.e+]+"
        for layout in (t, sp.csr_matrix(t)) if code != "f2" else (t,):
            with pytest.raises(ValueError, match=rf"sample 2 \(row\) at column 3 is ({shown}), "):
                lg.fit(layout, axis=1)


def test_booleans_are_refused_as_presence_or_absence():
    pd = pytest.importorskip("pandas")
    a = np.array([[True, False], [True, True]])
    for t in (a, sp.csr_matrix(a), pd.DataFrame(a), pd.DataFrame({"x": [1, 2], "present": [True, False]})):
        with pytest.raises(ValueError, match="presence or absence"):
            lg.fit(t, axis=1)


def test_frames_of_columns_of_several_dtypes_read_every_entry_exactly():
    """numpy's common dtype of int64 and uint64 is float64, which rounds
    past 2**53: such a frame is read as uint64 (a negative entry still
    named), floats beside integers as float64 where that is exact."""
    pd = pytest.importorskip("pandas")
    big = 2 ** 63 + 1
    frame = pd.DataFrame({"a": np.array([5, 0, 7], dtype=np.int64), "b": np.array([big, 3, 0], dtype=np.uint64),
                          "c": np.array([1, 2, 3], dtype=np.int8)})
    want = expected([np.array([5, big, 1], dtype=np.uint64), np.array([3, 2], dtype=np.uint64),
                     np.array([7, 3], dtype=np.uint64)])
    assert_same(lg.fit(frame, axis=1), want)
    frame.iloc[2, 0] = -4
    with pytest.raises(ValueError, match=r"sample 2 \(row 2\) at column 0 \('a'\) is -4, a negative count"):
        lg.fit(frame, axis=1)
    mixed = pd.DataFrame({"a": np.array([5, 0], dtype=np.uint64), "b": np.array([2.0, 3.0], dtype=np.float32)})
    assert_same(lg.fit(mixed, axis=1), expected([np.array([5, 2], dtype=np.uint64), np.array([3], dtype=np.uint64)]))
    mixed["a"] = np.array([2 ** 53 + 1, 1], dtype=np.uint64)
    with pytest.raises(ValueError, match=r"column 'a' holds integers from 2\*\*53 on"):
        lg.fit(mixed, axis=1)


def test_strided_and_reversed_views_read_as_their_values():
    a = random_table(40, 30, seed=5)
    big = np.zeros((80, 90), dtype=np.int32)
    big[::2, ::3] = a
    for view, plain in [(big[::2, ::3], a), (a[::-1], a[::-1].copy()), (a[:, ::-1], a[:, ::-1].copy()),
                        (a.T, a.T.copy())]:
        for axis in (0, 1):
            assert_same(lg.fit(view, axis=axis), expected(samples_of(plain, axis)))


def test_sparse_duplicates_and_explicit_zeros_read_as_the_matrix_they_sum_to():
    # COO duplicates summed, explicit zeros absent: the sample of row 0 is
    # {3, 5}, of row 1 {4}.
    rows = np.array([0, 0, 0, 1, 1, 0])
    cols = np.array([1, 1, 2, 0, 3, 4])
    vals = np.array([1, 2, 5, 4, 0, 0])
    m = sp.coo_matrix((vals, (rows, cols)), shape=(2, 5))
    assert_same(lg.fit(m, axis=1), expected([np.array([3, 5]), np.array([4])]))
    assert_same(lg.fit(m, axis=0), expected(samples_of(m.toarray(), 0)))
    # A CSR matrix in non-canonical form (unsorted, duplicated indices).
    m = sp.csr_matrix((np.array([5, 1, 2, 4, 0]), np.array([2, 1, 1, 0, 3]), np.array([0, 3, 5])),
                      shape=(2, 5))
    assert not m.has_canonical_format
    assert_same(lg.fit(m, axis=1), expected([np.array([3, 5]), np.array([4])]))
    assert_same(lg.fit(m, axis=0), expected(samples_of(m.toarray(), 0)))


def test_sums_past_2_64_are_exact_python_ints():
    big = np.uint64(2 ** 64 - 1)
    a = np.array([[big, big, 3, 0], [0, 1, 2, 0], [big, 0, 0, 0]], dtype=np.uint64)
    table = lg.fit(a, axis=1)
    assert table.sum.dtype == object
    assert list(table.sum) == [2 * (2 ** 64 - 1) + 3, 3, 2 ** 64 - 1]
    assert_same(table, expected(samples_of(a, 1)))
    # Within 2**64 the sums stay a uint64 array.
    assert lg.fit(a[1:2], axis=1).sum.dtype == np.uint64


# --- samples of none ----------------------------------------------------

def test_a_sample_of_none_gives_nan_fields_not_an_error():
    a = np.zeros((3, 4), dtype=np.int16)
    a[1, 2] = 5
    for t in (a, sp.csr_matrix(a)):
        table = lg.fit(t, axis=1)
        assert list(table.n) == [0, 1, 0] and list(table.sum) == [0, 5, 0]
        for name in FLOATS:
            assert np.isnan(getattr(table, name)[[0, 2]]).all()
        assert list(table.degrees_of_freedom) == [0, 0, 0]
        low, high = table.fisher_alpha_interval(0.95)
        assert np.isnan(low[[0, 2]]).all() and np.isnan(high[[0, 2]]).all()
        assert table[1].p == lg.fit([5]).p
        with pytest.raises(ValueError, match="empty sample"):
            table[0]
    # No sample at all, and samples with no entries.
    assert len(lg.fit(np.zeros((0, 5), dtype=np.int64), axis=1)) == 0
    assert np.isnan(lg.fit(np.zeros((2, 0), dtype=np.int64), axis=1).p).all()


# --- bad data ------------------------------------------------------------

def bad_table(dtype=np.int64):
    a = random_table(12, 9, seed=3).astype(dtype)
    return a


@pytest.mark.parametrize("case", [
    # (what, where, value, axis, message)
    ("negative", (7, 4), -3, 1, r"sample 7 \(row\) at column 4 is -3, a negative count"),
    ("negative", (7, 4), -3, 0, r"sample 4 \(column\) at row 7 is -3, a negative count"),
    ("fraction", (2, 8), 2.5, 1, r"sample 2 \(row\) at column 8 is 2.5, not a whole number"),
    ("nan", (0, 0), np.nan, 0, r"sample 0 \(column\) at row 0 is nan, not a whole number"),
    ("negative float", (6, 0), -2.0, 1, r"sample 6 \(row\) at column 0 is -2.0, a negative count"),
    ("infinity", (6, 0), np.inf, 1, r"sample 6 \(row\) at column 0 is inf, not a whole number"),
    ("float at 2**53", (5, 1), 2.0 ** 53, 1, r"sample 5 \(row\) at column 1 is 9007199254740992.0, a float at"),
])
def test_bad_data_names_the_sample_and_the_position(case):
    _, (i, j), value, axis, message = case
    dtype = np.int64 if isinstance(value, int) else np.float64
    a = bad_table(dtype)
    a[i, j] = value
    for t in (a, sp.csr_matrix(a), sp.csc_matrix(a), sp.coo_matrix(a)):
        with pytest.raises(ValueError, match=message):
            lg.fit(t, axis=axis)


def test_the_lowest_bad_sample_and_its_first_position_are_named_whatever_the_threads():
    a = random_table(400, 50, seed=8)
    a[300, 40] = -1
    a[123, 45] = -2
    a[123, 17] = -5
    a[350, 3] = -4
    for threads in (1, 3, 16):
        for t in (a, sp.csr_matrix(a)):
            with pytest.raises(ValueError, match=r"sample 123 \(row\) at column 17 is -5"):
                fit_table(t, 1, threads=threads)
        # Columns read along (Fortran order) and across (C order: row 123
        # is met before row 350 there, yet column 3 is the lower sample).
        for t in (np.asfortranarray(a), a, sp.csc_matrix(a)):
            with pytest.raises(ValueError, match=r"sample 3 \(column\) at row 350 is -4"):
                fit_table(t, 0, threads=threads)


def test_whole_floats_read_as_their_integers():
    a = random_table(10, 20, seed=4)
    want = expected(samples_of(a, 1))
    assert_same(lg.fit(a.astype(np.float64), axis=1), want)
    assert_same(lg.fit(sp.csr_matrix(a.astype(np.float32)), axis=1), want)


@pytest.mark.parametrize("data, axis, error, message", [
    (np.ones((2, 2), dtype=bool), 1, ValueError, "integers"),
    (np.ones((2, 2), dtype=np.longdouble), 1, ValueError, "integers"),
    (np.ones((2, 2), dtype=np.complex128), 1, ValueError, "integers"),
    (np.ones((2, 2), dtype=object), 1, ValueError, "integers"),
    (np.ones(3, dtype=np.int64), 1, ValueError, "2-D"),
    (np.ones((2, 2, 2), dtype=np.int64), 1, ValueError, "2-D"),
    (np.ones((2, 2), dtype=np.int64), 2, ValueError, "axis"),
    (np.ones((2, 2), dtype=np.int64), True, ValueError, "axis"),
])
def test_tables_the_fit_does_not_read_are_refused(data, axis, error, message):
    with pytest.raises(error, match=message):
        lg.fit(data, axis=axis)


def test_a_table_fit_takes_no_counts():
    with pytest.raises(TypeError, match="no counts"):
        lg.fit(np.ones((2, 2), dtype=np.int64), np.ones((2, 2), dtype=np.int64), axis=1)


# --- threads ---------------------------------------------------------------

def test_the_same_bits_for_any_thread_count():
    a = random_table(333, 71, seed=9, density=0.3, high=10 ** 6)
    want = fit_table(a, 1, threads=1)
    for threads in (2, 5, 16, 64):
        for t in (a, np.asfortranarray(a), sp.csr_matrix(a)):
            got = fit_table(t, 1, threads=threads)
            for name in ("n", "degrees_of_freedom") + FLOATS:
                assert np.array_equal(bits(getattr(got, name)) if name in FLOATS else getattr(got, name),
                                      bits(getattr(want, name)) if name in FLOATS else getattr(want, name))
            for g, w in zip(got.fisher_alpha_interval(0.9), want.fisher_alpha_interval(0.9)):
                assert np.array_equal(bits(g), bits(w))
    assert_same(want, expected(samples_of(a, 1)))


def test_table_entries_are_fits():
    a = random_table(6, 30, seed=12)
    table = lg.fit(a, axis=1)
    f, g = table[0], lg.fit(a[0][a[0] != 0])
    assert (f.n, f.sum, f.degrees_of_freedom) == (g.n, g.sum, g.degrees_of_freedom)
    assert np.array_equal(bits([f.p, f.fisher_alpha, f.chi_square, f.p_value, *f.interval(0.9)]),
                          bits([g.p, g.fisher_alpha, g.chi_square, g.p_value, *g.interval(0.9)]))
    assert table[-1].p == table.p[-1]
    with pytest.raises(IndexError):
        table[6]


def test_table_entries_are_indexed_as_a_python_sequence():
    """table[i] for i in [-n, n) is the sample that a list of the samples
    gives at i, -n the first; IndexError outside, as the list says."""
    a = random_table(5, 30, seed=13)
    a[1] = 0
    a[1, 4] = 9  # a sample of one: no chi-square test
    table = lg.fit(a, axis=1)
    samples = samples_of(a, 1)
    n = len(table)
    for i in range(-n, n):
        f, g = table[i], lg.fit(samples[i])
        assert (f.n, f.sum, f.p, f.fisher_alpha, f.log_likelihood) == (g.n, g.sum, g.p, g.fisher_alpha,
                                                                       g.log_likelihood), i
        assert table[np.int64(i)].p == f.p
    for i in (-n - 1, n, 10 ** 20, -10 ** 20):
        with pytest.raises(IndexError):
            samples[i]
        with pytest.raises(IndexError):
            table[i]
    with pytest.raises(ValueError, match=r"\[0, 1\]"):
        table.interval(1.5)


# --- pandas --------------------------------------------------------------

def test_a_dataframe_names_the_samples():
    pd = pytest.importorskip("pandas")
    a, names, species = bci()
    frame = pd.DataFrame(a, index=[f"plot {n}" for n in names], columns=species)
    rows = lg.fit(frame, axis=1)
    assert list(rows.names) == list(frame.index)
    assert_same(rows, expected(samples_of(a, 1)))
    out = rows.to_frame(level=0.95)
    assert list(out.index) == list(frame.index)
    assert list(out.columns[:12]) == ["n", "sum", "mean", "p", "one_minus_p", "standard_error", "fisher_alpha",
                                      "fisher_alpha_standard_error", "log_likelihood", "chi_square",
                                      "degrees_of_freedom", "p_value"]
    assert np.array_equal(bits(out["alpha_high"]), bits(rows.fisher_alpha_interval(0.95)[1]))
    assert out.loc["plot 1", "n"] == 93
    columns = lg.fit(frame, axis=0)
    assert list(columns.names) == species
    assert_same(columns, expected(samples_of(a, 0)))
    # Sparse columns: the frame's COO form, the same bits.
    sparse = frame.astype(pd.SparseDtype(np.int64, 0))
    assert_same(lg.fit(sparse, axis=1), expected(samples_of(a, 1)))
    # One sparse column among dense ones (no COO form of the frame), and
    # sparse columns whose absent entries are NaN (pandas' default for
    # floats), holding no NaN.
    some = frame.copy()
    some[species[3]] = some[species[3]].astype(pd.SparseDtype(np.int64, 0))
    assert_same(lg.fit(some, axis=1), expected(samples_of(a, 1)))
    assert_same(lg.fit(some, axis=0), expected(samples_of(a, 0)))
    nan_fill = frame.astype(pd.SparseDtype(np.float64, np.nan))
    assert_same(lg.fit(nan_fill, axis=1), expected(samples_of(a, 1)))
    # Bad data by name.
    frame.iloc[4, 10] = -1
    with pytest.raises(ValueError, match=rf"sample 'plot 5' \(row 4\) at column 10 \('{species[10]}'\) is -1"):
        lg.fit(frame, axis=1)


@pytest.mark.parametrize("writer", ["to_csv", "write.csv"])
def test_the_row_names_a_csv_file_holds_under_an_empty_cell_are_never_fitted(writer, tmp_path):
    """pandas' to_csv and R's write.csv write the row names under an empty
    first header cell; read back without index_col, pandas names that
    column 'Unnamed: 0'. It holds no abundances: refused with what to do,
    and read with index_col=0 it is the index."""
    pd = pytest.importorskip("pandas")
    a, names, species = bci()
    frame = pd.DataFrame(a[:6], index=[str(i + 1) for i in range(6)], columns=species)
    path = tmp_path / "bci.csv"
    if writer == "to_csv":
        frame.to_csv(path)
    else:  # R's quoting: every name in quotes, the numbers bare
        with open(path, "w") as f:
            f.write(",".join(['""'] + [f'"{s}"' for s in species]) + "\n")
            for name, row in zip(frame.index, a[:6]):
                f.write(",".join([f'"{name}"'] + [str(x) for x in row]) + "\n")
    import qor
    read_back = pd.read_csv(path)
    assert read_back.columns[0] == "Unnamed: 0"
    for fit in (lambda t: lg.fit(t, axis=1), lambda t: qor.fisher_alpha(t, axis=1), lambda t: lg.fit(t, axis=0)):
        with pytest.raises(ValueError, match=r"column 'Unnamed: 0' of the DataFrame had no title.*index_col=0"):
            fit(read_back)
    rows = lg.fit(pd.read_csv(path, index_col=0), axis=1)
    assert_same(rows, expected(samples_of(a[:6], 1)))
    assert rows.n[0] == 93 and int(rows.sum[0]) == 448


@pytest.mark.parametrize("dtype", ["Int8", "Int16", "Int32", "Int64", "UInt8", "UInt16", "UInt32", "UInt64",
                                   "Float32", "Float64"])
def test_pandas_nullable_columns_are_read_as_their_numbers(dtype):
    """Nullable columns (values beside a mask) as numpy columns of their
    dtype, to their largest value; a missing value (<NA>) named as a NaN
    is, by its row and column."""
    pd = pytest.importorskip("pandas")
    numpy_dtype = np.dtype(dtype.lower())
    top = np.iinfo(numpy_dtype).max if numpy_dtype.kind in "iu" else 2 ** np.finfo(numpy_dtype).nmant
    values = np.array([[top, 3, 1], [2, 5, 0]], dtype=numpy_dtype)
    frame = pd.DataFrame({f"sp{j}": pd.array(values[:, j], dtype=dtype) for j in range(3)}, index=["a", "b"])
    plain = pd.DataFrame({f"sp{j}": values[:, j] for j in range(3)}, index=["a", "b"])
    for axis in (1, 0):
        assert_same(lg.fit(frame, axis=axis), expected(samples_of(values.astype(np.uint64), axis)))
        assert_same(lg.fit(frame, axis=axis), expected(samples_of(plain.to_numpy().astype(np.uint64), axis)))
    frame.loc["b", "sp1"] = pd.NA  # then float64 with a NaN, beside integers below 2**53
    frame.loc["a", "sp0"] = 7
    with pytest.raises(ValueError, match=r"sample 'b' \(row 1\) at column 1 \('sp1'\) is nan, not a whole"):
        lg.fit(frame, axis=1)


def test_a_nullable_boolean_column_is_presence_or_absence():
    pd = pytest.importorskip("pandas")
    frame = pd.DataFrame({"a": pd.array([True, None], dtype="boolean"), "b": [1, 2]})
    with pytest.raises(ValueError, match="column 'a' holds booleans: presence or absence"):
        lg.fit(frame, axis=1)


def test_to_frame_of_a_table_without_names_is_indexed_from_0():
    pytest.importorskip("pandas")
    out = lg.fit(random_table(5, 10, seed=1), axis=1).to_frame()
    assert list(out.index) == [0, 1, 2, 3, 4] and "p_low" not in out


# --- Dask ------------------------------------------------------------------

def dask_cases(a):
    da = pytest.importorskip("dask.array")
    return [da.from_array(a, chunks=(7, a.shape[1])), da.from_array(a, chunks=(10, 9)),
            da.from_array(a, chunks=(a.shape[0], 4))]


@pytest.mark.parametrize("axis", [1, 0])
def test_a_dask_table_is_fitted_block_by_block_to_the_same_bits(axis):
    a = random_table(45, 33, seed=21)
    want = expected(samples_of(a, axis))
    for x in dask_cases(a):
        assert_same(lg.fit(x, axis=axis), want)


def test_a_dask_table_names_its_bad_entry_by_its_row_in_the_table():
    da = pytest.importorskip("dask.array")
    a = random_table(45, 33, seed=21)
    a[38, 6] = -7
    with pytest.raises(ValueError, match=r"sample 38 \(row\) at column 6 is -7"):
        lg.fit(da.from_array(a, chunks=(7, 33)), axis=1)


def test_a_dask_table_of_sparse_blocks():
    da = pytest.importorskip("dask.array")
    a = random_table(30, 20, seed=2)
    x = da.from_array(a, chunks=(8, 20)).map_blocks(sp.csr_matrix, dtype=a.dtype)
    assert_same(lg.fit(x, axis=1), expected(samples_of(a, 1)))


@pytest.mark.parametrize("axis", [1, 0])
def test_a_dask_dataframe_keeps_its_names_and_its_order(axis):
    """By rows, partition by partition, named by the index in the frame's
    own order; by columns, named by the columns: the bits of the pandas fit
    of the same frame."""
    dd = pytest.importorskip("dask.dataframe")
    pd = pytest.importorskip("pandas")
    a = random_table(23, 9, seed=8)
    frame = pd.DataFrame(a, index=[f"plot {i}" for i in range(23)], columns=[f"sp{j}" for j in range(9)])
    ddf = dd.from_pandas(frame, npartitions=4)
    in_order = ddf.compute()  # dask's order of the rows: the index sorted
    table = lg.fit(ddf, axis=axis)
    assert list(table.names) == list(in_order.index if axis == 1 else in_order.columns)
    assert_same(table, expected(samples_of(in_order.to_numpy(), axis)))


def test_a_dask_dataframe_names_its_bad_entry_by_row_and_title():
    dd = pytest.importorskip("dask.dataframe")
    pd = pytest.importorskip("pandas")
    a = random_table(23, 9, seed=8)
    a[17, 4] = -5
    frame = pd.DataFrame(a, index=[f"p{i:02d}" for i in range(23)], columns=[f"sp{j}" for j in range(9)])
    with pytest.raises(ValueError, match=r"sample 'p17' \(row 17\) at column 4 \('sp4'\) is -5, a negative"):
        lg.fit(dd.from_pandas(frame, npartitions=4), axis=1)


def test_a_dask_table_on_a_local_cluster_of_two_processes():
    pytest.importorskip("dask.array")
    distributed = pytest.importorskip("distributed")
    import dask.array as da
    a = random_table(60, 40, seed=33)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        x = da.from_array(a, chunks=(9, 40))
        table = lg.fit(x, axis=1)
        assert len(client.scheduler_info()["workers"]) == 2
    assert_same(table, expected(samples_of(a, 1)))


# --- the command line ----------------------------------------------------------

@pytest.mark.parametrize("axis, flag", [(1, "--by-row"), (0, "--by-column")])
def test_the_command_lines_table_fit_prints_the_same_bits(axis, flag, tmp_path):
    """fit --by-row / --by-column of the command line (QOR_CLI, set by the
    test build) line by line against the table: every number it prints
    reads back to the double here."""
    import subprocess
    cli = os.environ.get("QOR_CLI")
    if not cli:
        pytest.skip("QOR_CLI (the command line qor-logarithmic) not given")
    a, names, species = bci()
    a = a.copy()
    a[7] = 0  # a sample of none: NaN on both sides
    path = tmp_path / "bci.csv"
    with open(path, "w") as f:
        f.write(",".join(["plot"] + species) + "\n")
        for name, row in zip(names, a):
            f.write(",".join([f"plot {name}"] + [str(x) for x in row]) + "\n")
    run = subprocess.run([cli, "fit", str(path), "--header", flag, "--names", "--level", "0.9"],
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    lines = [line.split("\t") for line in run.stdout.splitlines()]
    head, rows = lines[0], lines[1:]
    table = lg.fit(a, axis=axis)
    low, high = table.fisher_alpha_interval(0.9)
    columns = {"n": table.n, "individuals": table.sum, "p": table.p, "one_minus_p": table.one_minus_p,
               "p_se": table.standard_error, "alpha": table.fisher_alpha,
               "alpha_se": table.fisher_alpha_standard_error, "alpha_low": low, "alpha_high": high,
               "p_value": table.p_value}
    assert len(rows) == len(table)
    assert [r[0] for r in rows] == ([f"plot {n}" for n in names] if axis == 1 else species)
    for name, values in columns.items():
        printed = np.array([float(r[head.index(name)]) for r in rows])
        assert np.array_equal(bits(printed), bits(np.asarray(values, dtype=np.float64))), name


# --- scikit-bio -------------------------------------------------------------

def test_fisher_alpha_agrees_with_scikit_bio_where_it_has_a_number():
    alpha = pytest.importorskip("skbio.diversity.alpha")
    a, _, _ = bci()
    b = random_table(40, 200, seed=7, density=0.05, high=50)
    b[[1, 3, 4]] = 2  # no row of none (skbio refuses those) nor of ones (alpha is infinite)
    for t in (a, b):
        ours = lg.fit(t, axis=1).fisher_alpha
        theirs = np.array([alpha.fisher_alpha(row) for row in t])
        known = np.isfinite(theirs)
        assert known.sum() >= 40
        # scikit-bio minimises its equation's squared residual: agreement to
        # its solver's tolerance, not to the bit.
        assert np.allclose(ours[known], theirs[known], rtol=1e-6, atol=0)
