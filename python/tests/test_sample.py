"""qor.logarithmic.sample: the library's sampler on numpy's bit generators,
variate for variate; zeros skipped; the lock held and the GIL released;
shapes, out=, errors; and a chi-square test of a million draws."""

import re
import threading

import numpy as np
import pytest
from scipy.stats import chi2

from qor import _qor
from qor import logarithmic as lg


class Scripted:
    """A bit generator that replays given doubles and counts its calls,
    with a lock that records how it is held."""

    def __init__(self, testing, values):
        self._testing = testing
        self.capsule = testing._scripted(np.asarray(values, dtype=np.float64))
        self.lock = RecordingLock()

    @property
    def calls(self):
        return self._testing._scripted_state(self.capsule)[0]


class RecordingLock:
    def __init__(self):
        self.events = []
        self._lock = threading.Lock()

    def __enter__(self):
        self._lock.acquire()
        self.events.append("acquire")
        return self

    def __exit__(self, *exc):
        self.events.append("release")
        self._lock.release()
        return False


@pytest.mark.parametrize("p", [1e-10, 0.3, 0.9, 0.999999, 1 - 1e-12])
def test_variates_are_those_of_the_c_sampler_on_the_same_doubles(p):
    ours = lg.sample(np.random.PCG64(7), p, size=20000)
    c = np.empty(20000, dtype=np.uint32)
    _qor._c_sample(np.random.PCG64(7).capsule, p, c)
    # The C function saturates at 2^32 - 1, where these go on: at
    # p = 1 - 1e-12, P(X > 2^32) is 0.18.
    np.testing.assert_array_equal(np.minimum(ours, 2 ** 32 - 1), c)
    if p == 1 - 1e-12:
        assert (ours > 2 ** 32).mean() > 0.1


@pytest.mark.parametrize("bit_generator", [np.random.PCG64, np.random.Philox, np.random.SFC64, np.random.MT19937])
@pytest.mark.parametrize("p", [1e-10, 0.3, 0.9, 0.999999])
def test_every_bit_generator_gives_the_c_samplers_draws_and_state(bit_generator, p):
    n = 10 ** 6
    ours_bits = bit_generator(20261224)
    ours = lg.sample(np.random.Generator(ours_bits), p, size=n)
    c_bits = bit_generator(20261224)
    c = np.empty(n, dtype=np.uint32)
    _qor._c_sample(c_bits.capsule, p, c)
    np.testing.assert_array_equal(ours, c.astype(np.int64))
    # The same doubles consumed: the same state after, for the next draw.
    np.testing.assert_equal(ours_bits.state, c_bits.state)
    assert ours_bits.random_raw() == c_bits.random_raw()


def test_a_generator_and_its_bit_generator_draw_alike():
    a = lg.sample(np.random.Generator(np.random.MT19937(3)), 0.9, size=1000)
    b = lg.sample(np.random.MT19937(3), 0.9, size=1000)
    np.testing.assert_array_equal(a, b)


def test_exact_zeros_are_skipped_and_each_draw_takes_one_or_two_doubles(testing_module):
    # v = 0 is skipped; v = 0.95 >= p gives 1 after one double.
    g = Scripted(testing_module, [0.0, 0.95])
    assert lg.sample(g, 0.9) == 1
    assert g.calls == 2
    # v = 0.5 < p, u = 0.0 skipped, u = 0.999: q = 1 - 0.1^0.999 = 0.8998...,
    # v <= q * q = 0.81: 1 + floor(log 0.5 / log q) = 7.
    g = Scripted(testing_module, [0.5, 0.0, 0.999])
    assert lg.sample(g, 0.9) == 1 + int(np.floor(np.log(0.5) / np.log(1 - 0.1 ** 0.999)))
    assert g.calls == 3
    assert g.lock.events == ["acquire", "release"]


def test_p_zero_gives_one_and_invalid_p_raises_naming_it():
    assert (lg.sample(np.random.PCG64(1), 0.0, size=10) == 1).all()
    for bad in [1.0, -0.25, 1.5, np.nan, np.inf]:
        with pytest.raises(ValueError, match=repr(float(bad)) if not np.isnan(bad) else "nan"):
            lg.sample(np.random.PCG64(1), bad)
    with pytest.raises(ValueError, match="1.5"):
        lg.sample(np.random.PCG64(1), [0.5, 1.5, 0.2])
    with pytest.raises(TypeError):
        lg.sample(np.random.SeedSequence(1), 0.5)


