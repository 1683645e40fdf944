// The logarithmic distribution's tails: P(X > k), P(X <= k) and
// log P(X > k), for k >= 1 and 0 < p < 1.
//
// With L = -log(1 - p) = sum_{j>=1} p^j / j, the upper tail is
//
//   P(X > k) = T(k) / L,   T(k) = sum_{j>k} p^j / j = p^a Phi(a),   a = k + 1,
//
// where Phi(a) = sum_{i>=0} p^i / (a + i) is the Lerch transcendent.  Phi
// never underflows, so log P(X > k) = a log p + log Phi(a) - log L stays
// finite far beyond the range of doubles.  Phi is summed directly for
// p < 1/2 (at most 66 terms, a ratio of p between them) and by the
// Euler-Maclaurin formula for p >= 1/2, where with eps = -log p
//
//   sum_{j>=b} e^(-eps j) / j = E1(eps b) + f(b) / 2 - sum_m B_2m / (2m)! f^(2m-1)(b),
//
// f(x) = e^(-eps x) / x, after a direct sum up to b = 16.  The Bernoulli
// terms fall like (eps / 2 pi)^2m and (2m / 2 pi b)^2m, so twelve of them
// reach the 64 bits of long double for eps <= log 2.  The cost is bounded in
// k and in 1 / (1 - p).
//
// The sums are carried in long double and rounded to double once.  On
// x86-64 that carries 64 bits, 11 more than the result: the cancellations
// that remain (1 - P(X > k) for the cdf, E1 near its zero crossing of
// -gamma - log y) cost fewer than those 11.  What passes its error
// unamplified into the result comes from the double functions, which cost a
// fifth of the long double ones: p^k and L in the upper tail below p = 1/2
// and p^k beyond y = 32 above (where eps and L are carried, and p^k below
// 32), e^y, eps, L and the logarithm in log P(X > k) away from 0, the small
// Euler-Maclaurin terms.  Where long double is double (some ABIs) the same code runs with a
// few ulps more error.
#ifndef QOR_DETAIL_LOGARITHMIC_TAILS_HPP
#define QOR_DETAIL_LOGARITHMIC_TAILS_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>
#include <type_traits>

#include "qor/detail/logarithmic_common.hpp"
#include "qor/detail/logarithmic_pdf_accurate.hpp"

