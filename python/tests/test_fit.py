"""qor.logarithmic.fit and Statistics: the estimate against the likelihood,
its likelihood-ratio interval and the edges of its level, the chi-square
test and where there is none, bad data by position, integers taken exactly
(Python ints included), and the exact sums: the same bits for every
partition, order of merging, pickling, bytes and Dask chunking."""

import decimal
import fractions
import functools
import math
import pickle
import re

import numpy as np
import pytest

from qor import logarithmic as lg
from qor.logarithmic import Statistics

import reference as ref

SAMPLE = lg.sample(np.random.default_rng(11), 0.95, size=20000)


def log_likelihood(x, p):
    return math.fsum(lg.logpmf(x, p))


def test_the_fit_maximises_the_likelihood_and_reports_it():
    f = lg.fit(SAMPLE)
    assert f.n == SAMPLE.size and f.sum == int(SAMPLE.sum()) and f.mean == SAMPLE.sum() / SAMPLE.size
    assert f.p == lg.fit_mean(f.mean)
    assert abs(f.p - 0.95) < 5 * f.standard_error
    assert f.log_likelihood == pytest.approx(log_likelihood(SAMPLE, f.p), rel=1e-12)
    for q in [f.p * (1 - 1e-6), f.p * (1 + 1e-6)]:
        assert log_likelihood(SAMPLE, q) < log_likelihood(SAMPLE, f.p)
    # Standard error from the Fisher information n var / p^2
    assert f.standard_error == pytest.approx(f.p / math.sqrt(f.n * lg.var(f.p)), rel=1e-12)
    assert f.fisher_alpha == pytest.approx(f.sum * (1 - f.p) / f.p, rel=1e-15)
    # The chi-square test of the fitted law on the library's bins
    assert f.degrees_of_freedom > 5 and 1e-6 < f.p_value <= 1 and f.chi_square > 0


@pytest.mark.parametrize("level", [0.5, 0.95, 0.999])
def test_the_likelihood_ratio_interval(level):
    f = lg.fit(SAMPLE)
    low, high = f.interval(level)
    assert low < f.p < high
    z = {0.5: 0.6744897501960817, 0.95: 1.959963984540054, 0.999: 3.2905267314918945}[level]
    top = log_likelihood(SAMPLE, f.p)
    for edge in (low, high):
        assert log_likelihood(SAMPLE, edge) == pytest.approx(top - z * z / 2, abs=1e-6 * abs(top))
    # About p +- z se for a large sample
    assert high - low == pytest.approx(2 * z * f.standard_error, rel=0.05)
    a_low, a_high = f.fisher_alpha_interval(level)
    assert a_low < f.fisher_alpha < a_high


# Samples at the edges of the fit: large, two values, one value, all ones
# (p = 0), one huge value (p rounds to 1, 1 - p carries it).
EDGE_SAMPLES = [SAMPLE, [40, 42], [17], [1, 1, 1], [1, 1, 10 ** 18]]


@pytest.mark.parametrize("data", EDGE_SAMPLES, ids=["sample", "40_42", "17", "ones", "huge"])
def test_levels_0_and_1_are_the_estimate_and_the_whole_range(data):
    f = lg.fit(data)
    # Level 0: the estimate itself, to the bit, on every face of the interval
    assert f.interval(0) == (f.p, f.p)
    assert f.one_minus_p_interval(0) == (f.one_minus_p, f.one_minus_p)
    assert f.fisher_alpha_interval(0) == (f.fisher_alpha, f.fisher_alpha)
    # Level 1: everything, as scipy's interval(1) is the whole support
    assert f.interval(1) == (0.0, 1.0)
    assert f.one_minus_p_interval(1.0) == (0.0, 1.0)
    assert f.fisher_alpha_interval(1) == (0.0, math.inf)
    # Between, an interval that holds the estimate
    for level in [1e-300, 0.5, 1 - 1e-16]:
        low, high = f.interval(level)
        a_low, a_high = f.fisher_alpha_interval(level)
        assert low <= f.p <= high and a_low <= f.fisher_alpha <= a_high
    for bad in [-0.0001, 1.0000000000000002, math.nan]:
        for method in (f.interval, f.one_minus_p_interval, f.fisher_alpha_interval):
            with pytest.raises(ValueError, match=r"level must be in \[0, 1\]"):
                method(bad)


