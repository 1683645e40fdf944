// Quantiles of both tails, exact against the library's own tails: the
// smallest k with qor_ran_logarithmic_cdf(k, p) >= u, and the smallest with
// qor_ran_logarithmic_sf(k, p) <= s; of a log level, the smallest k with
// qor_ran_logarithmic_logcdf(k, p) >= log_u, and the smallest with
// qor_ran_logarithmic_logsf(k, p) <= log_s.  Newton's method on
// log P(X > k) in a real k locates the root; the tail or its logarithm
// decides at an integer within their error of it.
#include <limits>

#include "qor/detail/logarithmic_quantiles.hpp"
#include "qor_randist.h"

namespace logarithmic = qor::detail::logarithmic;

namespace {
constexpr long double largest = 4294967295.0L;
}

extern "C" unsigned int qor_ran_logarithmic_quantile(const double u, const double p) {
  return logarithmic::integer_of<unsigned int>(logarithmic::quantile(u, p, largest));
}

extern "C" unsigned int qor_ran_logarithmic_quantile_sf(const double s, const double p) {
  return logarithmic::integer_of<unsigned int>(logarithmic::quantile_sf(s, p, largest));
}

extern "C" unsigned int qor_ran_logarithmic_quantile_logcdf(const double log_u, const double p) {
  return logarithmic::integer_of<unsigned int>(logarithmic::quantile_logcdf(log_u, p, largest));
}

extern "C" unsigned int qor_ran_logarithmic_quantile_logsf(const double log_s, const double p) {
  return logarithmic::integer_of<unsigned int>(logarithmic::quantile_logsf(log_s, p, largest));
}
