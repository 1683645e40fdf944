// Quantiles of both tails by Newton's method on log P(X > k) in a real k,
// then a check of the integers beside the root: exact except where u or s
// lies within the error of the cdf or the sf from a step.
#include <limits>

#include "qor/detail/logarithmic_functions.hpp"
#include "qor_randist.h"

namespace logarithmic = qor::detail::logarithmic;

namespace {
constexpr long double largest = 4294967295.0L;
}

extern "C" unsigned int qor_ran_logarithmic_quantile(const double u, const double p) {
  return static_cast<unsigned int>(logarithmic::quantile(u, p, largest));
}

extern "C" unsigned int qor_ran_logarithmic_quantile_sf(const double s, const double p) {
  return static_cast<unsigned int>(logarithmic::quantile_sf(s, p, largest));
}
