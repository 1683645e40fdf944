// log P(X <= k) for the logarithmic distribution, from the long double
// tails of qor/detail/logarithmic_tails.hpp.
//
// log1p(-P(X > k)) where P(X > k) < 1/2: the upper tail keeps its relative
// precision where it is small, and log1p passes that precision on, with a
// factor s / ((1 - s) |log(1 - s)|) <= 1.45 on the error of s.  Elsewhere
// log P(X <= k), P(X <= k) <= 1/2 being the head the cdf sums for itself,
// where the logarithm's magnitude is at least log 2 and the error grows by
// at most 1 / log 2.  Both tails are long double sums whose own error is
// at most about an ulp of double, and the logarithms, from the double ones
// with the remainder carried (log1p_carried, log_carried), add their
// rounding; bound 4 ulps.
#ifndef QOR_DETAIL_LOGARITHMIC_LOGCDF_HPP
#define QOR_DETAIL_LOGARITHMIC_LOGCDF_HPP

#include <cmath>

#include "qor/detail/logarithmic_tails.hpp"

namespace qor::detail::logarithmic {

// k >= 1, p valid; C is per_p or constants (qor/detail/logarithmic_tails.hpp).
// Below s = 2^-16, log1p(-s) = -s (1 + s / 2 + s^2 / 3 + s^3 / 4) in long
// double, the next term below 2^-66 of the sum: no double log1p whose
// rounding, half an ulp of the result, would add to the tail's error where
// the result is -s to 16 bits.
constexpr real series_of_log1p_below = 0x1p-16L;
template <class C>
real logcdf_at(real k, const C& c) noexcept {
  const real s = sf_at<real>(k, c);
  if (s < series_of_log1p_below) {
    return -s * (1.0L + s * (0.5L + s * (reciprocal.of[3] + s * 0.25L)));
  }
  return s < 0.5L ? log1p_carried(-s) : log_carried(cdf_at(k, c));
}
inline real logcdf(real k, double p) noexcept { return logcdf_at(k, per_p{p}); }

}  // namespace qor::detail::logarithmic

#endif  // QOR_DETAIL_LOGARITHMIC_LOGCDF_HPP
