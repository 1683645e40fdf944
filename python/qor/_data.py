"""The reading of the data the fits take, and its errors: a sample's
values (and counts) as exact whole numbers, each bad one named by its
position; a table's entries, a DataFrame's columns included, in a dtype
the extension scans; and why a table's entry is not a count."""

import re as _re

import numpy as _np

_WORD = 2 ** 64


def _is_frame(data):
    return type(data).__module__.startswith("pandas.") and hasattr(data, "iloc") and hasattr(data, "columns")


def _is_sparse(data):
    try:
        import scipy.sparse as sp
    except ImportError:
        return False
    return sp.issparse(data)


def _is_dask(data):
    return type(data).__module__.startswith("dask.") and hasattr(data, "to_delayed") and hasattr(data, "chunks")


def _is_dask_frame(data):
    return type(data).__module__.startswith("dask.") and hasattr(data, "to_delayed") and \
        hasattr(data, "columns") and hasattr(data, "npartitions")


def _position(j, shape):
    """The position of the j-th element in C order: an int in one
    dimension, an index tuple in more."""
    if len(shape) <= 1:
        return j
    return tuple(int(i) for i in _np.unravel_index(j, shape))


def _first_bad(mask):
    """The flat index of the first True of mask, in C order."""
    return int(_np.argmax(mask.ravel()))


def _exact_limit(dtype):
    """2**d for a binary float type of d significant bits.  Every whole
    number below it is a float of the type and is the rounding of no other
    whole number; from it on the floats are spaced by 2 or more, and each
    (2**d itself included: 2**d + 1 rounds to it, to even) may be the
    rounding of another whole number than the one it reads as."""
    return 2.0 ** (_np.finfo(dtype).nmant + 1)


def _float_problem(x, least):
    """Why the float x is not a value the fit can take exactly, or None."""
    limit = _exact_limit(type(x)) if isinstance(x, _np.floating) else 2.0 ** 53
    if not (x >= least and x == _np.floor(x)):  # NaN too
        return f"not a whole number >= {least}"
    if not x < limit:
        bits = int(_np.log2(limit))
        name = "float" if type(x) is float else _np.dtype(type(x)).name
        return (f"a {name} at or above 2**{bits}, which may be the rounding of another whole number: "
                "give such values as integers (an integer array or Python ints)")
    return None


def _bad(what, position, x, problem, least):
    """The ValueError for the entry x at position; a zero among values
    says what to do with it."""
    message = f"{what} at position {position} is {x!r}, {problem}"
    if least == 1 and not isinstance(x, (bool, _np.bool_)) and x == 0:
        message += ("; 0 is no value of the logarithmic distribution (k >= 1): drop the zeros "
                    "(x[x > 0]), or use qor.fisher_alpha(x), which leaves them out as absent species")
    return ValueError(message)


def _of_objects(a, what, least):
    """Python (or numpy) numbers one by one: integers exactly, floats where
    they are whole and below the limit of their type."""
    flat = a.ravel()
    out = _np.empty(flat.size, dtype=_np.uint64)
    for j, x in enumerate(flat):
        problem = None
        if isinstance(x, (bool, _np.bool_)):
            problem = f"not a whole number >= {least} below 2**64"
        elif isinstance(x, (int, _np.integer)):
            x = int(x)
            if not least <= x < _WORD:
                problem = f"not a whole number >= {least} below 2**64"
        elif isinstance(x, (float, _np.floating)):
            problem = _float_problem(x, least)
            if problem is None:
                x = int(x)
        else:
            problem = f"not a whole number >= {least} below 2**64"
        if problem is not None:
            raise _bad(what, _position(j, a.shape), x, problem, least)
        out[j] = x
    return out