# The test needs three bins each expecting 5 (two degrees of freedom, one
# taken by the fitted p): 32 observations of 1 and 3 in the ratio 2 : 1 are
# too few, 33 enough, as the command line decides ("no chi-square test" at
# 32, chi-square 13.2110 on 1 degree of freedom at 33).
@pytest.mark.parametrize("data,tested", [
    ([40, 42], False), ([17], False), ([1, 1, 1], False), ([1, 1, 10 ** 18], False),
    ([1] * 22 + [3] * 10, False), ([1] * 22 + [3] * 11, True),
])
def test_no_chi_square_test_is_nan_never_a_perfect_fit(data, tested):
    f = lg.fit(data)
    if tested:
        assert f.degrees_of_freedom == 1
        assert f.chi_square == pytest.approx(13.2110, abs=5e-5) and 0 < f.p_value < 1e-3
    else:
        assert f.degrees_of_freedom == 0
        assert math.isnan(f.chi_square) and math.isnan(f.p_value)


def test_all_ones_is_the_boundary():
    f = lg.fit(np.ones(50, dtype=np.int8))
    assert f.p == 0.0 and f.fisher_alpha == math.inf and f.log_likelihood == 0.0
    low, high = f.interval()
    assert low == 0.0 and 0 < high < 0.2


@pytest.mark.parametrize("data,counts,message", [
    ([3, 1, 0, 2], None, "position 2"),
    ([3, -1, 0], None, "position 1"),
    ([1.0, 2.5, 3.0], None, "position 1"),
    ([1.0, np.nan], None, "position 1"),
    ([[1, 2], [3, 0]], None, r"position \(1, 1\)"),
    ([1, 2, 3], [4, -2, 1], "count at position 1"),
    ([1, 2, 3], [1.0, 1.5, 1.0], "count at position 1"),
    ([], None, "empty"),
    ([1, 2], [0, 0], "empty"),
    (["a", "b"], None, "integers"),
    # Python ints beyond what the fit takes, in lists numpy would make
    # float64 or object arrays of
    ([1, 2 ** 64], None, "position 1 is 18446744073709551616"),
    ([2 ** 63, -2 ** 63 - 5, 2 ** 64], None, "position 1 is -9223372036854775813"),
    ([[1, 2], [3, 2 ** 70]], None, r"position \(1, 1\)"),
    ([1, 2], [1, -1, ], "count at position 1"),
    # Floats that may be rounded whole numbers: from 2**d on, d the bits
    # of the type's significand (2**53 + 1 rounds to 2**53)
    (np.array([1.0, 2.0 ** 53]), None, r"position 1 is 9007199254740992.0, a float64 at or above 2\*\*53"),
    ([1, 2 ** 62, 2.0 ** 53], None, r"position 2 is 9007199254740992.0, a float at or above 2\*\*53"),
    ([1, 2], [3, 2.0 ** 60], r"count at position 1 .* at or above 2\*\*53"),
    (np.array([1, 2 ** 24], dtype=np.float32), None, r"position 1 .* float32 at or above 2\*\*24"),
    ([3, 2.5, 2 ** 63 + 1], None, "position 1 is 2.5, not a whole number"),
    ([3, math.inf], None, "position 1 is inf"),
])
def test_bad_data_raise_naming_the_first_bad_position(data, counts, message):
    with pytest.raises(ValueError, match=message):
        lg.fit(data, counts)
    if counts is None and message != "empty":
        with pytest.raises(ValueError, match=message):
            Statistics().update(data)