def test_shapes_broadcasting_and_out():
    g = np.random.default_rng(5)
    k = lg.sample(g, 0.5)
    assert isinstance(k, int) and k >= 1
    assert lg.sample(g, 0.5, size=(2, 3)).shape == (2, 3)
    assert lg.sample(g, [0.1, 0.99]).shape == (2,)
    k = lg.sample(g, np.array([1e-12, 0.999999]), size=(1000, 2))
    assert k.dtype == np.int64 and k.shape == (1000, 2)
    assert k[:, 0].max() <= 2 and k[:, 1].mean() > 1000
    out = np.zeros((4, 5), dtype=np.int64)
    assert lg.sample(g, 0.9, out=out) is out and (out >= 1).all()
    strided = np.zeros((10, 2), dtype=np.int64)[:, 0]
    lg.sample(g, 0.9, out=strided)
    assert (strided >= 1).all()
    with pytest.raises(ValueError):
        lg.sample(g, [0.1, 0.2, 0.3], size=4)
    # Same seed, same draws whether filled or returned.
    a = lg.sample(np.random.PCG64(9), 0.7, size=100)
    b = np.empty(100, dtype=np.int64)
    lg.sample(np.random.PCG64(9), 0.7, out=b)
    np.testing.assert_array_equal(a, b)


def test_two_threads_draw_at_once(testing_module):
    # Each bit generator of the pair waits at its first double until the
    # other has been called: the draws end only if both run at the same
    # time, which the GIL would forbid (each would then wait out its five
    # seconds and report that they never met).
    first, second = testing_module._rendezvous()

    class Holder:
        def __init__(self, capsule):
            self.capsule = capsule
            self.lock = threading.Lock()

    holders = [Holder(first), Holder(second)]
    threads = [threading.Thread(target=lg.sample, args=(h, 0.5, 100)) for h in holders]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert testing_module._scripted_state(first)[1] and testing_module._scripted_state(second)[1]


def chi_square_p_value(k, p):
    """Pearson's test of draws against the pmf: single values while each
    expects at least 20, then the tail."""
    n = k.size
    cut = 1
    while n * lg.pmf(cut + 1, p) >= 20 and n * lg.sf(cut + 1, p) >= 20:
        cut += 1
    values = np.arange(1, cut + 1)
    observed = np.append(np.bincount(np.minimum(k, cut + 1), minlength=cut + 2)[1:cut + 1],
                         np.count_nonzero(k > cut))
    expected = n * np.append(lg.pmf(values, p), lg.sf(cut, p))
    statistic = ((observed - expected) ** 2 / expected).sum()
    return chi2.sf(statistic, len(observed) - 1)


@pytest.mark.parametrize("p", [1e-10, 0.3, 0.9, 0.999999])
def test_a_million_draws_follow_the_pmf(p):
    k = lg.sample(np.random.default_rng(20261224), p, size=10 ** 6)
    if p == 1e-10:
        # P(X > 1) = p / 2: a million draws see one 2 with probability 5e-5.
        assert (k == 1).all()
        return
    assert chi_square_p_value(k, p) > 1e-6


# --- the arguments, as numpy's Generator.logseries reads them -----------------

def _outcome(draw):
    """What a call gives: ("ok", shape, Python int or not) or its exception."""
    try:
        k = draw()
    except Exception as e:  # noqa: BLE001 - the exception is the result compared
        return type(e), str(e)
    return "ok", np.shape(k), type(k) is int