namespace qor::detail::logarithmic {

// Phi(a) with T(a) = p^a Phi(a), and the slope d log T / da, for real a >= 1.
template <class T = real>
struct tail_value {
  T phi;
  T slope;
};

template <class T = real>
tail_value<T> scaled_tail(T a, T p, T eps) noexcept {
  T phi = 0;
  T dphi = 0;  // -sum p^i / (a + i)^2
  T power = 1;
  if (p < T(0.5)) {
    for (int i = 0; i < 200; ++i) {
      const T inv = T(1) / (a + static_cast<T>(i));
      const T term = power * inv;
      phi += term;
      dphi -= term * inv;
      if (term < series_tolerance<T>() * phi) {
        break;
      }
      power *= p;
    }
    return {phi, -eps + dphi / phi};
  }
  T b = a;
  while (b < static_cast<T>(euler_maclaurin_start)) {
    const T inv = T(1) / b;
    phi += power * inv;
    dphi -= power * inv * inv;
    power *= p;
    b += T(1);
  }
  const T head = phi;
  // The direct sum ends at 16 for integer a below it (b > 16 only for a
  // real a, in the quantiles' Newton steps, or a beyond 16).
  const euler_maclaurin_terms<T> em = b <= static_cast<T>(euler_maclaurin_start)
                                          ? reciprocal_terms_at_sixteen(eps)
                                          : reciprocal_terms(b, eps);
  phi += power * (scaled_e1(eps * b) + em.correction);
  // dT/da = p^a (-eps head + dphi + power * e^(eps b) dT/db)
  return {phi, (-eps * head + dphi + power * em.slope) / phi};
}

// Phi(b) = e^y E1(y) + C(b) for b > 16 by Euler-Maclaurin, y = eps b, C the
// correction: below 1/30 of Phi, in double, whose rounding is 2^-58 of Phi.
// E1's polynomials above y = 1/4 have their terms after the first in
// double, to 2^-55 of Phi.
inline real phi_beyond_sixteen(real b, real eps) noexcept {
  return scaled_e1<real, double>(eps * b) +
         static_cast<real>(reciprocal_correction(static_cast<double>(b), static_cast<double>(eps)));
}

// Phi(a) = sum_{i>=0} p^i / (a + i) for p < 1/2, directly: at most 66
// terms, a ratio of p between them.  The first six in long double, the
// rest, below p^6 / (1 - p) < 2^-5 of the first, in double, whose
// roundings are below 2^-57 of Phi and whose divisions cost a quarter of
// the long double ones; the terms stop below 2^-66 of Phi.
inline real phi_direct(real a, real p) noexcept {
  real head = 0.0L;
  real power = 1.0L;
  for (int i = 0; i < 6; ++i) {
    head += power / (a + static_cast<real>(i));
    power *= p;
  }
  const auto pd = static_cast<double>(p);
  const auto ad = static_cast<double>(a);
  const double negligible = static_cast<double>(series_tolerance<real>() * head);
  auto term_power = static_cast<double>(power);
  double rest = 0.0;
  for (int i = 6; i < 200; ++i) {
    const double term = term_power / (ad + static_cast<double>(i));
    rest += term;
    if (term < negligible) {
      break;
    }
    term_power *= pd;
  }
  return head + static_cast<real>(rest);
}

// Phi(a) alone, as scaled_tail gives it but without the slope, whose
// Euler-Maclaurin terms need a second recurrence: for the tails themselves.
inline real scaled_sum(real a, real p, real eps) noexcept {
  if (p < 0.5L) {
    return phi_direct(a, p);
  }
  real phi = 0.0L;
  real power = 1.0L;
  if (a > euler_maclaurin_start) {
    return phi_beyond_sixteen(a, eps);
  }
  real b = a;
  while (b < euler_maclaurin_start) {
    phi += power / b;
    power *= p;
    b += 1.0L;
  }
  const real beyond = b <= euler_maclaurin_start
                          ? scaled_e1(eps * b) + reciprocal_terms_at_sixteen(eps).correction
                          : phi_beyond_sixteen(b, eps);
  return phi + power * beyond;
}

// P(X > 1) = (L - p) / L = D / (p + D) with D = L - p, by its series below
// p = 1/16, where no logarithm is needed.
inline real tail_beyond_one(real p) noexcept {
  const real D = p < 0.0625L ? log_reciprocal_complement_minus_p(p, 0.0L) : log_reciprocal_complement(p) - p;
  return D / (p + D);
}

// log P(X > k) = -eps a + log(Phi(a) / L), a = k + 1, all in long double.
inline real log_tail_in_long_double(real a, real p) noexcept {
  const real eps = minus_log(p);
  return -eps * a + std::log(scaled_sum(a, p, eps) / log_reciprocal_complement(p));
}

// Below 2^53 a double holds k + 1 exactly, and double pow and log1p, each
// within an ulp, serve the upper tail; beyond (64-bit k in C++, with p
// within 1e-13 of 1) long double does.
constexpr real exact_in_double = 0x1p53L;

// eps = -log p to 2^-63 for 1 - p = d < 2^-10 (any p, to a few ulps of
// double, elsewhere): d + d^2 (1/2 + d / 3 + ... + d^5 / 7), the bracket in double.
inline real minus_log_near_one(double p) noexcept {
  const double d = 1.0 - p;
  if (!(d < 0x1p-10)) {
    return static_cast<real>(minus_log(p));
  }
  const double bracket = 0.5 + d * (1.0 / 3.0 + d * (0.25 + d * (0.2 + d * (1.0 / 6.0 + d * (1.0 / 7.0)))));
  return static_cast<real>(d) + static_cast<real>(d * d) * static_cast<real>(bracket);
}

// A long double as two doubles whose sum it is.
struct double_pair {
  double hi;
  double lo;
};

// What the functions of k share for one p, as the tails, logcdf, the
// quantiles and the accurate probability function take it: per_p computes
// each value where it is asked for, as a single call needs; constants (below)
// computes them once, by the same members, for many k.  Every function of k
// is one template over the two, so that both give the same bits.  p is valid.
struct per_p {
  double p;
  // The tails below 16 are computed on each call, not looked up.
  static constexpr bool tails_below_sixteen_at_hand = false;