ZERO_HINT = r"drop the zeros \(x\[x > 0\]\), or use qor.fisher_alpha\(x\), which leaves them out"
TABLE_HINT = r"fit\(table, axis=1\) fits each row of a table of abundances \(axis=0 each column\)"


def _frame(**columns):
    pd = pytest.importorskip("pandas")
    return pd.DataFrame(columns)


# Messages that say what to do: a zero (drop it, or fisher_alpha leaves it
# out), a table given as one sample (axis=1), a DataFrame's text column
# (named, as R's fisher_alpha names it, and made the index).
@pytest.mark.parametrize("data,keywords,messages", [
    ([3, 0, 1], {}, [r"value at position 1 is 0, below 1; ", ZERO_HINT]),
    (np.array([3.0, 0.0]), {}, [r"position 1 is 0.0, not a whole number", ZERO_HINT]),
    ([3, 0, 2 ** 64 + 1], {}, [r"position 1 is 0, ", ZERO_HINT]),
    ([1, 0], dict(counts=[4, 1]), [r"value at position 1 is 0", ZERO_HINT]),
    (np.array([[1, 2], [0, 3]]), {}, [r"position \(1, 0\) is 0", TABLE_HINT]),
    ([[1, 2], [3, -1]], {}, [r"position \(1, 1\) is -1", TABLE_HINT]),
    ("frame zeros", {}, [r"position \(1, 0\) is 0", TABLE_HINT]),
    ("frame text", dict(axis=1), [r"column 'site' of the DataFrame holds object values, not abundances",
                                  r"frame.set_index\('site'\)"]),
    ("frame text", dict(axis=0), [r"column 'site' of the DataFrame holds object values"]),
    ("frame text", {}, [r"column 'site' of the DataFrame", TABLE_HINT]),
    ("frame strings", dict(axis=1), [r"column 'plot' of the DataFrame holds string values"]),
])
def test_messages_say_what_to_do(data, keywords, messages):
    frames = {
        "frame zeros": lambda: _frame(Poa=[1, 0], Carex=[3, 4]),
        "frame text": lambda: _frame(site=["plot A", "plot B"], Poa=[1, 0], Carex=[3, 4]),
        "frame strings": lambda: _frame(Poa=[1, 0], plot=_frame(x=["A", "B"])["x"].astype("string")),
    }
    if isinstance(data, str):
        data = frames[data]()
    with pytest.raises(ValueError) as raised:
        lg.fit(data, **keywords)
    for message in messages:
        assert re.search(message, str(raised.value)), str(raised.value)


@pytest.mark.parametrize("data", [[3, -1], [3, 1.5], np.array([2, -4])])
def test_a_value_that_is_not_a_zero_has_no_word_of_zeros(data):
    with pytest.raises(ValueError) as raised:
        lg.fit(data)
    assert "zeros" not in str(raised.value) and "axis" not in str(raised.value)