def _as_whole(data, what, least):
    """data as a flat uint64 array of values >= least, or ValueError naming
    the first bad position.

    Integers are taken exactly, to 2**64 - 1: integer arrays as they are,
    Python ints one by one wherever numpy would have rounded them (a list
    mixing ints below and above 2**63 becomes float64 in numpy).  A float
    is taken where it is whole and below 2**d, d the significant bits of
    its type (2**53 for float64); above, it may be the rounding of another
    whole number, and it is refused rather than read as the one it shows."""
    given_array = isinstance(data, (_np.ndarray, _np.generic))
    try:
        a = _np.asarray(data)
    except OverflowError:
        a = _np.asarray(data, dtype=object)
    if a.size == 0:
        return _np.zeros(0, dtype=_np.uint64)
    kind = a.dtype.kind
    if kind in "iu":
        bad = a < least
        if bad.any():
            j = _first_bad(bad)
            raise _bad(what, _position(j, a.shape), a.ravel()[j].item(), f"below {least}", least)
        return _np.ascontiguousarray(a, dtype=_np.uint64).ravel()
    if kind == "f":
        limit = _exact_limit(a.dtype)
        with _np.errstate(all="ignore"):
            if not given_array and not (_np.abs(a) < limit).all():
                # Python ints may have been rounded to these floats: the
                # originals, one by one.
                return _of_objects(_np.asarray(data, dtype=object), what, least)
            good = (a >= least) & (a < limit) & (_np.floor(a) == a)
        if not good.all():
            j = _first_bad(~good)
            x = a.ravel()[j]
            raise _bad(what, _position(j, a.shape), x.item(), _float_problem(x, least), least)
        return _np.ascontiguousarray(a, dtype=_np.uint64).ravel()
    if kind in "bO":
        return _of_objects(a, what, least)
    raise ValueError(f"{what}s must be integers, not an array of dtype {a.dtype.str!r}")


_READABLE = "an integer dtype, float16, float32 or float64"

# The whole numbers a float16 holds exactly and that are the rounding of
# no other: below 2**11.
_HALF_LIMIT = 2.0 ** 11


def _check_shape(shape):
    if len(shape) != 2:
        raise ValueError(f"a table fit takes a 2-D table, not one of shape {shape}")


def _check_dtype(dtype):
    if dtype.kind == "b":
        raise ValueError("a table of booleans holds presence or absence, not abundances: the fit needs "
                         "each species' count, as integers")
    if dtype.kind not in "iu" and dtype.newbyteorder("=") not in (_np.float16, _np.float32, _np.float64):
        raise ValueError(f"table entries must be integers ({_READABLE}), not dtype {dtype.str!r}")


def _native(a):
    """The entries in a dtype the extension reads: in the machine's byte
    order, float16 as float32 (exactly), with its entries from 2**11 on
    (which the extension would take, as float32) put at 2**24, where the
    float32 scan refuses them, so that the bad entry found is the first
    such float16 (the message reads the original entry)."""
    if not a.dtype.isnative:
        a = a.astype(a.dtype.newbyteorder("="))
    if a.dtype == _np.float16:
        a = a.astype(_np.float32)
        a[a >= _HALF_LIMIT] = _np.float32(2.0 ** 24)
    return a


def _text_column(frame):
    """Why a DataFrame's column is not abundances, for its first column of
    text or another dtype that is not a number, or a column that its file's
    header left untitled (pandas names it 'Unnamed: i': the row names that
    to_csv and R's write.csv write under an empty first cell), or None."""
    for name in frame.columns:
        if isinstance(name, str) and _re.fullmatch(r"Unnamed: \d+", name):
            return (f"column {name!r} of the DataFrame had no title in its file's header: it holds the "
                    f"row names that pandas' to_csv and R's write.csv write, not abundances; read the "
                    f"file with pd.read_csv(path, index_col=0) to make them the index")
    for name, dtype in frame.dtypes.items():
        kind = getattr(getattr(dtype, "subtype", dtype), "kind", "O")
        if kind not in "iufb":
            return (f"column {name!r} of the DataFrame holds {dtype} values, not abundances: if it names "
                    f"the samples, make it the index (frame.set_index({name!r})), or leave it out")
    return None


def _column_dtype(t):
    """The numpy dtype of a frame's column (a sparse column's subtype), or
    None for a pandas extension dtype."""
    t = getattr(t, "subtype", t)
    return t if isinstance(t, _np.dtype) else None