  // eps = -log p and L = -log(1 - p) in double, each computed where first
  // asked for and kept for the call, whose route may ask for it again (the
  // libm functions may set errno, so the compiler cannot merge the calls).
  double eps() const noexcept {
    if (!has_eps) {
      eps_value = minus_log(p);
      has_eps = true;
    }
    return eps_value;
  }
  double L() const noexcept {
    if (!has_L) {
      L_value = log_reciprocal_complement(p);
      has_L = true;
    }
    return L_value;
  }
  // For 1 - p = d < 2^-10, eps = -log(1 - d) = d + d^2 (1/2 + d/3 + ... + d^5 / 7)
  // in long double, the bracket in double: its rounding, 2^-53 of d^2 / 2, is
  // below 2^-63 of eps, and the series cut at d^8 / 8 below 2^-73.
  real eps_near_one() const noexcept { return minus_log_near_one(p); }
  // For p >= 1/2, eps to 2^-60 of itself from the table of log(64 / j)
  // (minus_log_upper_half); else eps.  As two doubles whose sum it is
  // exactly (64 bits, the first 53), for a caller that calls double
  // functions before its long double sums, with none of them alive across
  // a call (where each would be stored and loaded in 80 bits).
  double_pair eps_reduced() const noexcept {
    if (!(p >= 0.5)) {
      return {eps(), 0.0};
    }
    const real e = minus_log_upper_half(p);
    const auto hi = static_cast<double>(e);
    return {hi, static_cast<double>(e - static_cast<real>(hi))};
  }
  // For p >= 1/2, L = -log(1 - p) with 1 - p exact, from the reduced
  // logarithm to 2^-58; else L.
  real L_reduced() const noexcept {
    return p >= 0.5 ? -log_reduced(static_cast<real>(1.0 - p)) : static_cast<real>(L());
  }
  // -gamma - log eps, eps in long double and its logarithm reduced (2^-56.7
  // at most, against sums above 3.6): the part of E1(eps a) that is of p alone.
  real minus_gamma_minus_log_eps() const noexcept { return -euler_gamma - log_reduced(eps_near_one()); }
  // log L in double, for the quantiles' targets.
  double log_L() const noexcept { return std::log(L()); }
  // 1 / L and 1 / L_reduced to 2^-64 of themselves: the tails divide by L
  // as a product, whose latency is a quarter of the long double division's.
  real inverse_L() const noexcept { return 1.0L / static_cast<real>(L()); }
  real inverse_L_reduced() const noexcept { return 1.0L / L_reduced(); }
  // L to a few 2^-64, for the probability function.
  real L_accurate() const noexcept { return log_reciprocal_complement_accurate(p); }
  // p / L, near 1.
  real p_over_L() const noexcept { return static_cast<real>(p) / static_cast<real>(L()); }
  // P(X > 1).
  real beyond_one() const noexcept { return tail_beyond_one(static_cast<real>(p)); }
  // The head S(k) = sum_{j<=k} p^j / j, 0 <= k <= 15.
  real head(int k) const noexcept {
    const real P = static_cast<real>(p);
    real sum = 0.0L;
    real power = 1.0L;
    for (int j = 1; j <= k; ++j) {
      power *= P;
      sum += power * reciprocal.of[j];
    }
    return sum;
  }
  // For p >= 1/2 and 2 <= k <= 15, the tail T(k) = sum_{j>k} p^j / j: T(15)
  // = p^16 Phi(16) from Euler-Maclaurin at 16, then the terms from j = 15
  // down to k + 1, each a product with 1 / j; no power of p is small enough
  // there to underflow.
  real tail_beyond_fifteen() const noexcept {
    const real P = static_cast<real>(p);
    real power = 1.0L;
    for (int j = 1; j <= 16; ++j) {
      power *= P;
    }
    const auto e = static_cast<real>(eps());
    return power * (scaled_e1(euler_maclaurin_start * e) + reciprocal_terms_at_sixteen(e).correction);
  }
  real tail(int k) const noexcept {
    const real P = static_cast<real>(p);
    real powers[16]{};
    real power = 1.0L;
    for (int j = 1; j < 16; ++j) {
      power *= P;
      powers[j] = power;
    }
    real sum = tail_beyond_fifteen();
    for (int j = 15; j > k; --j) {
      sum += powers[j] * reciprocal.of[j];
    }
    return sum;
  }
  // For p >= 1/2, Ein(16 eps) and the Euler-Maclaurin correction at 16
  // weighed by p^16 = e^(-16 eps), the terms at 16 of the head beyond 15.
  real ein_at_sixteen() const noexcept { return ein(euler_maclaurin_start * static_cast<real>(eps())); }
  real correction_at_sixteen() const noexcept {
    return reciprocal_terms_at_sixteen(static_cast<real>(eps())).correction *
           static_cast<real>(std::exp(-16.0 * eps()));
  }

