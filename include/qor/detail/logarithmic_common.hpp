// What the logarithmic distribution's functions share: the validation of p,
// L = -log(1 - p), L - p and eps = -log p, and, named into the
// distribution's namespace, the special functions of qor/detail/special/
// that its sums are built from.
#ifndef QOR_DETAIL_LOGARITHMIC_COMMON_HPP
#define QOR_DETAIL_LOGARITHMIC_COMMON_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>
#include <limits>

#include "qor/detail/special/bernoulli.hpp"
#include "qor/detail/special/common.hpp"
#include "qor/detail/special/euler_maclaurin.hpp"
#include "qor/detail/special/exponential_integral.hpp"
#include "qor/detail/special/reduced_log.hpp"

namespace qor::detail::logarithmic {

// The special functions the distribution's sums are built from.
using special::binade;
using special::bits_of;
using special::carried_log;
using special::e1_and_k;
using special::e1_series;
using special::e1_series_up_to;
using special::ein;
using special::ein_near_zero;
using special::ein_near_zero_up_to;
using special::euler_gamma;
using special::euler_maclaurin_start;
using special::euler_maclaurin_terms;
using special::log1p_carried;
using special::log_carried;
using special::log_carried_parts;
using special::log_of;
using special::log_reduced;
using special::log_reduced_of_double;
using special::minus_log_upper_half;
using special::pi_squared_over_12;
using special::quarter_binade;
using special::real;
using special::reciprocal;
using special::reciprocal_correction;
using special::reciprocal_terms;
using special::reciprocal_terms_at_sixteen;
using special::scaled_correction_of_small_y;
using special::scaled_e1;
using special::scaled_e1_and_k;
using special::scaled_e1_asymptotic_from;
using special::scaled_e1_by_pieces_of_sum;
using special::scaled_e1_parts;
using special::series_tolerance;
using special::sixteen;
using special::sixteen_degree;
using special::sixteen_degrees;
using special::sixteen_index;
using special::slope_of_correction;
using special::tiny_relative;
// A whole k >= 0 held in a long double as an integer type that holds it,
// through double below 2^53: on x86-64 the conversion of a long double to
// an integer sets the x87 rounding mode and restores it, two control-word
// loads that stall the pipeline longer than a tail's arithmetic takes.
template <class Integer>
Integer integer_of(real k) noexcept {
  return k < 0x1p53L ? static_cast<Integer>(static_cast<double>(k)) : static_cast<Integer>(k);
}

// 0 < p < 1, tested quietly: a NaN raises nothing.
inline bool valid_p(double p) noexcept { return std::isgreater(p, 0.0) && std::isless(p, 1.0); }

// f(p) rounded to double for 0 < p < 1, else NaN: the validation that
// every function of p shares.
template <class F>
double of_valid_p(double p, F f) noexcept {
  return valid_p(p) ? static_cast<double>(f(p)) : std::numeric_limits<double>::quiet_NaN();
}

// The same for a function of k and p, with its value at k = 0.
template <class K, class F>
double of_valid_p_and_k(double p, K k, double at_zero, F f) noexcept {
  return of_valid_p(
      p, [&](double q) { return k == 0 ? static_cast<real>(at_zero) : f(static_cast<real>(k), q); });
}

// L = -log(1 - p).  log1p keeps the relative precision of small p.
template <class T>
T log_reciprocal_complement(T p) noexcept {
  return -std::log1p(-p);
}

// L - p = sum_{j>=2} p^j / j, given L.  Below 1/16 by its series, in
// Horner form (18 terms reach 2^-66 of the sum); above, L - p loses at most
// log2(2 / p) < 6 of the 64 bits.
inline real log_reciprocal_complement_minus_p(real p, real L) noexcept {
  if (p < 0.0625L) {
    real s = 0.0L;
    for (int j = 20; j >= 2; --j) {
      s = s * p + reciprocal.of[j];
    }
    return s * p * p;
  }
  return L - p;
}
inline real log_reciprocal_complement_minus_p(real p) noexcept {
  return log_reciprocal_complement_minus_p(p, p < 0.0625L ? 0.0L : log_reciprocal_complement(p));
}

// eps = -log p, from 1 - p, which is exact in binary for p >= 1/2.
template <class T>
T minus_log(T p) noexcept {
  return p >= T(0.5) ? -std::log1p(p - T(1)) : -std::log(p);
}

}  // namespace qor::detail::logarithmic

#endif  // QOR_DETAIL_LOGARITHMIC_COMMON_HPP
