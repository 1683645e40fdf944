// P(X <= k), P(X > k) and log P(X > k) from the upper-tail sum
// T(k) = sum_{j>k} p^j / j = p^(k+1) Phi(k+1) (qor/detail/logarithmic_tails.hpp):
// full relative precision in both tails, in time bounded in k and in 1 / (1 - p).
#include "qor/detail/logarithmic_tails.hpp"
#include "qor_randist.h"

namespace logarithmic = qor::detail::logarithmic;

extern "C" double qor_ran_logarithmic_cdf(const unsigned int k, const double p) {
  return logarithmic::of_valid_p_and_k(p, k, 0.0, logarithmic::cdf);
}

extern "C" double qor_ran_logarithmic_sf(const unsigned int k, const double p) {
  return logarithmic::of_valid_p_and_k(p, k, 1.0, logarithmic::sf);
}

extern "C" double qor_ran_logarithmic_logsf(const unsigned int k, const double p) {
  return logarithmic::of_valid_p_and_k(p, k, 0.0, logarithmic::logsf);
}
