// The logarithmic distribution's entropy, from G = sum_k p^k log(k) / k.
// G is summed in the two ways of the tails' Phi: directly for p < 1/2 and by
// the Euler-Maclaurin formula above, whose integral is a derivative of the
// generalized exponential integral E_s with respect to s.  eps and
// log(L / p), which pass their error unamplified, come from the double
// functions.
#ifndef QOR_DETAIL_LOGARITHMIC_ENTROPY_HPP
#define QOR_DETAIL_LOGARITHMIC_ENTROPY_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>

#include "qor/detail/logarithmic_common.hpp"
#include "qor/detail/logarithmic_moments.hpp"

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
  real correction = 0.0L;
  for (int j = sixteen_degrees<real>.entropy[sixteen_index(static_cast<double>(eps))]; j >= 0; --j) {
    correction = correction * eps + sixteen.G[j];
  }
  const e1_and_k ek = scaled_e1_and_k(eps * b);
  return sum + power * (log_of[16] * ek.e1 + ek.k + correction);
}

// H = -sum P(k) log P(k) = log(L / p) + eps (mean - 1) + G / L, with
// mean - 1 = (p - d) / (1 - p): three terms of one sign.
inline real entropy(double p) noexcept {
  const moment_parts m = parts(p);
  // The three terms are positive, so each passes its relative error
  // unamplified: eps and the first logarithm come from the double functions.
  const auto eps = static_cast<real>(minus_log(p));
  const auto first = static_cast<real>(std::log1p(static_cast<double>(m.L_minus_p / m.p)));
  return first + eps * (m.p - m.d) / m.w + sum_log_k_over_k(m.p, eps) / m.L;
}

}  // namespace qor::detail::logarithmic

#endif  // QOR_DETAIL_LOGARITHMIC_ENTROPY_HPP
