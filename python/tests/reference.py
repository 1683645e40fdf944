"""Reference values of the logarithmic distribution in 60-digit decimal
arithmetic (the standard library's decimal), by direct sums: P(k), the
tails, the moments and the entropy, independent of the library."""

from decimal import Decimal, getcontext, localcontext

import math

DIGITS = 60


def _ctx():
    c = getcontext().copy()
    c.prec = DIGITS
    return c


def L(p):
    with localcontext(_ctx()):
        return -(1 - Decimal(p)).ln()


def pmf(k, p):
    with localcontext(_ctx()):
        P = Decimal(p)
        return P ** k / (k * L(p))


def sf(k, p, terms=None):
    """sum_{j>k} P(j): the direct sum until the terms fall below 1e-70 of it."""
    with localcontext(_ctx()):
        P = Decimal(p)
        l = L(p)
        j = k + 1
        term = P ** j
        total = Decimal(0)
        while True:
            t = term / j
            total += t
            if t < total * Decimal("1e-70") or t == 0:
                break
            term *= P
            j += 1
        return total / l


def cdf(k, p):
    with localcontext(_ctx()):
        P = Decimal(p)
        l = L(p)
        total = Decimal(0)
        term = Decimal(1)
        for j in range(1, k + 1):
            term *= P
            total += term / j
        return total / l


def raw_moments(p, upto=4):
    """E[X^m], m = 1 .. upto, by summing k^m P(k)."""
    with localcontext(_ctx()):
        P = Decimal(p)
        l = L(p)
        sums = [Decimal(0)] * (upto + 1)
        term = Decimal(1)
        k = 1
        while True:
            term *= P
            base = term / (k * l)
            for m in range(1, upto + 1):
                sums[m] += base * Decimal(k) ** m
            if base * Decimal(k) ** upto < Decimal("1e-75") * sums[upto]:
                break
            k += 1
        return sums


def entropy(p):
    with localcontext(_ctx()):
        P = Decimal(p)
        l = L(p)
        total = Decimal(0)
        term = Decimal(1)
        k = 1
        while True:
            term *= P
            pk = term / (k * l)
            t = -pk * pk.ln()
            total += t
            if t < Decimal("1e-75") * total:
                break
            k += 1
        return total


def log1m(s):
    """log(1 - s) without the cancellation of 1 - s for tiny s."""
    with localcontext(_ctx()):
        if s > Decimal("1e-6"):
            return (1 - s).ln()
        total = Decimal(0)
        term = Decimal(1)
        for n in range(1, 20):
            term *= s
            total -= term / n
        return total


def ulps(x, exact):
    """|x - exact| in ulps of the exact value (as a double)."""
    e = float(exact)
    if exact == 0:
        return 0.0 if x == 0 else math.inf
    spacing = math.ulp(abs(e))
    return float(abs(Decimal(x) - exact) / Decimal(spacing))


# --- Sums over ranges of k, in mpmath at 40 digits -------------------------
#
# With L = -log(1 - p) and T(a) = sum_{k>=a} p^k / k = p^a Phi(p, 1, a)
# (Lerch's transcendent):
#   P(a <= X <= b)        = (T(a) - T(b + 1)) / L,
#   sum_{a<=k<=b} k P(k)  = (p^a - p^(b+1)) / ((1 - p) L),
#   E[X^2] = p / ((1 - p)^2 L),  Var X = p (L - p) / ((1 - p) L)^2,
#   E[cos X] = -Re log(1 - p e^i) / L = -log|1 - p e^i| / L.


def _mp():
    import mpmath

    mpmath.mp.dps = 40
    return mpmath


def mp_tail(p, a):
    """T(a) = sum_{k>=a} p^k / k."""
    mp = _mp()
    P = mp.mpf(p)
    return P ** a * mp.lerchphi(P, 1, a)


def mp_probability(p, a, b=None):
    """P(a <= X <= b), b = None for no upper bound."""
    mp = _mp()
    L = -mp.log1p(-mp.mpf(p))
    upper = 0 if b is None else mp_tail(p, b + 1)
    return (mp_tail(p, a) - upper) / L


def mp_first_moment(p, a=1, b=None):
    """sum_{a<=k<=b} k P(k)."""
    mp = _mp()
    P = mp.mpf(p)
    L = -mp.log1p(-P)
    upper = 0 if b is None else P ** (b + 1)
    return (P ** a - upper) / ((1 - P) * L)


def mp_moments(p):
    """(E[X], E[X^2], Var X, E[cos X])."""
    mp = _mp()
    P = mp.mpf(p)
    L = -mp.log1p(-P)
    mean = P / ((1 - P) * L)
    second = P / ((1 - P) ** 2 * L)
    var = P * (L - P) / ((1 - P) * L) ** 2
    cos = -mp.log(abs(1 - P * mp.exp(1j))) / L
    return mean, second, var, cos


def mp_power_moment(p, m):
    """E[X^m] = Li_{1-m}(p) / L."""
    mp = _mp()
    P = mp.mpf(p)
    return mp.polylog(1 - m, P) / -mp.log1p(-P)
