// The maximum-likelihood p of a sample mean: the root of mean(p) = m, by
// Newton's method in t = -log(1 - p), in double and then one step in long
// double, rounded once.
#ifndef QOR_DETAIL_LOGARITHMIC_MEAN_FIT_HPP
#define QOR_DETAIL_LOGARITHMIC_MEAN_FIT_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>
#include <limits>

#include "qor/detail/logarithmic_common.hpp"

namespace qor::detail::logarithmic {

// The p whose mean is m: with t = -log(1 - p) the mean is (e^t - 1) / t, so
// phi(t) = (e^t - 1) / t - 1 = m - 1, an increasing convex function of t,
// solved by Newton's method (monotone from above) from a start by its
// series (small m - 1) or by t = log(m t) (large m).
inline real fit_phi(real t, real& slope) noexcept {
  if (t < 0.0625L) {
    // phi = sum_{n>=1} t^n / (n+1)!, phi' = sum_{n>=1} n t^(n-1) / (n+1)!;
    // fourteen terms reach 2^-66 of the sum.
    real s = 0.0L;
    real ds = 0.0L;
    real power = 1.0L;      // t^(n-1)
    real factorial = 1.0L;  // (n+1)!
    for (int n = 1; n <= 14; ++n) {
      factorial *= static_cast<real>(n + 1);
      ds += static_cast<real>(n) * power / factorial;
      power *= t;
      s += power / factorial;
    }
    slope = ds;
    return s;
  }
  const real em1 = std::expm1(t);
  slope = ((t - 1.0L) * em1 + t) / (t * t);
  return em1 / t - 1.0L;
}

inline real fit(double mean_value) noexcept {
  if (std::isnan(mean_value) || std::isless(mean_value, 1.0)) {
    return std::numeric_limits<real>::quiet_NaN();
  }
  // From m = 1e15 on the root t exceeds 38, so 1 - p = e^-t < 2^-55 and p
  // rounds to 1; Newton's iterates would overflow expm1 for the largest m.
  if (!std::isless(mean_value, 1e15)) {
    return 1.0L;
  }
  const real m = static_cast<real>(mean_value);
  const real d = m - 1.0L;
  if (!(d > 0.0L)) {
    return 0.0L;
  }
  // The start, in double: the inverse series of phi = t/2 + t^2/6 + ...
  // for small m - 1, else t = log(m t + 1) iterated.
  const double dd = static_cast<double>(d);
  double td;
  if (dd < 0.5) {
    td = 2.0 * dd - (4.0 / 3.0) * dd * dd;
  } else {
    td = std::log(mean_value);
    for (int i = 0; i < 4; ++i) {
      td = std::log(mean_value * td + 1.0);
    }
  }
  // Newton's method in double to about an ulp, then one step in long double.
  for (int i = 0; i < 100; ++i) {
    double slope;
    double phi;
    if (td < 0.0625) {
      real ls;
      phi = static_cast<double>(fit_phi(static_cast<real>(td), ls));
      slope = static_cast<double>(ls);
    } else {
      // e^t - 1 from the double exp, which costs half of expm1: from
      // t = 1/16 on it keeps 2^-49 of itself, more than the steps in double
      // need to bring the root within reach of the step in long double.
      const double em1 = std::exp(td) - 1.0;
      slope = ((td - 1.0) * em1 + td) / (td * td);
      phi = em1 / td - 1.0;
    }
    const double step = (phi - dd) / slope;
    const double next = td - step;
    td = next > 0.0 ? next : 0.5 * td;
    // Newton's error after a step is phi'' / (2 phi') times the step's
    // square, at most t step^2 / 2 here: a step below 2^-30 t leaves the
    // iterate within 2^-61 t^2 of the root, so that the step which would
    // only confirm it is not taken.
    if (std::fabs(step) <= td * 0x1p-30) {
      break;
    }
  }
  // From within an ulp of double, one step of the quadratically convergent
  // iteration reaches the precision of long double.
  real t = static_cast<real>(td);
  real slope;
  t -= (fit_phi(t, slope) - d) / slope;
  return -std::expm1(-t);
}

}  // namespace qor::detail::logarithmic

#endif  // QOR_DETAIL_LOGARITHMIC_MEAN_FIT_HPP