@pytest.mark.parametrize("values,counts", [
    # numpy reads these lists as float64, rounding the large ints
    ([1, 2 ** 63 + 1], None),
    ([1, 2 ** 64 - 1], None),
    ([2 ** 64 - 1, 1, 2 ** 53 + 1, 7], None),
    ([1.0, 2 ** 53 + 1], None),  # float64 [1, 2**53]: 2**53 + 1 rounds to 2**53
    ([[1, 2 ** 63 + 1], [2 ** 64 - 1, 3]], None),
    ([1, 2], [1, 2 ** 63 + 1]),
    ([2 ** 64 - 1, 2], [2 ** 64 - 2, 1]),
    # numpy's own integers in a list, and an object array
    ([np.uint64(2 ** 64 - 1), 1, np.int64(2 ** 62 + 1)], None),
    (np.array([1, 2 ** 63 + 1, 2 ** 64 - 1], dtype=object), None),
    # floats below 2**53 are whole numbers exactly, in a list or an array
    ([1.0, 2.0 ** 53 - 1, 3], None),
    (np.array([1.0, 2.0 ** 53 - 1]), np.array([2.0 ** 53 - 1, 1.0])),
    (np.array([1, 2 ** 24 - 1], dtype=np.float32), None),
])
def test_integers_are_taken_exactly_to_2_64_minus_1(values, counts):
    flat = np.array(values, dtype=object).ravel()
    weights = [1] * flat.size if counts is None else list(np.array(counts, dtype=object).ravel())
    exact = [int(v) for v in flat]
    n = sum(int(c) for c in weights)
    total = sum(v * int(c) for v, c in zip(exact, weights))
    # the same statistics, to the bit, as the integers given one by one as
    # uint64 scalars
    one_by_one = Statistics()
    for v, c in zip(exact, weights):
        one_by_one.update(np.array([v], dtype=np.uint64), np.array([int(c)], dtype=np.uint64))
    s = Statistics().update(values, counts)
    assert (s.n, s.total) == (n, total)
    assert s == one_by_one
    f = lg.fit(values, counts)
    assert (f.n, f.sum) == (n, total)


def test_a_frequency_table_fits_as_its_observations():
    values, counts = np.unique(SAMPLE, return_counts=True)
    a = lg.fit(SAMPLE)
    b = lg.fit(values, counts)
    assert (a.p, a.log_likelihood, a.chi_square) == (b.p, b.log_likelihood, b.chi_square)


def fields(f):
    return (f.n, f.sum, f.mean, f.p, f.standard_error, f.log_likelihood, f.fisher_alpha,
            f.fisher_alpha_standard_error, f.chi_square, f.interval(), f.interval(0.5))


def test_every_partition_and_order_gives_the_same_bits():
    whole = fields(lg.fit(SAMPLE))
    rng = np.random.default_rng(3)
    for _ in range(5):
        shuffled = rng.permutation(SAMPLE)
        cuts = np.sort(rng.choice(SAMPLE.size, size=7, replace=False))
        parts = [Statistics.of(part) for part in np.split(shuffled, cuts)]
        rng.shuffle(parts)
        assert fields(functools.reduce(lambda a, b: a + b, parts).fit()) == whole
        tree = (parts[0] + parts[1]) + ((parts[2] + parts[3]) + (parts[4] + (parts[5] + (parts[6] + parts[7]))))
        assert fields(tree.fit()) == whole
        assert fields(sum(parts).fit()) == whole


def units(k):
    """log k in long double (numpy's, through the C library) as a whole
    number of 2**-d, d the digits of long double."""
    digits = np.finfo(np.longdouble).nmant + 1
    log_k = np.log(np.array([k], dtype=np.uint64).astype(np.longdouble))[0]
    u = np.ldexp(log_k, digits)
    assert u == np.floor(u)
    return int(u)


def test_sums_are_exact_beyond_64_bits():
    s = Statistics().update([2 ** 63, 2 ** 64 - 1], counts=[2 ** 63 - 1, 2 ** 63 - 1])
    s.merge(Statistics().update([5], counts=[2 ** 62]))
    assert s.n == 2 * (2 ** 63 - 1) + 2 ** 62
    assert s.total == (2 ** 63 + 2 ** 64 - 1) * (2 ** 63 - 1) + 5 * 2 ** 62
    assert s.log_units == (2 ** 63 - 1) * (units(2 ** 63) + units(2 ** 64 - 1)) + 2 ** 62 * units(5)
    # The fit takes what the library's 64-bit count holds: beyond it a
    # ValueError, never a wrapped count.
    with pytest.raises(ValueError, match=r"2\*\*64 - 1 observations"):
        s.fit()
    # Below 2**64 observations, with a sum past 2**64, the fit is that of
    # the exact sums: the mean to the rounding of S / n.
    t = Statistics().update([2 ** 63, 2 ** 64 - 1], counts=[2 ** 62, 2 ** 62])
    f = t.fit()
    assert (f.n, f.sum) == (2 ** 63, 2 ** 62 * (2 ** 63 + 2 ** 64 - 1))
    assert f.mean == float(fractions.Fraction(f.sum, f.n))
    assert 0.0 < f.one_minus_p < 1e-18 and f.p == 1.0


