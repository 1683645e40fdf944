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