def _unmasked(frame):
    """The frame with its pandas nullable columns (Int64, UInt32, Float64,
    boolean: values beside a mask of the missing ones) as numpy columns of
    their dtype; one with a missing value (<NA>) as float64 with NaN there,
    which the fit then names as it names a NaN."""
    masked = [name for name, t in frame.dtypes.items()
              if not isinstance(t, _np.dtype) and not hasattr(t, "subtype") and
              isinstance(getattr(t, "numpy_dtype", None), _np.dtype)]
    if not masked:
        return frame
    out = frame.copy()
    for name in masked:
        column = frame[name]
        t = frame.dtypes[name].numpy_dtype
        if column.isna().any():
            out[name] = column.to_numpy(dtype=bool if t.kind == "b" else _np.float64,
                                        na_value=False if t.kind == "b" else _np.nan)
        else:
            out[name] = column.to_numpy(dtype=t)
    return out


def _frame_table(frame):
    """A DataFrame's entries as one array the fit reads exactly: numpy's
    common dtype where it holds every column's values (one dtype, or
    integers of one kind, or floats); integers of both signs as uint64
    (int64 where one is negative, the big unsigned ones then put at the
    largest int64, so that the scan finds the negative entry); floats beside
    integers as float64 where the integers are below 2**53."""
    frame = _unmasked(frame)
    dtypes = [_column_dtype(t) for t in frame.dtypes]
    for name, t in zip(frame.columns, dtypes):
        if t is not None and t.kind == "b":
            raise ValueError(f"column {name!r} holds booleans: presence or absence, not abundances; the fit "
                             "needs each species' count, as integers")
    if any(t is None or t.kind not in "iuf" for t in dtypes):
        table = frame.to_numpy()
        if table.dtype == object:
            raise ValueError("table entries must be integers (columns of one integer or float dtype), "
                             "not columns of mixed or object dtypes")
        return table
    common = _np.result_type(*dtypes) if dtypes else _np.dtype(_np.int64)
    if common.kind in "iu" or all(t.kind == "f" for t in dtypes):
        return frame.to_numpy(dtype=common)
    integers = [j for j, t in enumerate(dtypes) if t.kind in "iu"]
    if all(t.kind in "iu" for t in dtypes):
        # int64 beside uint64, whose common numpy dtype is float64.
        if any(dtypes[j].kind == "i" and (frame.iloc[:, j].to_numpy() < 0).any() for j in integers):
            columns = [frame.iloc[:, j].to_numpy() for j in integers]
            return _np.column_stack([_np.minimum(c, _np.iinfo(_np.int64).max).astype(_np.int64)
                                     if c.dtype == _np.uint64 else c.astype(_np.int64) for c in columns])
        return frame.to_numpy(dtype=_np.uint64)
    for j in integers:
        column = frame.iloc[:, j].to_numpy()
        if column.size and _np.abs(column.astype(_np.float64)).max() >= 2.0 ** 53:
            raise ValueError(f"column {frame.columns[j]!r} holds integers from 2**53 on beside columns of "
                             "floats, whose common dtype would round them: give every column an integer dtype")
    return frame.to_numpy(dtype=_np.float64)


def _problem(x):
    """A table's entry that the extension refused, as a Python number, and
    why it is not a count."""
    x = x.item() if hasattr(x, "item") else x
    if isinstance(x, int) or x < 0:
        return x, "a negative count"
    if not (_np.isfinite(x) and x == _np.floor(x)):  # NaN and the infinities too
        return x, "not a whole number"
    return x, "a float at or above 2**d (d its type's significant bits), which may be the rounding " \
              "of another whole number: give such counts as integers"


def _bad_entry(x, axis, sample, position, names=None, entry_names=None):
    """The ValueError for the entry x at position of sample (a row for
    axis=1, a column for axis=0) of a table, which is not a count; names
    and entry_names, where the table has them, give the sample's name by
    sample and the entry's title by position."""
    x, why = _problem(x)
    what, other = ("row", "column") if axis == 1 else ("column", "row")
    label = f"sample {names[sample]!r} ({what} {sample})" if names is not None else f"sample {sample} ({what})"
    where = f"{other} {position}"
    if entry_names is not None:
        where += f" ({entry_names[position]!r})"
    return ValueError(f"{label} at {where} is {x!r}, {why}")
