// The entropy of the logarithmic distribution, in nats:
//
//   H = -sum P(k) log P(k) = log(L / p) + eps (mean - 1) + G / L,
//
// eps = -log p, G = sum_{k>=2} p^k log(k) / k (summed below),
// mean - 1 = (p - d) / (1 - p) with d = (L - p) / L: three terms of one
// sign, so that each passes its relative error unamplified.  log(L / p)
// comes from qor/detail/logarithmic_log_l_over_p.hpp, eps from the double
// logarithm, L from the table of qor/detail/logarithmic_pdf_accurate.hpp (a
// few 2^-64, no logarithm), and L - p from it where it loses at most 5 of
// its 64 bits (p >= 1/16), below by its series, cut where its terms fall
// below 2^-66 of the sum in the binade of p.
#ifndef QOR_DETAIL_LOGARITHMIC_ENTROPY_HPP
#define QOR_DETAIL_LOGARITHMIC_ENTROPY_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>

#include "qor/detail/logarithmic_common.hpp"
#include "qor/detail/logarithmic_log_l_over_p.hpp"
#include "qor/detail/logarithmic_pdf_accurate.hpp"

namespace qor::detail::logarithmic {

// log(k) / k for k < 73.
struct log_over_table {
  real of[73]{};
  constexpr log_over_table() {
    for (int k = 1; k < 73; ++k) {
      of[k] = log_of[k] / static_cast<real>(k);
    }
  }
};
inline constexpr log_over_table log_over{};

// log(16) E1(y) + K(y), y <= 6, the integral of the entropy's sum from 16
// on (without the factor e^-y of scaled_e1_and_k, which p^16 would undo):
//   -log(16) g + g^2 / 2 + pi^2 / 12 + sum_n (-1)^(n+1) y^n (n log 16 - 1) / (n^2 n!),
// g = log y + gamma, the two series of E1 and K as one, with tabulated
// coefficients, in its odd and even powers side by side (as ein), cut by
// the quarter binade of y where its terms fall below 2^-66: the sum's
// cancellation, to 2^-15 of its terms at y = 6, leaves 2^-57 of the
// entropy's sum, which is at least log(16) Phi(16) there.
constexpr int entropy_series_terms = 48;  // 6^48 / 48! < 2^-70
struct entropy_series_table {
  real coefficient[entropy_series_terms + 1]{};
  constexpr entropy_series_table() {
    real factorial = 1.0L;
    for (int n = 1; n <= entropy_series_terms; ++n) {
      factorial *= static_cast<real>(n);
      const auto nn = static_cast<real>(n);
      coefficient[n] = (nn * log_of[16] - 1.0L) / (nn * nn * factorial);
    }
  }
};
inline constexpr entropy_series_table entropy_series{};
// Its terms in each quarter binade of y from 2^-64 to 8.
inline constexpr special::quarter_binade_terms<67> entropy_series_terms_of{
    entropy_series.coefficient, entropy_series_terms, tiny_relative};

inline real entropy_tail_integral_series(real y) noexcept {
  const int n = entropy_series_terms_of.of(static_cast<double>(y));
  const real z = y * y;
  real even = 0.0L;
  real odd = 0.0L;
  int top = n;
  if (top % 2 == 0) {
    odd = entropy_series.coefficient[top];
    --top;
  }
  for (int m = top; m >= 1; m -= 2) {
    even = even * z + entropy_series.coefficient[m];
    if (m > 1) {
      odd = odd * z + entropy_series.coefficient[m - 1];
    }
  }
  const real g = log_reduced(y) + euler_gamma;
  return y * (even - y * odd) + g * (0.5L * g - log_of[16]) + pi_squared_over_12;
}

// The entropy's coefficients at 16 in double.
struct sixteen_entropy_double_table {
  double G[sixteen_degree + 1]{};
  constexpr sixteen_entropy_double_table() {
    for (int j = 0; j <= sixteen_degree; ++j) {
      G[j] = static_cast<double>(sixteen.G[j]);
    }
  }
};
inline constexpr sixteen_entropy_double_table sixteen_entropy_in_double{};

// G = sum_{k>=2} p^k log(k) / k.  Directly for p < 1/2; above, directly to
// k = 15 and by Euler-Maclaurin from b = 16 on f(x) = e^(-eps x) log(x) / x,
// whose integral is e^(-eps b) (log(b) e^y E1(y) + e^y K(y)), y = eps b.
inline real sum_log_k_over_k(real p, real eps) noexcept {
  real sum = 0.0L;
  real power = p;
  if (p < 0.5L) {
    for (int k = 2; k < 73; ++k) {
      power *= p;
      const real term = power * log_over.of[k];
      sum += term;
      if (term < tiny_relative * sum) {
        break;
      }
    }
    return sum;
  }
  for (int k = 2; k < 16; ++k) {
    power *= p;
    sum += power * log_over.of[k];
  }
  power *= p;  // p^16
  const real b = euler_maclaurin_start;
  // The Euler-Maclaurin terms at 16, at most log(16) / 32 against the sum
  // from 16 on, which is at least log(16) Phi(16) >= log(16) / (1 + 16 eps),
  // in double to 2^-56 of it: 2^-57 of the sum at most.
  const auto eps_double = static_cast<double>(eps);
  double correction = 0.0;
  for (int j = sixteen_degrees<double>.entropy[sixteen_index(eps_double)]; j >= 0; --j) {
    correction = correction * eps_double + sixteen_entropy_in_double.G[j];
  }
  const real y = eps * b;
  if (y <= 6.0L) {
    return sum + entropy_tail_integral_series(y) + power * static_cast<real>(correction);
  }
  const e1_and_k ek = scaled_e1_and_k(y);
  return sum + power * (log_of[16] * ek.e1 + ek.k + static_cast<real>(correction));
}

// The p whose mean is m: with t = -log(1 - p) the mean is (e^t - 1) / t, so

// L - p = sum_{j>=2} p^j / j for p < 1/16: p^m < 2^(-66) once
// m (-(e + 1)) >= 66, with 2^e <= p < 2^(e + 1), e <= -5.
inline real entropy_l_minus_p_series(double p) noexcept {
  const int e = binade(p);
  const int m = e < -67 ? 1 : 66 / (-1 - e) + 1;
  const int top = m + 2 < 20 ? m + 2 : 20;
  const real P = static_cast<real>(p);
  real s = 0.0L;
  for (int j = top; j >= 2; --j) {
    s = s * P + reciprocal.of[j];
  }
  return s * P * P;
}

inline real entropy(double p) noexcept {
  const real P = static_cast<real>(p);
  const real L = log_reciprocal_complement_accurate(p);
  const real L_minus_p = p < 0.0625 ? entropy_l_minus_p_series(p) : L - P;
  const real d = L_minus_p / L;
  const auto eps = static_cast<real>(-std::log(p));
  return log_l_over_p(p) + eps * (P - d) / (1.0L - P) + sum_log_k_over_k(P, eps) / L;
}

}  // namespace qor::detail::logarithmic

#endif  // QOR_DETAIL_LOGARITHMIC_ENTROPY_HPP
