// The maximum-likelihood p for a sample mean: the root of mean(p) = mean, by
// Newton's method in t = -log(1 - p), rounded once to double.
#include <limits>

#include "qor/detail/logarithmic_mean_fit.hpp"
#include "qor_randist.h"

namespace logarithmic = qor::detail::logarithmic;

extern "C" double qor_ran_logarithmic_fit(const double mean) {
  return static_cast<double>(logarithmic::fit(mean));
}
