// The logarithmic distribution beyond sampling: log-probability, both
// tails, quantiles, moments, entropy and the fit of p.  One implementation,
// behind the C functions of qor_randist.h and the C++ free functions of
// qor/logarithmic_distribution.hpp, a header per family:
//
//   logarithmic_common.hpp     the validation of p, L, L - p and eps = -log p
//   logarithmic_tails.hpp      P(X > k), P(X <= k), log P(X > k)
//   logarithmic_logpdf.hpp     log P(k)
//   logarithmic_quantiles.hpp  the quantiles of both tails
//   logarithmic_moments.hpp    mean, variance, skewness, excess kurtosis
//   logarithmic_entropy.hpp    the entropy
//   logarithmic_mean_fit.hpp   the p of a given mean
//
// The special functions they are built from (E1, Ein, the derivative of E_s,
// the reduced logarithm, the Euler-Maclaurin terms, the Bernoulli numbers)
// are in qor/detail/special/, which knows nothing of the distribution.
#ifndef QOR_DETAIL_LOGARITHMIC_FUNCTIONS_HPP
#define QOR_DETAIL_LOGARITHMIC_FUNCTIONS_HPP

#include "qor/detail/logarithmic_common.hpp"
#include "qor/detail/logarithmic_entropy.hpp"
#include "qor/detail/logarithmic_logpdf.hpp"
#include "qor/detail/logarithmic_mean_fit.hpp"
#include "qor/detail/logarithmic_moments.hpp"
#include "qor/detail/logarithmic_quantiles.hpp"
#include "qor/detail/logarithmic_tails.hpp"

#endif  // QOR_DETAIL_LOGARITHMIC_FUNCTIONS_HPP
