// log(L / p), L = -log(1 - p), for 0 < p < 1: the term that log P(k) and
// the entropy share, positive, from p / 2 at small p to about 3.6 at
// p = 1 - 2^-53.
//
// For p >= 1/16, L / p in long double from the tabulated L of
// qor/detail/logarithmic_pdf_accurate.hpp (a few 2^-64, no logarithm), and
// log(L / p) = log(h) + (L / p - h) / h, h = L / p rounded to double: the
// double logarithm's rounding, within 0.52 ulp of its own value, is the only
// error above 2^-57 (log(L / p) >= 0.0317 holds 2^-62 of absolute error to
// 2^-57 of itself).
//
// Below 1/16, where log(L / p) is near p / 2 and L / p near 1 would leave
// it 2^-62 of absolute error, its power series
//
//   log(L / p) = log(sum_{j>=0} p^j / (j + 1)) = sum_{n>=1} c_n p^n,
//
// whose coefficients come from f h' = f' for f = L / p and h = log f (all
// positive: 1/2, 5/24, 1/8, ...).  As p / 2 + p^2 R(p) with R in double,
// whose rounding, 2 ulps of R, is at most 2 (5/24) p < 2^-5 of the sum.
#ifndef QOR_DETAIL_LOGARITHMIC_LOG_L_OVER_P_HPP
#define QOR_DETAIL_LOGARITHMIC_LOG_L_OVER_P_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>

#include "qor/detail/logarithmic_common.hpp"
#include "qor/detail/logarithmic_pdf_accurate.hpp"

namespace qor::detail::logarithmic {

constexpr int log_l_over_p_terms = 24;  // c_24 2^-92 < 2^-64 of p / 2 at p = 1/16
struct log_l_over_p_table {
  real c[log_l_over_p_terms + 1]{};    // c_n, n = 1 .. 24 (c_0 = 0)
  double r[log_l_over_p_terms - 1]{};  // c_(n+2) in double: R(p) = sum_n r_n p^n
  // Terms of R for p below 2^(e + 1), e = -64 .. -5 at index e + 64: the
  // first n whose c_n p^(n-1) falls below 2^-60 at the top of the binade.
  int degree[60]{};
  constexpr log_l_over_p_table() {
    // f_j = 1 / (j + 1); (m + 1) c_(m+1) = (m + 1) f_(m+1) - sum_{i<m} f_(m-i) (i + 1) c_(i+1).
    for (int m = 0; m < log_l_over_p_terms; ++m) {
      real s = static_cast<real>(m + 1) * reciprocal.of[m + 2];
      for (int i = 0; i < m; ++i) {
        s -= reciprocal.of[m - i + 1] * static_cast<real>(i + 1) * c[i + 1];
      }
      c[m + 1] = s * reciprocal.of[m + 1];
    }
    for (int n = 0; n < log_l_over_p_terms - 1; ++n) {
      r[n] = static_cast<double>(c[n + 2]);
    }
    real top = 0x1p-63L;
    for (int i = 0; i < 60; ++i) {
      if (i > 0) {
        top *= 2.0L;
      }
      int n = 2;
      real power = top;  // top^(n-1)
      while (n < log_l_over_p_terms && c[n] * power >= 0x1p-60L) {
        ++n;
        power *= top;
      }
      degree[i] = n - 2;  // R's last power: p^(n-2) holds c_n
    }
  }
};
inline constexpr log_l_over_p_table log_l_over_p_series{};

inline real log_l_over_p(double p) noexcept {
  if (p < 0.0625) {
    const int e = binade(p);
    const int degree = log_l_over_p_series.degree[e < -64 ? 0 : e + 64];
    double r = 0.0;
    for (int n = degree; n >= 0; --n) {
      r = r * p + log_l_over_p_series.r[n];
    }
    const real P = static_cast<real>(p);
    return 0.5L * P + P * P * static_cast<real>(r);
  }
  const real y = log_reciprocal_complement_accurate(p) / static_cast<real>(p);
  const auto h = static_cast<double>(y);
  return static_cast<real>(std::log(h)) + (y - static_cast<real>(h)) / static_cast<real>(h);
}

}  // namespace qor::detail::logarithmic

#endif  // QOR_DETAIL_LOGARITHMIC_LOG_L_OVER_P_HPP
