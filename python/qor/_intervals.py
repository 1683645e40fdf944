"""The likelihood-ratio intervals that a fit gives for p, 1 - p and
Fisher's alpha at any level, and its chi-square test, shared by the fit of one
sample, the fits of a table's samples and the class fit."""

import math


class _Intervals:
    """The likelihood-ratio intervals of a Fit, and of a FitTable's fits
    as arrays of a bound per sample: the class's _of_level(level) computes
    those of a level, kept in its dict _levels."""

    def _set_test(self, r):
        """The chi-square test of one fit from its results r: where it has
        no degree of freedom (the command line's "no chi-square test"), NaN,
        not a statistic of 0, which would read as a perfect fit."""
        self.degrees_of_freedom = r["degrees_of_freedom"]
        if self.degrees_of_freedom > 0:
            self.chi_square = r["chi_square"]
            self.p_value = r["p_value"]
        else:
            self.chi_square = self.p_value = math.nan

    def _at(self, level):
        if not 0.0 <= level <= 1.0:
            raise ValueError(f"level must be in [0, 1], got {level!r}")
        level = float(level)
        if level not in self._levels:
            self._levels[level] = self._of_level(level)
        return self._levels[level]

    def interval(self, level=0.95):
        """The likelihood-ratio interval for p: the p whose log-likelihood
        lies within chi2_1(level) / 2 of the maximum.  level in [0, 1]:
        (p, p) at 0, (0.0, 1.0) at 1; ValueError outside.  A FitTable gives
        arrays (lower, upper), a bound per sample, NaN for a sample of none."""
        r = self._at(level)
        return (r["low"], r["high"])

    def one_minus_p_interval(self, level=0.95):
        """1 - p at the bounds of interval(level), exact where p rounds to 1."""
        r = self._at(level)
        return (r["one_minus_high"], r["one_minus_low"])

    def fisher_alpha_interval(self, level=0.95):
        """The interval for Fisher's alpha = n / L(p) that the interval for p
        maps to (alpha falls as p rises, n held fixed)."""
        r = self._at(level)
        return (r["alpha_low"], r["alpha_high"])
