// The exponential integral and its relatives, for y > 0:
//
//   E1(y)  = int_1^inf e^(-y u) / u du,
//   Ein(y) = E1(y) + gamma + log y = sum_{n>=1} (-1)^(n+1) y^n / (n n!),
//   K(y)   = -dE_s(y)/ds at s = 1 = int_1^inf e^(-y u) log(u) / u du,
//
// E1 and K scaled by e^y, so that they neither underflow nor lose their
// relative precision for large y.
//
// - ein(y), 0 < y <= 2: the series, its coefficients tabulated, its length
//   from the quarter binade of y, as odd and even powers in two Horner chains;
//   in long double up to y = 1/4 the first three terms and the rest in double
//   in one chain of fixed length, and in double up to 1/64 one fixed chain
//   (ein_near_zero), where a length that varies costs more than the terms
//   it saves.  The sum of its terms' magnitudes is less than three times its value, so
//   that it stays within 2^-62 of its value in long double (2^-51 in double).
// - e1_series(y), 0 < y <= 1/4: E1(y) = Ein(y) - gamma - log y unscaled, for
//   sums that need E1 itself, to 2^-58 in long double, 2^-52.4 from double
//   terms summed in long double.
// - scaled_e1(y): for y <= 1/4 the series, e^y (Ein(y) - gamma - log y), whose
//   terms cancel to no less than 2^-6 of their size, with log y from the
//   reduced logarithm; up to 2^16 a polynomial for each quarter binade of
//   y, fitted in quad precision (scaled_e1_table.hpp, written by
//   tests/generate_scaled_e1_table.cpp); beyond, five terms of the
//   asymptotic series.  In long double the series is within 2^-52.5 of its
//   value, the rounding of the double exp that scales it (the unscaled sum
//   is within 2^-58 absolutely), the polynomials within 2^-60, the
//   asymptotic series 2^-63; in double 2^-48 and 2^-52 (measured against
//   quad precision on both sides of y = 1/4 and 2^16, at every quarter binade
//   below 1/4 and at both edges of every piece above).
//   scaled_e1_by_pieces_of_sum(hi, lo) gives the pieces' value for y = hi +
//   lo as its leading coefficient and the rest apart, for a caller that
//   finishes the sum after its calls of the double functions.
// - scaled_e1_and_k(y): e^y E1(y) and e^y K(y) together; for y <= 6 both
//   series in one pass, above the continued fraction of E_s carried with its
//   derivative in s.  The series of K cancels to 2^-15 of its terms at y = 6,
//   so that below 6 E1 is within 2^-49 and K within 2^-45 of their values;
//   above, where the fraction runs in double from the back without a
//   division a step, E1 within 2^-51 and K within 2^-48 (its numerator
//   N_0' N_1 - N_0 N_1' cancels by up to three bits; measured from y = 6
//   to 300): enough where they are weighed by e^-y against a larger sum,
//   as in sum_{k>=16} e^(-eps k) log(k) / k.
// - exp_carried(y): e^y for long double y from the double exp (expm1 below
//   2^-5), to the double's rounding of e^y, a fifth of the time of the long
//   double exp; with T = double, the double exp.
//
// For T = double the same routes run in double, to a few ulps of double.
#ifndef QOR_DETAIL_SPECIAL_EXPONENTIAL_INTEGRAL_HPP
#define QOR_DETAIL_SPECIAL_EXPONENTIAL_INTEGRAL_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>
#include <limits>
#include <type_traits>

#include "qor/detail/special/common.hpp"
#include "qor/detail/special/reduced_log.hpp"
#include "qor/detail/special/scaled_e1_table.hpp"

