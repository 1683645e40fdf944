// log P(k) of the logarithmic distribution, for k >= 1 and 0 < p < 1.
#ifndef QOR_DETAIL_LOGARITHMIC_LOGPDF_HPP
#define QOR_DETAIL_LOGARITHMIC_LOGPDF_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>

#include "qor/detail/logarithmic_common.hpp"

namespace qor::detail::logarithmic {

// log P(k) = (k - 1) log p - log k - log(L / p): three terms of one sign,
// with log(L / p) = log1p((L - p) / p) exact for small p.
inline real logpdf(real k, double p) noexcept {
  const real P = static_cast<real>(p);
  const real log_L_over_p = std::log1p(log_reciprocal_complement_minus_p(P) / P);
  return k < 2.0L ? -log_L_over_p : -(k - 1.0L) * minus_log(P) - std::log(k) - log_L_over_p;
}

}  // namespace qor::detail::logarithmic

#endif  // QOR_DETAIL_LOGARITHMIC_LOGPDF_HPP
