// log P(k) for the logarithmic distribution,
//
//   log P(k) = -((k - 1) eps + log k + log(L / p)),  eps = -log p,
//
// three terms of one sign, so that each passes its relative error to the
// sum unamplified.  eps and log k come from the double logarithm (within
// 0.52 ulp in glibc; p is exact, so the plain log of p near 1 is as good as
// log1p(p - 1)), log(L / p) from qor/detail/logarithmic_log_l_over_p.hpp,
// and the product and the sum are carried in long double, where k - 1 is
// exact for every 64-bit k and the product's rounding, 2^-64, stays far
// below an ulp of the sum.  Rounded once, the result is within about an ulp
// and a half (0.5 of the rounding, 0.52 ulp of eps, which counts up to
// twice in ulps of the sum when (k - 1) eps and the sum fall in binades
// apart); bound 4.
// Finite where P(k) underflows: -2.98e9 at k = 4294967295, p = 1/2.
#ifndef QOR_DETAIL_LOGARITHMIC_LOGPDF_HPP
#define QOR_DETAIL_LOGARITHMIC_LOGPDF_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>

#include "qor/detail/logarithmic_common.hpp"
#include "qor/detail/logarithmic_log_l_over_p.hpp"

namespace qor::detail::logarithmic {

// k >= 1 (a whole number up to 2^64 - 1), p valid.  For k >= 2 and
// p >= 1/2, where 1 - p is exact, log(L / p) = log L + eps folds into
// k eps + log k + log L with L = -log(1 - p) in double: the terms cancel by
// at most 1.3 (log L >= -0.37 against k eps + log k >= 1.6), log L is
// within 0.52 ulp of log L plus L's relative rounding, 2^-53 absolutely, and
// the double logarithms, each a third of the time of the tabulated L and its
// two divisions, run side by side.
inline real logpdf(real k, double p) noexcept {
  if (k < 2.0L) {
    return -log_l_over_p(p);
  }
  const auto eps = static_cast<real>(-std::log(p));
  const auto log_k = static_cast<real>(std::log(static_cast<double>(k)));
  if (p >= 0.5) {
    const auto log_L = static_cast<real>(std::log(-std::log(1.0 - p)));
    return -(k * eps + log_k + log_L);
  }
  return -((k - 1.0L) * eps + log_k + log_l_over_p(p));
}

}  // namespace qor::detail::logarithmic

#endif  // QOR_DETAIL_LOGARITHMIC_LOGPDF_HPP
