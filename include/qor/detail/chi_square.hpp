// The upper tail of the chi-square distribution, Q(dof / 2, x / 2), for the
// goodness-of-fit tests of the command line and of the class fit.
//
// Below x / 2 = a + 1 (a = dof / 2) it is 1 - P(a, x / 2) with P by its power
// series e^-x x^a / Gamma(a + 1) sum x^n / ((a + 1) ... (a + n)), where P is
// not near 1; above, Q itself by its continued fraction
// e^-x x^a / Gamma(a) / (x + 1 - a - 1 (1 - a) / (x + 3 - a - ...)) with the
// modified Lentz method.  About 1e-15 relative in Q where Q is not tiny, to a
// few more digits lost in e^-x x^a / Gamma(a) far out.  NaN for dof = 0 or
// x NaN; 1 for x <= 0.
#ifndef QOR_DETAIL_CHI_SQUARE_HPP
#define QOR_DETAIL_CHI_SQUARE_HPP

#include <cmath>
#include <limits>

namespace qor::detail {

inline double lower_gamma_series(double a, double x) noexcept {
  double term = 1.0 / a;
  double sum = term;
  for (int n = 1; n < 100000; ++n) {
    term *= x / (a + n);
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * 1e-16) {
      break;
    }
  }
  return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

inline double upper_gamma_fraction(double a, double x) noexcept {
  constexpr double tiny = 1e-300;
  double b = x + 1.0 - a;
  double c = 1.0 / tiny;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i < 100000; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < tiny) {
      d = tiny;
    }
    c = b + an / c;
    if (std::fabs(c) < tiny) {
      c = tiny;
    }
    d = 1.0 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1.0) < 1e-16) {
      break;
    }
  }
  return h * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

inline double chi_square_survival(double x, unsigned dof) noexcept {
  if (dof == 0 || std::isnan(x)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (x <= 0.0) {
    return 1.0;
  }
  const double a = 0.5 * dof;
  const double half_x = 0.5 * x;
  if (half_x < a + 1.0) {
    return 1.0 - lower_gamma_series(a, half_x);
  }
  return upper_gamma_fraction(a, half_x);
}

}  // namespace qor::detail

#endif  // QOR_DETAIL_CHI_SQUARE_HPP
