// The entropy of the logarithmic distribution, in nats:
//
//   H = -sum P(k) log P(k) = log(L / p) + eps (mean - 1) + G / L,
//
// eps = -log p, G = sum_{k>=2} p^k log(k) / k (qor/detail/logarithmic_functions.hpp),
// mean - 1 = (p - d) / (1 - p) with d = (L - p) / L: three terms of one
// sign, so that each passes its relative error unamplified.  log(L / p)
// comes from qor/detail/logarithmic_log_l_over_p.hpp, eps from the double
// logarithm, L from the table of qor/detail/logarithmic_pdf_accurate.hpp (a
// few 2^-64, no logarithm), and L - p from it where it loses at most 5 of
// its 64 bits (p >= 1/16), below by its series, cut where its terms fall
// below 2^-66 of the sum in the binade of p.
#ifndef QOR_DETAIL_LOGARITHMIC_ENTROPY_HPP
#define QOR_DETAIL_LOGARITHMIC_ENTROPY_HPP

#include <cmath>

#include "qor/detail/logarithmic_functions.hpp"
#include "qor/detail/logarithmic_log_l_over_p.hpp"
#include "qor/detail/logarithmic_pdf_accurate.hpp"

namespace qor::detail::logarithmic {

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
