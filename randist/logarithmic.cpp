// Logarithmic distribution: sampler and probability function.
//
//   P(k) = p^k / (k log(1 / (1 - p))),  k = 1, 2, 3, ...,  0 < p < 1.
//
// The sampler is Kemp's algorithm LK (qor/detail/logarithmic_kemp.hpp); this
// entry point computes c = log(1.0 - p) on every call, before any draw.
#include <cmath>

#include "qor/detail/logarithmic_kemp.hpp"
#include "qor_randist.h"

extern "C" unsigned int qor_ran_logarithmic(const qor_rng* r, const double p) {
  const double c = std::log(1.0 - p);
  return qor::detail::logarithmic_kemp<unsigned int>(p, c, [r] { return qor_rng_nonzero_double(r); });
}

namespace {

// P(k) for 0 < p < 2^-25.  Here 1 / (1 - p) is 1 + p + p^2 + ... rounded to
// an ulp of 1, so log of it keeps at most 28 of its 53 bits, and fewer as p
// falls; log1p(-p) is accurate to an ulp of the result instead.  p / L is close to 1 - p / 2 and
// cannot underflow, while pow(p, K) underflows long before p^k / (k L) does,
// so the ratio is formed first and then scaled by p^(k-1) and 1 / K.
double logarithmic_pdf_small_p(const double K, const double p) {
  const double L = -std::log1p(-p);
  const double ratio = p / L;
  return ratio * std::pow(p, K - 1.0) / K;
}

}  // namespace

extern "C" double qor_ran_logarithmic_pdf(const unsigned int k, const double p) {
  if (k == 0) {
    return 0.0;
  }
  const double K = static_cast<double>(k);  // exact for every unsigned int
  // Quiet comparisons: this test is the library's own, not part of the
  // prescribed arithmetic, and must not raise FE_INVALID for a NaN p.
  if (std::isgreater(p, 0.0) && std::isless(p, 0x1p-25)) {
    return logarithmic_pdf_small_p(K, p);
  }
  // The denominator is log of the reciprocal 1 / (1 - p), and p^k is divided
  // by K before it is divided by L: this order and form fix the last bits.
  double a = std::pow(p, K);
  a = a / K;
  const double d = 1.0 - p;
  const double e = 1.0 / d;
  const double L = std::log(e);
  return a / L;
}
