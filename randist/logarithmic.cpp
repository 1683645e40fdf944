// Logarithmic distribution: sampler and probability function.
//
//   P(k) = p^k / (k log(1 / (1 - p))),  k = 1, 2, 3, ...,  0 < p < 1.
//
// The sampler is Kemp's algorithm LK (qor/detail/logarithmic_kemp.hpp); this
// entry point computes c = log(1.0 - p) on every call, before any draw.  The
// prescribed probability function is qor/detail/logarithmic_pdf.hpp, the
// accurate one qor/detail/logarithmic_pdf_accurate.hpp.
#include <cmath>

#include "qor/detail/logarithmic_kemp.hpp"
#include "qor/detail/logarithmic_pdf.hpp"
#include "qor/detail/logarithmic_pdf_accurate.hpp"
#include "qor_randist.h"

extern "C" unsigned int qor_ran_logarithmic(const qor_rng* r, const double p) {
  const double c = std::log(1.0 - p);
  return qor::detail::logarithmic_kemp<unsigned int>(p, c, [r] { return qor_rng_nonzero_double(r); });
}

extern "C" double qor_ran_logarithmic_pdf(const unsigned int k, const double p) {
  if (k == 0) {
    return 0.0;
  }
  return qor::detail::logarithmic_pdf(static_cast<double>(k), p);  // exact for every unsigned int
}

extern "C" double qor_ran_logarithmic_pdf_accurate(const unsigned int k, const double p) {
  return qor::detail::logarithmic::of_valid_p_and_k(p, k, 0.0, qor::detail::logarithmic::pdf);
}