# (p, size, what our message says, or None where the call succeeds)
ARGUMENTS = [
    # size: numpy's reading of a shape
    (0.5, 2.5, r"size 2\.5: .*integer"),
    (0.5, 2.0, r"size 2\.0: .*integer"),
    (0.5, np.float64(3), r"size 3\.0"),
    (0.5, True, r"size True"),
    (0.5, 3 + 0j, r"size \(3\+0j\)"),
    (0.5, "3", r"size '3'"),
    (0.5, (2, 2.0), r"size \(2, 2\.0\)"),
    (0.5, (2, None), r"size \(2, None\)"),
    (0.5, np.array([2.0, 3.0]), r"size"),
    (0.5, -1, r"size -1: negative dimensions"),
    (0.5, (2, -1), r"size \(2, -1\): negative dimensions"),
    (0.5, -2 ** 70, r"size"),
    (0.5, 2 ** 70, r"size"),
    (0.5, np.int64(3), None),
    (0.5, np.uint8(3), None),
    (0.5, np.array(3), None),
    (0.5, np.array([2, 3]), None),
    (0.5, [2, 3], None),
    (0.5, (), None),
    (0.5, 0, None),
    (0.5, (0, 3), None),
    # p: a real number, or an array that casts to float64 safely
    ("0.5", None, r"p must be a real number, not str"),
    (np.str_("0.5"), None, r"p must be a real number, not str"),
    (b"0.5", None, r"p must be a real number, not bytes"),
    (None, None, r"p must be a real number, not NoneType"),
    (0.5 + 0j, None, r"p must be a real number, not complex"),
    (np.datetime64("2020"), None, r"p must be a real number"),
    (np.array(0.5 + 0j), None, r"complex128 does not cast to float64"),
    (np.array([0.5 + 0j]), None, r"complex128 does not cast"),
    (np.array("0.5"), None, r"<U3 does not cast"),
    (np.array([0.5], dtype=object), None, r"object does not cast"),
    (np.array(0.5, dtype=object), None, r"object does not cast"),
    (np.array([0.5], dtype=np.longdouble), None, r"float128 does not cast"),
    (np.nan, None, r"0 <= p < 1, got nan"),
    (np.array(np.nan), None, r"got nan"),
    ([0.5, np.nan], None, r"got nan"),
    ([None], None, r"got nan"),
    (1.0, None, r"0 <= p < 1, got 1\.0"),
    (1.5, None, r"got 1\.5"),
    (-0.1, None, r"got -0\.1"),
    (np.inf, None, r"got inf"),
    (True, None, r"got 1\.0"),
    (2 ** 80, None, r"0 <= p < 1"),
    (np.array(1.5), None, r"got 1\.5"),
    ([0.5, 1.5], None, r"got 1\.5"),
    ([0.5, "a"], None, r"could not convert"),
    (0.0, None, None),
    (0, None, None),
    (np.float32(0.5), None, None),
    (np.array(0.5), None, None),
    (np.array([0.5], dtype=">f8"), None, None),
    (np.array([0.5], dtype=np.float16), None, None),
    (np.array([0, 0], dtype=np.uint64), None, None),
    (np.array([False]), None, None),
    (__import__("decimal").Decimal("0.5"), None, None),
    (__import__("fractions").Fraction(1, 2), None, None),
    (["0.5"], None, None),
    ((0.5, 0.2), None, None),
    ([[0.5]], None, None),
    ([], None, None),
    # p against size: numpy's broadcasting
    ([0.1, 0.2], (3, 2), None),
    ([0.1, 0.2], 3, r"does not broadcast"),
    ([0.1, 0.2], (2, 1), r"does not broadcast"),
    ([[0.1], [0.2]], 3, r"does not broadcast"),
]


@pytest.mark.parametrize("p,size,message", ARGUMENTS, ids=[repr(c[:2]) for c in ARGUMENTS])
def test_arguments_are_read_as_numpys_logseries_reads_them(p, size, message):
    ours = _outcome(lambda: lg.sample(np.random.default_rng(1), p, size=size))
    theirs = _outcome(lambda: np.random.default_rng(1).logseries(p, size=size))
    # The same verdict: the same shape (a Python int for a scalar), or the
    # same exception type.
    assert ours[0] == theirs[0], (ours, theirs)
    if message is None:
        assert ours == theirs
    else:
        assert re.search(message, ours[1]), ours[1]
    # out= takes the same size as the result
    if message is None and size is not None:
        out = np.empty(np.shape(np.empty(size)), dtype=np.int64)
        assert lg.sample(np.random.default_rng(1), p, size=size, out=out) is out