def test_every_face_of_the_fit_gives_the_bits_of_the_library():
    """The log-likelihood of this sample is -58.881706019288814, the double
    nearest its value (the library's C++ test holds it against quad):
    the sum of logs is the library's exact one whether the sample is fitted
    whole, merged from chunks, or as a row of a table.  Summed from the
    logs rounded to double it came out an ulp off, -58.881706019288806."""
    x = np.array([793, 638, 155, 65, 315, 16, 732, 47], dtype=np.uint64)
    want = -58.881706019288814
    whole = lg.fit(x)
    merged = functools.reduce(Statistics.__add__, [Statistics.of(part) for part in np.split(x, [1, 4, 5])])
    table = lg.fit(np.vstack([x, x[::-1]]), axis=1)
    assert whole.log_likelihood == want
    assert merged.fit().log_likelihood == want
    assert list(table.log_likelihood) == [want, want]
    assert table[0].log_likelihood == table[-1].log_likelihood == want
    # The sum of logs, as the fit and as the statistics give it: the
    # long double sum of the logs, rounded to double.
    sum_log = math.fsum(float(np.log(np.longdouble(int(k)))) for k in x)
    assert whole.sum_log == merged.sum_log == pytest.approx(sum_log, rel=1e-15)


def test_bytes_and_pickles_of_earlier_versions_are_read():
    """Their sum of logs counted 2**-53 of the double log k: read in this
    version's units, exactly (a shift), with n, the sum and the buckets."""
    s = Statistics.of([1, 2, 2, 9, 1500])
    old_units = sum(int(math.log(float(k)) * 2 ** 53) for k in [2, 2, 9, 1500])
    digits = np.finfo(np.longdouble).nmant + 1
    buckets = [x for item in sorted(s.histogram.items()) for x in item]
    parts = [b"QORLOG2\n"]
    for x in (s.n, s.total, old_units, *buckets):
        b = x.to_bytes((x.bit_length() + 7) // 8, "big")
        parts += [len(b).to_bytes(4, "big"), b]
    old = Statistics.from_bytes(b"".join(parts))
    assert (old.n, old.total, old.histogram) == (s.n, s.total, s.histogram)
    assert old.log_units == old_units << (digits - 53)
    assert abs(old.log_units - s.log_units) < 4 * 2 ** (digits - 53)
    restored = Statistics()
    restored.__setstate__((s.n, s.total, old_units, tuple(sorted(s.histogram.items()))))
    assert restored == old
    # Bytes of a machine of finer units (2**-113, say) read rounded to these.
    finer = s.to_bytes().replace(digits.to_bytes(1, "big"), (113).to_bytes(1, "big"), 1)
    assert Statistics.from_bytes(finer).log_units == (s.log_units + (1 << (112 - digits))) >> (113 - digits)
    with pytest.raises(ValueError, match="digits"):
        Statistics.from_bytes(s.to_bytes().replace(digits.to_bytes(1, "big"), b"\x07", 1))


def test_pickling_and_bytes_keep_every_bit():
    s = Statistics.of(SAMPLE)
    for t in [pickle.loads(pickle.dumps(s)), Statistics.from_bytes(s.to_bytes())]:
        assert t == s and fields(t.fit()) == fields(s.fit())
    with pytest.raises(ValueError):
        Statistics.from_bytes(b"nonsense")
    with pytest.raises(ValueError):
        Statistics.from_bytes(s.to_bytes()[:-1])
    with pytest.raises(ValueError, match="empty"):
        Statistics().fit()


def test_dask_chunked_fit_has_the_bits_of_the_in_memory_fit():
    da = pytest.importorskip("dask.array")
    dask = pytest.importorskip("dask")
    whole = fields(lg.fit(SAMPLE))
    for chunks in [1000, 7001, (5000, 2500, 12500)]:
        x = da.from_array(SAMPLE, chunks=chunks)
        parts = [dask.delayed(Statistics.of)(block) for block in x.to_delayed().ravel()]
        total = dask.delayed(functools.reduce)(Statistics.__add__, parts)
        assert fields(total.compute(scheduler="threads").fit()) == whole


def test_the_examples_of_the_docstrings_run():
    import doctest

    from qor import _fit

    failures, tried = doctest.testmod(_fit)
    assert failures == 0 and tried >= 4


def test_the_examples_of_fit_and_sample_run():
    import doctest

    failures, tried = doctest.testmod(lg)
    assert failures == 0 and tried >= 7


# --- qor.fisher_alpha ----------------------------------------------------------

def mp_fisher_alpha(n, total):
    """The root of n = alpha log(1 + S / alpha), S = total, in mpmath at 60
    digits (alpha / n falls from inf at S = n as S / n grows), as a Decimal."""
    import mpmath

    with mpmath.workdps(60):
        n, s = mpmath.mpf(n), mpmath.mpf(total)
        g = lambda a: a * mpmath.log1p(s / a) - n  # noqa: E731 - rises with a
        low, high = mpmath.mpf(n) / mpmath.log1p(s / n), mpmath.mpf(n)
        while g(high) < 0:
            high *= 2
        while g(low) > 0:
            low /= 2
        return decimal.Decimal(mpmath.nstr(mpmath.findroot(g, (low, high), solver="anderson"), 50))



# Samples as scikit-bio users hold them, zeros and all: their alpha against
# the root of the equation in mpmath, to 2 ulps.
FISHER_SAMPLES = [
    [4, 3, 0, 2, 1], [0, 5], [1969, 1001], [0, 1, 2, 0, 3, 0], [1, 1, 2], [2 ** 40, 1],
    [10 ** 9, 3 * 10 ** 9, 1, 2], [0] * 50 + [1] * 30 + [7], list(range(0, 200)),
    np.array([0, 12, 0, 3, 1, 1, 0, 7], dtype=np.uint8), np.array([0.0, 4.0, 9.0, 1.0]),
]


@pytest.mark.parametrize("counts", FISHER_SAMPLES, ids=range(len(FISHER_SAMPLES)))
def test_fisher_alpha_is_the_root_of_fishers_equation_with_the_zeros_left_out(counts):
    import qor

    present = [int(c) for c in np.asarray(counts).ravel() if c != 0]
    exact = mp_fisher_alpha(len(present), sum(present))
    alpha = qor.fisher_alpha(counts)
    assert type(alpha) is float
    assert ref.ulps(alpha, exact) <= 2, (alpha, exact)  # 0.37 at most measured
    # the fit of the non-zero abundances, to the bit
    assert alpha == lg.fit(present).fisher_alpha


@pytest.mark.parametrize("counts,expected", [
    ([], math.nan), ([0, 0], math.nan), (np.zeros(5, dtype=np.int64), math.nan),  # no species
    ([1], math.inf), ([1, 0, 1], math.inf), ([0, 1, 1, 1, 0], math.inf),  # singletons only: p = 0
])
def test_fisher_alpha_of_no_species_is_nan_and_of_singletons_inf(counts, expected):
    import qor

    alpha = qor.fisher_alpha(counts)
    assert alpha == expected or (math.isnan(expected) and math.isnan(alpha))


def test_fisher_alpha_takes_the_place_of_scikit_bios_on_vectors_with_zeros():
    import qor

    alpha = pytest.importorskip("skbio.diversity.alpha")
    rng = np.random.default_rng(23)
    compared = 0
    for _ in range(400):
        size = int(rng.integers(2, 300))
        counts = lg.sample(rng, rng.uniform(0.3, 0.999), size=size) * (rng.random(size) < rng.uniform(0.1, 1))
        ours = qor.fisher_alpha(counts)
        present = counts[counts > 0]
        if present.size == 0 or (present == 1).all():
            # scikit-bio's solver returns a number where there is none
            assert math.isnan(ours) if present.size == 0 else ours == math.inf
            continue
        # scikit-bio minimises its equation's squared residual: agreement to
        # its solver's tolerance, not to the bit.
        assert ours == pytest.approx(alpha.fisher_alpha(counts), rel=1e-6, abs=0)
        compared += 1
    assert compared > 300


def test_fisher_alpha_of_a_table_needs_its_axis_and_is_that_of_each_sample():
    import qor

    pd = pytest.importorskip("pandas")
    sparse = pytest.importorskip("scipy.sparse")
    rng = np.random.default_rng(5)
    table = lg.sample(rng, 0.95, size=(6, 40)) * (rng.random((6, 40)) < 0.3)
    table[2] = 0
    for axis in (1, 0, -1):
        samples = table if axis % 2 == 1 else table.T
        want = np.array([qor.fisher_alpha(s) for s in samples])
        for t in (table, table.tolist(), sparse.csr_matrix(table)):
            got = qor.fisher_alpha(t, axis=axis)
            assert isinstance(got, np.ndarray)
            np.testing.assert_array_equal(got, want)
    frame = pd.DataFrame(table, index=[f"plot {i}" for i in range(6)])
    named = qor.fisher_alpha(frame, axis=1)
    assert isinstance(named, pd.Series) and list(named.index) == list(frame.index)
    np.testing.assert_array_equal(named.to_numpy(), qor.fisher_alpha(table, axis=1))
    # Without an axis nothing says whether the sites are rows or columns
    for t in (table, frame, sparse.csr_matrix(table)):
        with pytest.raises(ValueError, match=r"axis=1\) gives the alpha of each row"):
            qor.fisher_alpha(t)
    # A 1-D sample takes the axes numpy gives it
    assert qor.fisher_alpha(table[0], axis=0) == qor.fisher_alpha(table[0], axis=-1) == qor.fisher_alpha(table[0])
    with pytest.raises(np.AxisError):
        qor.fisher_alpha(table[0], axis=1)


# scikit-bio's check of a str vector warns of numpy's elementwise comparison
@pytest.mark.filterwarnings("ignore:elementwise comparison failed:FutureWarning")
@pytest.mark.parametrize("counts,error,message", [
    (5, ValueError, r"not the scalar 5: fisher_alpha\(\[5\]\)"),
    (np.int64(5), ValueError, "scalar"),
    (np.array(3.0), ValueError, "scalar"),
    (np.ones((2, 2, 2), dtype=np.int64), ValueError, "3 dimensions"),
    ([3, -1, 0], ValueError, "count at position 1 is -1"),
    ([3, 1.5], ValueError, "count at position 1 is 1.5, not a whole number"),
    ([3, math.nan], ValueError, "count at position 1 is nan"),
    (np.array([True, False]), ValueError, "count at position 0 is True"),
    (["1", "2"], ValueError, "integers"),
])
def test_fisher_alpha_refuses_what_is_not_a_sample_of_counts(counts, error, message):
    import qor

    with pytest.raises(error, match=message):
        qor.fisher_alpha(counts)
    # scikit-bio refuses these too, with the same type
    skbio = pytest.importorskip("skbio.diversity.alpha")
    if np.ndim(counts) == 0 or isinstance(counts, list) and isinstance(counts[1], int) and counts[1] < 0 \
            or np.ndim(counts) > 1 or isinstance(counts[0], str):
        with pytest.raises(error):
            skbio.fisher_alpha(counts)


def test_the_example_of_fisher_alphas_docstring_runs():
    import doctest

    from qor import _fisher_alpha

    failures, tried = doctest.testmod(_fisher_alpha)
    assert failures == 0 and tried >= 4
