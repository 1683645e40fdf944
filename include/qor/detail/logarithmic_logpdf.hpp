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

// The terms of log P(k) of p alone, for k >= 2: eps = -log p, and log L
// with L = -log(1 - p) in double where p >= 1/2.
inline real eps_of(double p) noexcept { return static_cast<real>(-std::log(p)); }
inline real log_L_of(double p) noexcept { return static_cast<real>(std::log(-std::log(1.0 - p))); }

// Those terms and log(L / p) (for p < 1/2, and k = 1 at every p), computed
// once by an evaluator of many k of one p: the doubles that logpdf(k, p)
// computes on each call, so that both give the same bits, the evaluator
// with one logarithm a k.
struct logpdf_terms {
  real eps = 0.0L;
  real log_L = 0.0L;         // p >= 1/2
  real log_l_over_p = 0.0L;  // log(L / p)
  bool folded = false;       // p >= 1/2

  logpdf_terms() = default;
  explicit logpdf_terms(double p) noexcept
      : eps(eps_of(p)),
        log_L(p >= 0.5 ? log_L_of(p) : 0.0L),
        log_l_over_p(logarithmic::log_l_over_p(p)),
        folded(p >= 0.5) {}
};

// k >= 1 (a whole number up to 2^64 - 1), p valid.  For k >= 2 and
// p >= 1/2, where 1 - p is exact, log(L / p) = log L + eps folds into
// k eps + log k + log L with L = -log(1 - p) in double: the terms cancel by
// at most 1.3 (log L >= -0.37 against k eps + log k >= 1.6), log L is
// within 0.52 ulp of log L plus L's relative rounding, 2^-53 absolutely, and
// the double logarithms, each a third of the time of the tabulated L and its
// two divisions, run side by side.  `eps`, `log_L` and `log_l_over_p` give
// the terms of p: computed on the spot by logpdf(k, p), looked up in a
// logpdf_terms by an evaluator.
template <class Eps, class LogL, class LogLOverP>
real logpdf_of_terms(real k, bool folded, Eps eps_of_p, LogL log_L_of_p,
                     LogLOverP log_l_over_p_of_p) noexcept {
  if (k < 2.0L) {
    return -log_l_over_p_of_p();
  }
  const real eps = eps_of_p();
  const auto log_k = static_cast<real>(std::log(static_cast<double>(k)));
  if (folded) {
    return -(k * eps + log_k + log_L_of_p());
  }
  return -((k - 1.0L) * eps + log_k + log_l_over_p_of_p());
}

inline real logpdf(real k, double p) noexcept {
  return logpdf_of_terms(
      k, p >= 0.5, [p] { return eps_of(p); }, [p] { return log_L_of(p); }, [p] { return log_l_over_p(p); });
}

inline real logpdf_with(real k, const logpdf_terms& t) noexcept {
  return logpdf_of_terms(
      k, t.folded, [&t] { return t.eps; }, [&t] { return t.log_L; }, [&t] { return t.log_l_over_p; });
}

}  // namespace qor::detail::logarithmic

#endif  // QOR_DETAIL_LOGARITHMIC_LOGPDF_HPP
