// Logarithmic distribution: sampler and probability function.
//
//   P(k) = p^k / (k log(1 / (1 - p))),  k = 1, 2, 3, ...,  0 < p < 1.
//
// The sampler is Kemp's algorithm LK (qor/detail/logarithmic_kemp.hpp); this
// entry point computes c = log(1.0 - p) on every call, before any draw; the
// bulk form computes it once for n draws, which are the same variates, in the
// same order, from the same generator values.  The prescribed probability
// function is qor/detail/logarithmic_pdf.hpp, the accurate one
// qor/detail/logarithmic_pdf_accurate.hpp.
#include <cmath>

#include "qor/detail/logarithmic_kemp.hpp"
#include "qor/detail/logarithmic_pdf.hpp"
#include "qor/detail/logarithmic_pdf_accurate.hpp"
#include "qor_randist.h"

extern "C" unsigned int qor_ran_logarithmic(const qor_rng* r, const double p) {
  const double c = std::log(1.0 - p);
  return qor::detail::logarithmic_kemp<unsigned int>(p, c, [r] { return qor_rng_nonzero_double(r); });
}

extern "C" void qor_ran_logarithmic_fill(const qor_rng* r, const double p, const size_t n,
                                         unsigned int* out) {
  if (n == 0) {
    return;  // as no call at all: no logarithm, no draw
  }
  const double c = std::log(1.0 - p);
  // A copy of the handle's two pointers: the loop then keeps them in
  // registers, where through `r` it would reload them for every uniform.
  const qor_rng handle = *r;
  for (size_t i = 0; i < n; ++i) {
    out[i] = qor::detail::logarithmic_kemp<unsigned int>(
        p, c, [&handle] { return qor_rng_nonzero_double(&handle); });
  }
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
