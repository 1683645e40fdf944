// log P(X <= k): log1p of the upper tail where it is below 1/2, else the
// logarithm of the cdf's head (qor/detail/logarithmic_logcdf.hpp); within
// 4 ulps, -infinity at k = 0.
#include <limits>

#include "qor/detail/logarithmic_logcdf.hpp"
#include "qor_randist.h"

namespace logarithmic = qor::detail::logarithmic;

extern "C" double qor_ran_logarithmic_logcdf(const unsigned int k, const double p) {
  return logarithmic::of_valid_p_and_k(p, k, -std::numeric_limits<double>::infinity(), logarithmic::logcdf);
}