  mutable double eps_value = 0.0;
  mutable double L_value = 0.0;
  mutable bool has_eps = false;
  mutable bool has_L = false;
};

// The values of per_p computed once: built where many k of one p are asked
// for (qor::logarithmic_evaluator, the command line's tables), never in the
// sampler's path.
class constants {
 public:
  // For p >= 1/2 the heads and tails below 16 are looked up.
  static constexpr bool tails_below_sixteen_at_hand = true;

  constants() = default;
  explicit constants(double of_p) noexcept
      : p(of_p),
        eps_(per_p{of_p}.eps()),
        eps_near_one_(per_p{of_p}.eps_near_one()),
        eps_reduced_(per_p{of_p}.eps_reduced()),
        L_(per_p{of_p}.L()),
        minus_gamma_minus_log_eps_(per_p{of_p}.minus_gamma_minus_log_eps()),
        log_L_(per_p{of_p}.log_L()),
        inverse_L_(per_p{of_p}.inverse_L()),
        inverse_L_reduced_(per_p{of_p}.inverse_L_reduced()),
        L_accurate_(per_p{of_p}.L_accurate()),
        p_over_L_(per_p{of_p}.p_over_L()),
        beyond_one_(per_p{of_p}.beyond_one()) {
    const per_p at{of_p};
    // The heads of per_p::head, one sum carried through.
    const real P = static_cast<real>(of_p);
    real power = 1.0L;
    for (int j = 1; j < 16; ++j) {
      power *= P;
      heads_[j] = heads_[j - 1] + power * reciprocal.of[j];
    }
    if (of_p >= 0.5) {
      ein_at_sixteen_ = at.ein_at_sixteen();
      correction_at_sixteen_ = at.correction_at_sixteen();
      // The tails of per_p::tail, one sum carried down from T(15).
      real powers[16]{};
      real power_down = 1.0L;
      for (int j = 1; j < 16; ++j) {
        power_down *= P;
        powers[j] = power_down;
      }
      tails_[15] = at.tail_beyond_fifteen();
      for (int j = 15; j > 1; --j) {
        tails_[j - 1] = tails_[j] + powers[j] * reciprocal.of[j];
      }
    }
  }

  double p = 0.5;
  double eps() const noexcept { return eps_; }
  real eps_near_one() const noexcept { return eps_near_one_; }
  double_pair eps_reduced() const noexcept { return eps_reduced_; }
  double L() const noexcept { return L_; }
  real minus_gamma_minus_log_eps() const noexcept { return minus_gamma_minus_log_eps_; }
  double log_L() const noexcept { return log_L_; }
  real inverse_L() const noexcept { return inverse_L_; }
  real inverse_L_reduced() const noexcept { return inverse_L_reduced_; }
  real L_accurate() const noexcept { return L_accurate_; }
  real p_over_L() const noexcept { return p_over_L_; }
  real beyond_one() const noexcept { return beyond_one_; }
  real head(int k) const noexcept { return heads_[k]; }
  real tail(int k) const noexcept { return tails_[k]; }
  real ein_at_sixteen() const noexcept { return ein_at_sixteen_; }
  real correction_at_sixteen() const noexcept { return correction_at_sixteen_; }