namespace qor::detail::special {

// Ein(y) = E1(y) + gamma + log y = sum_{n>=1} (-1)^(n+1) y^n / (n n!), y <= 2.
// The coefficients 1 / (n n!) are tabulated, and the sum is split into its
// odd and even powers, y (E(y^2) - y O(y^2)), two Horner chains of positive
// terms that run side by side.  The number of terms comes from the binade
// of y: the first term below the series' tolerance at the top of the binade.
constexpr int ein_terms = 30;  // 2^30 / (30 30!) < 2^-70
struct ein_table {
  real coefficient[ein_terms + 1]{};  // index n: 1 / (n n!)
  constexpr ein_table() {
    real factorial = 1.0L;
    for (int n = 1; n <= ein_terms; ++n) {
      factorial *= static_cast<real>(n);
      coefficient[n] = 1.0L / (static_cast<real>(n) * factorial);
    }
  }
};
inline constexpr ein_table ein_coefficients{};
// The same rounded to double, for the chains that run in double.
struct ein_double_table {
  double coefficient[ein_terms + 1]{};
  constexpr ein_double_table() {
    for (int n = 1; n <= ein_terms; ++n) {
      coefficient[n] = static_cast<double>(ein_coefficients.coefficient[n]);
    }
  }
};
inline constexpr ein_double_table ein_coefficients_in_double{};

// Terms needed for y in each quarter binade from 2^-64 to 4.
template <class T>
inline constexpr quarter_binade_terms<66> ein_degrees{ein_coefficients.coefficient, ein_terms,
                                                      static_cast<real>(series_tolerance<T>())};

// The terms of the series from y^first to y^n, in T:
//   (-1)^(first+1) y^first (E(z) - y O(z)),  z = y^2,
// E = c_first + c_(first+2) z + ..., O = c_(first+1) + c_(first+3) z + ...,
// two Horner chains from the top down.
template <class T>
T ein_sum(T y, int first, int n) noexcept {
  const T z = y * y;
  T even = 0;
  T odd = 0;
  int top = n;
  if ((top - first) % 2 != 0) {
    odd = static_cast<T>(ein_coefficients.coefficient[top]);
    --top;
  }
  for (int m = top; m >= first; m -= 2) {
    even = even * z + static_cast<T>(ein_coefficients.coefficient[m]);
    if (m > first) {
      odd = odd * z + static_cast<T>(ein_coefficients.coefficient[m - 1]);
    }
  }
  T power = y;
  for (int i = 1; i < first; ++i) {
    power *= y;
  }
  const T sum = power * (even - y * odd);
  return first % 2 != 0 ? sum : -sum;
}

// Up to y = 1/4 in long double the first three terms, y - y^2 / 4 + y^3 / 18,
// carry the precision and the rest, below y^4 / 96 <= 2^-8.5 y, runs in
// double: its roundings, 2^-52 of it, are below 2^-63 of the sum, at half
// the time of the long double chains.
constexpr double ein_leading_terms_up_to = 0.25;

// Up to y = 1/64 Ein's terms to y^8 suffice, their first left out below
// 2^-69 of the sum (ein_near_zero, ein_from_fourth_term).
constexpr double ein_near_zero_up_to = 0x1p-6;

// The terms from y^4 on, in double, for 0 < y <= 1/4 in one chain of fixed
// length: to y^8 up to 1/64 and to y^14 above, the first term left out
// below 2^-69 of the sum either way.
inline double ein_from_fourth_term(double y) noexcept {
  const double* c = ein_coefficients_in_double.coefficient;
  // y^4 (-c_4 + y (c_5 - y (c_6 - ... - y c_top))), from the top, written out.
  double chain = c[8];
  if (y > ein_near_zero_up_to) {
    chain = c[13] - y * c[14];
    chain = c[12] - y * chain;
    chain = c[11] - y * chain;
    chain = c[10] - y * chain;
    chain = c[9] - y * chain;
    chain = c[8] - y * chain;
  }
  chain = c[7] - y * chain;
  chain = c[6] - y * chain;
  chain = c[5] - y * chain;
  const double y2 = y * y;
  return y2 * y2 * (-c[4] + y * chain);
}

template <class T = real>
T ein_series(T y) noexcept {
  if constexpr (std::numeric_limits<T>::digits > std::numeric_limits<double>::digits) {
    if (y <= static_cast<T>(ein_leading_terms_up_to)) {
      const T y2 = y * y;
      return (y - y2 * static_cast<T>(0.25L) + y2 * y * ein_coefficients.coefficient[3]) +
             static_cast<T>(ein_from_fourth_term(static_cast<double>(y)));
    }
  }
  return ein_sum(y, 1, ein_degrees<T>.of(static_cast<double>(y)));
}

// In double for 0 < y <= 1/64 the terms to y^8 in one chain, y (c_1 - y (c_2
// - ...)), whose first term left out, y^9 / (9 9!), is below 2^-75: a fixed
// length, where the tabulated one costs a branch that the few terms it
// saves at small y do not repay; for callers that know y is that small.
inline double ein_near_zero(double y) noexcept {
  const double* c = ein_coefficients_in_double.coefficient;
  // c_1 - y (c_2 - y (... - y c_8)), from the top, written out.
  double chain = c[7] - y * c[8];
  chain = c[6] - y * chain;
  chain = c[5] - y * chain;
  chain = c[4] - y * chain;
  chain = c[3] - y * chain;
  chain = c[2] - y * chain;
  chain = c[1] - y * chain;
  return y * chain;
}

template <class T = real>
T ein(T y) noexcept {
  if constexpr (std::is_same_v<T, double>) {
    if (y <= ein_near_zero_up_to) {
      return ein_near_zero(y);
    }
  }
  return ein_series(y);
}

// e^y to within the double exp's rounding: for long double y,
// e^y = e^hi (1 + lo) with hi = y rounded to double and |lo| <= 2^-53 |y|,
// whose neglected lo^2 / 2 is below 2^-100.  A sum scaled by e^y that then
// enters a double result unamplified loses at most half an ulp to it, at a
// fifth of the time of the long double exp.
//
// Below y = 2^-5, where e^y rounds to within 2^-53 of 1 and the double exp
// would leave half an ulp of the result to its rounding, 1 + expm1(hi)
// carries it to 2^-58: a result near 1/2 formed in double from a sum so
// scaled at tiny y would pass that half ulp on doubled (2.7 ulps in the
// logarithm of a tail sum, before this).
template <class T>
T exp_carried(T y) noexcept {
  if constexpr (std::numeric_limits<T>::digits > std::numeric_limits<double>::digits) {
    const auto hi = static_cast<double>(y);
    const T e = std::fabs(hi) < 0x1p-5 ? T(1) + static_cast<T>(std::expm1(hi)) : static_cast<T>(std::exp(hi));
    return e * (T(1) + (y - static_cast<T>(hi)));
  } else {
    return std::exp(y);
  }
}

// e^y E1(y) for 1/4 < y < 2^16 from the polynomials of scaled_e1_table.hpp,
// one for each quarter binade of y, in t = (y - centre) / half-width in
// [-1, 1]: in long double c_0 + t (c_1 + t (c_2 + t R(t))) with c_0 .. c_2
// in long double and R(t), at most 0.15% of the sum, in double, its odd and
// even powers in two Horner chains; in double (Chain = double) as below.  R's roundings, a few 2^-53 of it,
// cost 2^-61 of the sum, the rest 2^-63 in long double and the cut series 2^-66 (measured against quad
// precision at both edges and the middle of every piece).  A fifth of the time of the continued fraction,
// whose every step divides.
struct scaled_e1_double_table {
  double coefficient[scaled_e1_pieces][scaled_e1_most_terms]{};
  constexpr scaled_e1_double_table() {
    for (int q = 0; q < scaled_e1_pieces; ++q) {
      for (int j = 0; j < scaled_e1_table[q].terms; ++j) {
        coefficient[q][j] = static_cast<double>(scaled_e1_table[q].coefficient[j]);
      }
    }
  }
};
inline constexpr scaled_e1_double_table scaled_e1_in_double{};

// e^y E1(y) on the pieces for y = hi + lo given as two doubles, |lo| <=
// 2^-53 |hi|, as c_0 (in long double) and the rest, t (c_1 + c_2 t + ... +
// c_16 t^15) in double (zeros past the piece's terms), by Estrin's scheme,
// whose chain is four products deep where Horner's is fifteen: a tail that
// waits for this value (the quantiles' checks) waits a third as long.  t =
// (hi - centre) / half-width + lo / half-width, the first exact (hi and the
// centre share a binade, the half-width is a power of two), within 2^-54
// of itself.  The rest is at most 1/8 of the sum (c_1 is the slope over
// half a quarter binade) and rounds to 2^-55 of it, where the tails need
// no more; a caller that keeps the two apart can finish the sum after its
// calls of the double functions, with no long double held across them.
struct scaled_e1_parts {
  real leading;
  double rest;
};
inline scaled_e1_parts scaled_e1_by_pieces_of_sum(double hi, double lo) noexcept {
  static_assert(scaled_e1_most_terms == 17, "Estrin's scheme below takes c_1 .. c_16");
  int q = quarter_binade(hi) - 4 * scaled_e1_first_binade;
  q = q < 0 ? 0 : (q > scaled_e1_pieces - 1 ? scaled_e1_pieces - 1 : q);
  const scaled_e1_piece& piece = scaled_e1_table[q];
  const auto centre = static_cast<double>(piece.centre);
  const auto inverse_half_width = static_cast<double>(piece.inverse_half_width);
  const double t = (hi - centre) * inverse_half_width + lo * inverse_half_width;
  const double* c = scaled_e1_in_double.coefficient[q];
  const double t2 = t * t;
  const double t4 = t2 * t2;
  const double t8 = t4 * t4;
  const double low =
      ((c[1] + c[2] * t) + (c[3] + c[4] * t) * t2) + ((c[5] + c[6] * t) + (c[7] + c[8] * t) * t2) * t4;
  const double high =
      ((c[9] + c[10] * t) + (c[11] + c[12] * t) * t2) + ((c[13] + c[14] * t) + (c[15] + c[16] * t) * t2) * t4;
  return {piece.coefficient[0], t * (low + high * t8)};
}

// With Chain = double the parts above, of y split into two doubles; in long
// double throughout c_0 + t (c_1 + t (c_2 + t R(t))) as described first.
template <class T, class Chain = T>
inline T scaled_e1_by_pieces(T y) noexcept {
  if constexpr (std::is_same_v<Chain, double>) {
    const auto hi = static_cast<double>(y);
    const scaled_e1_parts parts = scaled_e1_by_pieces_of_sum(hi, static_cast<double>(y - static_cast<T>(hi)));
    return static_cast<T>(parts.leading) + static_cast<T>(parts.rest);
  } else {
    int q = quarter_binade(static_cast<double>(y)) - 4 * scaled_e1_first_binade;
    q = q < 0 ? 0 : (q > scaled_e1_pieces - 1 ? scaled_e1_pieces - 1 : q);
    const scaled_e1_piece& piece = scaled_e1_table[q];
    const T t = (y - static_cast<T>(piece.centre)) * static_cast<T>(piece.inverse_half_width);
    const auto td = static_cast<double>(t);
    const double* d = scaled_e1_in_double.coefficient[q] + 3;  // R(t) = sum_i d_i t^i
    const double z = td * td;
    // R = E(z) + t O(z), E of the even i, O of the odd, from the top down.
    int top = piece.terms - 4;
    double odd = 0.0;
    if (top % 2 != 0) {
      odd = d[top];
      --top;
    }
    double even = d[top];
    for (int m = top; m >= 2; m -= 2) {
      even = even * z + d[m - 2];
      odd = odd * z + d[m - 1];
    }
    const double r = even + td * odd;
    return static_cast<T>(piece.coefficient[0]) +
           t * (static_cast<T>(piece.coefficient[1]) +
                t * (static_cast<T>(piece.coefficient[2]) + t * static_cast<T>(r)));
  }
}

// Beyond y = 2^16 the asymptotic series of e^y E1(y),
// (1 / y) (1 - 1! / y + 2! / y^2 - 3! / y^3 + 4! / y^4), whose next term
// is below 120 2^-80 = 2^-73 of it.
constexpr double scaled_e1_asymptotic_from = 0x1p16;

// E1(y) = Ein(y) - gamma - log y for 0 < y <= 1/4, where its terms cancel
// to no less than 2^-6 of their size (at y = 4 it would be 2^-10, too many
// of the 11 spare bits of long double).  For T = long double with log y from
// the reduced logarithm, within 2^-58 of its value; for T = double the
// terms in double, summed in Sum: in long double, the double log's rounding,
// half an ulp of |log y| <= 4/3 E1(y), and Ein's, a few 2^-53 of Ein(y) <=
// E1(y) / 4, leave E1 within 2^-52.4 of itself.
constexpr double e1_series_up_to = 0.25;
template <class T = real, class Sum = T>
Sum e1_series(T y) noexcept {
  T log_y;
  if constexpr (std::is_same_v<T, real>) {
    log_y = log_reduced(y);
  } else {
    log_y = std::log(y);
  }
  return static_cast<Sum>(ein(y)) - static_cast<Sum>(euler_gamma) - static_cast<Sum>(log_y);
}

// e^y E1(y), y > 0.  For y <= 1/4 the series, scaled; up to 2^16 the
// polynomials of its quarter binades, which above 1/4 cost less than the
// series' logarithm and exponential, their terms after the first in Chain;
// beyond, the asymptotic series.
template <class T = real, class Chain = T>
T scaled_e1(T y) noexcept {
  if (y <= static_cast<T>(e1_series_up_to)) {
    return exp_carried(y) * e1_series(y);
  }
  if (y < static_cast<T>(scaled_e1_asymptotic_from)) {
    return scaled_e1_by_pieces<T, Chain>(y);
  }
  const T r = T(1) / y;
  return r * (T(1) - r * (T(1) - T(2) * r * (T(1) - T(3) * r * (T(1) - T(4) * r))));
}

// e^y E1(y) and e^y K(y), K(y) = int_1^inf e^(-y u) log(u) / u du = -dE_s(y)/ds
// at s = 1.  For y <= 6 the series K = (log y + gamma)^2 / 2 + pi^2 / 12 -
// sum_n (-1)^(n+1) y^n / (n^2 n!), with E1's; above, the continued fraction of E_s,
// 1 / (y + s - 1 s / (y + s + 2 - 2 (s + 1) / (y + s + 4 - ...))), carried
// with its derivative in s.
struct e1_and_k {
  real e1;
  real k;
};
// A sum that needs these from k = 16 on, at y = 16 eps, weighs them by
// e^-y: the series' cancellation, 2^-15 of its terms at y = 6, costs
// 2^-57 of that sum.
inline e1_and_k scaled_e1_and_k(real y) noexcept {
  if (y <= 6.0L) {
    // Both series in one pass: y^n / (n n!) for E1, y^n / (n^2 n!) for K.
    real term = 1.0L;
    real sum_e1 = 0.0L;
    real sum_k = 0.0L;
    for (int n = 1; n < reciprocal_count; ++n) {
      term *= y * reciprocal.of[n];
      const real t = term * reciprocal.of[n];
      const real u = t * reciprocal.of[n];
      sum_e1 += (n % 2 != 0) ? t : -t;
      sum_k += (n % 2 != 0) ? u : -u;
      if (t < tiny_relative) {
        break;
      }
    }
    const real g = log_reduced(y) + euler_gamma;
    const real scale = exp_carried(y);
    return {scale * (sum_e1 - g), scale * (0.5L * g * g + pi_squared_over_12 - sum_k)};
  }
  // 2^-53 suffices under the weight e^-y <= e^-6: measured against a depth
  // of 400, 24 steps at y = 6 and 16 at y = 11, for E1 and K alike.
  // The same weight lets the fraction run in double: its roundings, up to
  // 2^-48 of K and 2^-51 of E1, under e^-6, are below 2^-56 of the sum.
  const int depth = 7 + static_cast<int>(110.0L / y);
  // The convergent t = b_0 + a_1 / (b_1 + a_2 / (b_2 + ... + a_N / b_N)),
  // b_n = y + s + 2n, a_n = -n (s + n - 1) at s = 1, from the back as the
  // ratio t_n = N_n / N_(n+1) of N_(n-1) = b_(n-1) N_n + a_n N_(n+1)
  // (N_N = b_N, N_(N+1) = 1), with the derivatives in s beside: the
  // evaluation from the back, stable, without the division at every step,
  // whose chain was most of an entropy's time; e^y E1 = 1 / t_0 = N_1 / N_0
  // and e^y K = t_0' / t_0^2 = (N_0' N_1 - N_0 N_1') / N_0^2.  The N_n grow
  // as the product of the b_n, below 10^50 at these depths.
  const auto yd = static_cast<double>(y);
  double n_this = yd + static_cast<double>(2 * depth + 1);  // N_n, N_(n+1), their derivatives
  double n_next = 1.0;
  double dn_this = 1.0;
  double dn_next = 0.0;
  for (int n = depth; n >= 1; --n) {
    const auto nn = static_cast<double>(n);
    const double an = -nn * nn;                             // derivative -n
    const double bn = yd + static_cast<double>(2 * n - 1);  // b_(n-1), derivative 1
    const double n_before = bn * n_this + an * n_next;
    const double dn_before = n_this + bn * dn_this - nn * n_next + an * dn_next;
    n_next = n_this;
    n_this = n_before;
    dn_next = dn_this;
    dn_this = dn_before;
  }
  const double inverse = 1.0 / n_this;
  return {static_cast<real>(n_next * inverse),
          static_cast<real>((dn_this * n_next - n_this * dn_next) * inverse * inverse)};
}

}  // namespace qor::detail::special

#endif  // QOR_DETAIL_SPECIAL_EXPONENTIAL_INTEGRAL_HPP
