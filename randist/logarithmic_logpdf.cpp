// log P(k) = -((k - 1) eps + log k + log(L / p)), a sum of three terms of
// one sign (qor/detail/logarithmic_logpdf.hpp): within about an ulp, and
// finite where P(k) underflows (k = 4294967295, p = 1/2 gives -2.98e9).
#include <limits>

#include "qor/detail/logarithmic_logpdf.hpp"
#include "qor_randist.h"

namespace logarithmic = qor::detail::logarithmic;

extern "C" double qor_ran_logarithmic_logpdf(const unsigned int k, const double p) {
  return logarithmic::of_valid_p_and_k(p, k, -std::numeric_limits<double>::infinity(), logarithmic::logpdf);
}
