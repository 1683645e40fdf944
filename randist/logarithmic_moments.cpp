// Mean, variance, skewness and excess kurtosis in closed forms of p / L and
// (L - p) / L, which keep their relative precision as p tends to 0, where
// the textbook forms cancel.
#include <limits>

#include "qor/detail/logarithmic_entropy.hpp"
#include "qor/detail/logarithmic_moments.hpp"
#include "qor_randist.h"

namespace logarithmic = qor::detail::logarithmic;

extern "C" double qor_ran_logarithmic_mean(const double p) {
  return logarithmic::of_valid_p(p, logarithmic::mean);
}
extern "C" double qor_ran_logarithmic_variance(const double p) {
  return logarithmic::of_valid_p(p, logarithmic::variance);
}
extern "C" double qor_ran_logarithmic_skewness(const double p) {
  return logarithmic::of_valid_p(p, logarithmic::skewness);
}
extern "C" double qor_ran_logarithmic_kurtosis_excess(const double p) {
  return logarithmic::of_valid_p(p, logarithmic::kurtosis_excess);
}
extern "C" double qor_ran_logarithmic_entropy(const double p) {
  return logarithmic::of_valid_p(p, logarithmic::entropy);
}
