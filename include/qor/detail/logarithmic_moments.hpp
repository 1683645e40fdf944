// The logarithmic distribution's mean, variance, skewness and excess
// kurtosis, in closed forms of p / L and (L - p) / L that keep their
// relative precision as p tends to 0, where the textbook forms cancel.
#ifndef QOR_DETAIL_LOGARITHMIC_MOMENTS_HPP
#define QOR_DETAIL_LOGARITHMIC_MOMENTS_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>

#include "qor/detail/logarithmic_common.hpp"

namespace qor::detail::logarithmic {

// Moments from r = p / L and d = 1 - r = (L - p) / L, which keeps the
// relative precision of the small central moments at small p:
//   mean = r / (1 - p),  variance = r d / (1 - p)^2,
//   skewness = (p - d + 2 d^2) / (sqrt(r) d^(3/2)),
//   excess kurtosis = (p^2 + d (1 + 4 p) - 3 d^2 + 3 d^3) / (r d^2) - 3.
struct moment_parts {
  real p, w, r, d, L, L_minus_p;
};
inline moment_parts parts(double p) noexcept {
  const real P = static_cast<real>(p);
  const real L = log_reciprocal_complement(P);
  const real D = log_reciprocal_complement_minus_p(P, L);
  return {P, 1.0L - P, P / L, D / L, L, D};
}
inline real mean(double p) noexcept {
  const moment_parts m = parts(p);
  return m.r / m.w;
}
inline real variance(double p) noexcept {
  const moment_parts m = parts(p);
  return m.r * m.d / (m.w * m.w);
}
inline real skewness(double p) noexcept {
  const moment_parts m = parts(p);
  return (m.p - m.d + 2.0L * m.d * m.d) / (std::sqrt(m.r) * m.d * std::sqrt(m.d));
}
inline real kurtosis_excess(double p) noexcept {
  const moment_parts m = parts(p);
  const real d = m.d;
  return (m.p * m.p + d * (1.0L + 4.0L * m.p) + d * d * (3.0L * d - 3.0L)) / (m.r * d * d) - 3.0L;
}

}  // namespace qor::detail::logarithmic

#endif  // QOR_DETAIL_LOGARITHMIC_MOMENTS_HPP