 private:
  double eps_ = 0.0;
  real eps_near_one_ = 0.0L;
  double_pair eps_reduced_{};
  double L_ = 0.0;
  real minus_gamma_minus_log_eps_ = 0.0L;
  double log_L_ = 0.0;
  real inverse_L_ = 0.0L;
  real inverse_L_reduced_ = 0.0L;
  real L_accurate_ = 0.0L;
  real p_over_L_ = 0.0L;
  real beyond_one_ = 0.0L;
  real heads_[16]{};
  real tails_[16]{};
  real ein_at_sixteen_ = 0.0L;
  real correction_at_sixteen_ = 0.0L;
};

// T(k) = sum_{j>k} p^j / j for p >= 1/2, 16 <= k < 2^53 and y = eps a <= 1/4,
// a = k + 1, without a power of p: Euler-Maclaurin from a gives
//   T = E1(y) + e^-y C(a),
// C the correction as reciprocal_correction returns it, and below 1/4 E1 is
// its series unscaled, so that p^a and the e^y that would scale Phi cancel
// unevaluated; e^-y C, below 1/30 of T, in double, below y = 1/64 by the
// fixed chain of scaled_correction_of_small_y (no exp, no loop).
// - Precision long double: E1(y) = (-gamma - log eps) - log a + Ein(y), the
//   first a value of p (eps in long double, to 2^-63 for 1 - p < 2^-10 and
//   to an ulp of double above), log a of the exact a by the reduction in
//   double (2^-56.8), Ein(y) below y = 1/64 (so 1 - p < 2^-10 for k >= 16)
//   in double, above in long double.  T is within 2^-57 of itself below
//   1/64, where T >= 3.6, 2^-56 above for 1 - p < 2^-10 and 2^-52 for
//   larger 1 - p: for the logarithms of the tails, where that is an
//   absolute error.
// - Precision double: y and E1's terms in double, their sum in long double;
//   y's rounding and eps's, 2^-52 of y, move E1 by 3/4 of that at most,
//   and E1's terms by 2^-52.4 of it: T within 2^-51.5 of itself, for the sf
//   (measured 2.3 ulps, against 2.8 for p^k Phi(a) / L with Phi in long
//   double, at less than a third of the time).
constexpr double near_zero_y = ein_near_zero_up_to;  // where Ein's and the correction's fixed chains hold
template <class Precision, class C>
real tail_of_small_y(double ad, const C& c) noexcept {
  const double eps = c.eps();
  const double yd = eps * ad;
  const double scaled_correction = yd < near_zero_y ? scaled_correction_of_small_y(ad, eps)
                                                    : std::exp(-yd) * reciprocal_correction(ad, eps);
  if constexpr (std::is_same_v<Precision, real>) {
    const real of_p_and_a = c.minus_gamma_minus_log_eps() - log_reduced_of_double(ad);
    return yd < near_zero_y ? of_p_and_a + static_cast<real>(ein_near_zero(yd) + scaled_correction)
                            : of_p_and_a + ein(c.eps_near_one() * static_cast<real>(ad)) +
                                  static_cast<real>(scaled_correction);
  } else {
    return e1_series<double, real>(yd) + static_cast<real>(scaled_correction);
  }
}

// log T(a) and its slope d log T / da in double, for the quantiles' Newton
// steps in a real a, with the size of the terms whose rounding g carries.
// For p >= 1/2, a > 16 and y = eps a < 1/64, T = E1(y) + e^-y C(a) unscaled
// as tail_of_small_y sums it, E1 by its series in double (within 2^-51 of
// T >= 3.6), so that no e^y scales Phi only for its logarithm to take it
// off again; the slope e^-y (-1 / a - eps C - ...) / T from C to
// 1 / (2a) + (1 + y) / (12 a^2), whose terms left out, below eps^2 / 12 and
// 1 / (120 a^4) of 1 / a, and e^-y to y^3 / 6 (the next term below
// 2^-28) keep it within 2^-21 of the slope that reciprocal_terms gives.
// Elsewhere -eps a + log Phi(a) from scaled_tail.
struct log_tail_value {
  double log_tail;
  double slope;
  double magnitude;  // |eps a| + |log Phi|, or |log T|
};
inline log_tail_value log_tail_and_slope(double a, double p, double eps) noexcept {
  const double y = eps * a;
  if (p >= 0.5 && a > 16.0 && y < near_zero_y) {
    const double tail = e1_series<double>(y) + scaled_correction_of_small_y(a, eps);
    const double inv_a = 1.0 / a;
    const double correction = 0.5 * inv_a + (1.0 + y) * (inv_a * inv_a) * (1.0 / 12.0);
    const double e = 1.0 - y * (1.0 - 0.5 * y * (1.0 - y * (1.0 / 3.0)));
    const double log_tail = std::log(tail);
    return {log_tail, e * slope_of_correction(a, eps, correction) / tail, std::fabs(log_tail)};
  }
  const tail_value<double> tv = scaled_tail(a, p, eps);
  const double log_phi = std::log(tv.phi);
  return {-eps * a + log_phi, tv.slope, std::fabs(eps * a) + std::fabs(log_phi)};
}

// For p >= 1/2 below k = 16, the tails from the heads and tails of p: T(k) / L
// for 2 <= k <= 15 and S(k) / L for k <= 15.  The upper tail with L from
// the reduced logarithm (2^-58): the double L's rounding, up to an ulp,
// passed into it and, through log1p, into logcdf (2.81 ulps at k = 11,
// p = 0x1.fae147ae13ea2p-1, now 0.81).
template <class C>
real sf_below_sixteen(int k, const C& c) noexcept {
  return c.tail(k) * c.inverse_L_reduced();
}
template <class C>
real cdf_below_sixteen(int k, const C& c) noexcept {
  return c.head(k) * c.inverse_L();
}

// P(X > k) = p^a Phi(a) / L within a few ulps, as p^k (p / L) Phi(a); for
// p >= 1/2 and y = eps (k + 1) <= 1/4, T / L with T in the given precision.
// - p < 1/2: p^k and L in double, Phi summed directly in long double; the
//   two roundings and the result's, up to 2.5 ulps.
// - p >= 1/2, k >= 16, y > 1/4: what the double functions round is carried,
//   since each would pass its rounding into the result unamplified (three
//   of them near their half ulp and of one sign put logcdf 4.01 ulps off):
//   eps from the table of log(64 / j) (minus_log_upper_half, 2^-60), which
//   Phi takes with a relative sensitivity of at most 1; L from the reduced
//   logarithm of the exact 1 - p (2^-58); and up to y = 32 the double
//   p^k = P corrected by its own logarithm, p^k = P (1 + c) with
//   c = -k eps - log P ~ 2^-53, both terms in long double (k eps within
//   2^-60 y, log P by the reduction in double within 2^-58.5 + 2^-62 y),
//   so c within 2^-54.6 of p^k at y = 32; beyond, where those absolute
//   errors would pass the pow's own half ulp, the pow as it is.  Left:
//   Phi's polynomial terms in double (2^-55), and above y = 32 the pow's
//   rounding.  The double functions (the correction, pow) are called
//   first, eps passed between them as two doubles: a long double alive
//   across a call is stored and loaded in 80 bits.
// The double eps only chooses the route.
constexpr double power_carried_up_to = 32.0;
template <class SmallY = double, class C>
real sf_at(real k, const C& c) noexcept {
  const double p = c.p;
  if (k < 2.0L) {
    return c.beyond_one();
  }
  const real a = k + 1.0L;
  if (k >= exact_in_double) {
    return std::exp(log_tail_in_long_double(a, static_cast<real>(p)));
  }
  if (p >= 0.5 && k < 16.0L) {
    return sf_below_sixteen(integer_of<int>(k), c);
  }
  if (p >= 0.5 && c.eps() * static_cast<double>(a) <= e1_series_up_to) {
    return tail_of_small_y<SmallY>(static_cast<double>(a), c) * c.inverse_L_reduced();
  }
  // p^a / L as p^k (p / L): p / L is near 1 and p^k underflows only where
  // P(X > k) does.
  if (p >= 0.5) {  // k >= 16, y > 1/4: the double functions first
    const double_pair e = c.eps_reduced();
    const auto ad = static_cast<double>(a);
    const double correction = reciprocal_correction(ad, e.hi);
    const double power_of_double = std::pow(p, static_cast<double>(k));
    const real eps = static_cast<real>(e.hi) + static_cast<real>(e.lo);
    const real y = eps * a;
    auto power = static_cast<real>(power_of_double);
    if (c.eps() * ad <= power_carried_up_to) {
      power += power * (-(k * eps) - log_reduced_of_double(power_of_double));
    }
    // Phi as phi_beyond_sixteen sums it.
    const real phi = scaled_e1<real, double>(y) + static_cast<real>(correction);
    return power * (static_cast<real>(p) * c.inverse_L_reduced()) * phi;
  }
  const auto power = static_cast<real>(std::pow(p, static_cast<double>(k)));
  return power * c.p_over_L() * phi_direct(a, static_cast<real>(p));
}
inline real sf(real k, double p) noexcept { return sf_at(k, per_p{p}); }

// P(X <= k).  Where P(X > k) < 1/2, 1 - P(X > k) is exact to its last
// bits and, like the upper tail, never passes 1 nor falls as k grows.  For
// p < 1/2 that holds from k = 1 on (P(X > 1) < 0.28).  For p >= 1/2:
// - below k = 16 the head S(k) = sum_{j<=k} p^j / j is summed directly and
//   divided by L in double; P(X > k) exceeds 10^-6 there, so L's ulp cannot
//   lift the quotient above 1 (for p below 1/2 it can: glibc's log1p just
//   below p = 2^-30);
// - where y = eps (k + 1) <= 1 the upper tail exceeds about a third and
//   1 - P(X > k) would lose up to 6 bits; there the head is summed for itself,
//     S(k) = S(15) + E1(16 eps) - E1(y) + Euler-Maclaurin terms at 16 and k + 1,
//   with E1(16 eps) - E1(y) = log((k + 1) / 16) + Ein(16 eps) - Ein(y), no
//   term of which cancels;
// - elsewhere 1 - P(X > k).
//
// head_beyond_fifteen(a, c) is that head S(k), a = k + 1, for 16 <= k < 2^53
// and y <= 1: log(a / 16) in double, exact a / 16, is within half an ulp of
// its magnitude, at most that of S; the Euler-Maclaurin term at a, below
// 1/30, in double.
template <class C>
real head_beyond_fifteen(real a, const C& c) noexcept {
  const double eps = c.eps();
  const real y = static_cast<real>(eps) * a;
  const real b = euler_maclaurin_start;
  const real from_b = c.correction_at_sixteen();
  const double from_a =
      reciprocal_correction(static_cast<double>(a), eps) * std::exp(-static_cast<double>(y));
  return c.head(15) + static_cast<real>(std::log(static_cast<double>(a / b))) + c.ein_at_sixteen() - ein(y) +
         from_b - static_cast<real>(from_a);
}
template <class C>
real cdf_at(real k, const C& c) noexcept {
  const double p = c.p;
  if (p < 0.5) {
    return 1.0L - sf_at(k, c);
  }
  if (k < 16.0L) {
    return cdf_below_sixteen(integer_of<int>(k), c);
  }
  const real a = k + 1.0L;
  if (static_cast<real>(c.eps()) * a > 1.0L || k >= exact_in_double) {
    return 1.0L - sf_at(k, c);
  }
  return head_beyond_fifteen(a, c) * c.inverse_L();
}
inline real cdf(real k, double p) noexcept { return cdf_at(k, per_p{p}); }

// log P(X > k) = -eps (k + 1) + log(Phi / L), or log(T / L) where T is
// at hand (below k = 16 and for y = eps (k + 1) <= 1/4, p >= 1/2).
// - Below k = 2^53, with eps, L and the logarithm in double: where the
//   result is at most -1/2 their errors, about 2^-54 absolutely for L and
//   the logarithm and 2^-54 y for eps y, stay within an ulp and a half of
//   it, the ulp of [1/2, 1) being 2^-53 (the terms cancel by at most
//   (k + 1) / k, at small p).  For p >= 1/2, L comes from the reduced
//   logarithm of the exact 1 - p: L in double would pass its relative
//   rounding, up to 2^-53 just above L = 32, into the result where that is
//   near -1/2.  Where y <= 1/4, T is within 2^-56 of itself (2^-52 for
//   1 - p >= 2^-10), and log(T / L) is that absolutely.
// - Where P(X > k) > e^-1/2, which needs p >= 1/2 with k < 16 or y = eps (k + 1)
//   < 1, where the cdf sums its head: log1p(-P(X <= k)), whose error is the
//   cdf's relative error times (1 - P) / (P |log P|), at most 1.3, and in
//   ulps of the result the cdf's ulps over P, at most 1.65, plus the double
//   log1p's rounding (log1p_carried).  Taken from P = 1/e on, it would be e
//   times the cdf's ulps, 3.5 ulps where the cdf is off by one (k =
//   421388970, p = 1 - 82 2^-53), against an ulp and a half for the double
//   route there.  Below k = 16 the head is cheap and decides; above, the
//   first terms of E1(y) / L tell in advance.
// - For 64-bit k and for p below 2^-1000, all in long double.
// Below y = 1/64 (so 1 - p < 2^-10 for k >= 16) T / L is within 2^-56.8 of
// itself (T to 2^-57 by tail_of_small_y, L from the reduced logarithm to
// 2^-59.8), and the result is at most log(1 - p / L) < -1 / 38, whose ulp is
// 2^-58: log(T / L) stays within about two ulps whatever the result, and
// needs no head.
// The estimate of E1(y) below (-gamma - log y + y - y^2 / 4) is at most
// 3.5973 from y = 1/64 on, where logsf asks for it: for L at least 6 it
// cannot pass 0.6 L, and its logarithm is not taken; there, up to y = 1/4,
// T < 3.6 <= 0.6 L puts the result below log 0.6 < -1/2, and log(T / L)
// is returned as it stands, as below 1/64.
constexpr double estimate_at_near_zero_y = 3.6;

// log P(X > k) for p >= 1/2, 16 <= k < 2^53 and 1/4 < y = eps a < 2^16,
// a = k + 1: -y + log(Phi / L), Phi = e^y E1(y) + C(a) from the pieces
// of E1 and the correction in double, as phi_beyond_sixteen sums it, and
// y = eps a in long double, split into two doubles whose sum it is
// exactly (y has 64 bits, the first double 53).  The double functions (the
// correction, the logarithm) are called with no long double alive across
// them, which would be stored and loaded in 80 bits around each call.
// Here P(X > k) <= T(16) / L at y = 1/4, 0.2525 at most (p = e^-1/68), so
// the result is below -1.37 and the head is never asked for.
template <class C>
real logsf_beyond_quarter(real a, const C& c) noexcept {
  const double eps = c.eps();
  const double correction = reciprocal_correction(static_cast<double>(a), eps);
  const real y = static_cast<real>(eps) * a;
  const auto y_hi = static_cast<double>(y);
  const auto y_lo = static_cast<double>(y - static_cast<real>(y_hi));
  const scaled_e1_parts e1 = scaled_e1_by_pieces_of_sum(y_hi, y_lo);
  const real q =
      (e1.leading + static_cast<real>(e1.rest) + static_cast<real>(correction)) * c.inverse_L_reduced();
  const carried_log log_q = log_carried_parts(q);
  return (static_cast<real>(log_q.of_double) - static_cast<real>(y_hi)) +
         (static_cast<real>(log_q.carried) - static_cast<real>(y_lo));
}
constexpr real one_minus_root_e = 0xc.974d039069f6018p-5L;  // 1 - e^-1/2, where log P(X > k) = -1/2
template <class C>
real logsf_at(real k, const C& c) noexcept {
  const double p = c.p;
  const real P = static_cast<real>(p);
  if (k < 2.0L) {
    // Where 2^-1000 < d < 1/4 the logarithm exceeds 1.38 in magnitude and
    // the one in double is within an ulp; above, the double one with d's
    // remainder carried.
    const real d = c.beyond_one();
    if (!(d > 0x1p-1000L)) {
      return std::log(d);
    }
    return d < 0.25L ? static_cast<real>(std::log(static_cast<double>(d))) : log_carried(d);
  }
  const real a = k + 1.0L;
  if (!(k < exact_in_double && p > 0x1p-1000)) {  // below, Phi / L <= 1 / p fits a double
    return log_tail_in_long_double(a, P);
  }
  const double eps = c.eps();
  const double y = eps * static_cast<double>(a);
  if (p >= 0.5 && k >= 16.0L && y <= e1_series_up_to &&
      (y < near_zero_y || 0.6 * c.L() >= estimate_at_near_zero_y)) {
    return log_carried(tail_of_small_y<real>(static_cast<double>(a), c) * c.inverse_L_reduced());
  }
  if (p >= 0.5 && k >= 16.0L && y > e1_series_up_to && y < scaled_e1_asymptotic_from) {
    return logsf_beyond_quarter(a, c);
  }
  if (p >= 0.5 &&
      (k < 16.0L || (y <= 1.0 && 0.6 * c.L() < estimate_at_near_zero_y &&
                     -static_cast<double>(euler_gamma) - std::log(y) + y * (1.0 - 0.25 * y) > 0.6 * c.L()))) {
    // The head over L from the reduced logarithm, whose error the double L
    // would add to the cdf's.
    const real head =
        (k < 16.0L ? c.head(integer_of<int>(k)) : head_beyond_fifteen(a, c)) * c.inverse_L_reduced();
    if (head < one_minus_root_e) {
      return log1p_carried(-head);
    }
  }
  // Below k = 16 (p >= 1/2) q = T(k) / L, for y <= 1/4 T / L, above Phi / L
  // and the power apart.
  const bool below_sixteen = p >= 0.5 && k < 16.0L;
  const bool small_y = p >= 0.5 && !below_sixteen && y <= e1_series_up_to;
  const real T =
      below_sixteen
          ? c.tail(integer_of<int>(k))
          : (small_y ? tail_of_small_y<real>(static_cast<double>(a), c)
                     : (p >= 0.5 ? phi_beyond_sixteen(a, static_cast<real>(eps)) : phi_direct(a, P)));
  const real estimate = (below_sixteen || small_y ? 0.0L : -static_cast<real>(eps) * a) +
                        log_carried(T * c.inverse_L_reduced());
  return estimate <= -0.5L ? estimate : log1p_carried(-cdf_at(k, c));
}
inline real logsf(real k, double p) noexcept { return logsf_at(k, per_p{p}); }

}  // namespace qor::detail::logarithmic

#endif  // QOR_DETAIL_LOGARITHMIC_TAILS_HPP
