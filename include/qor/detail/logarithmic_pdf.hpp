// The logarithmic distribution's probability function, prescribed to the
// bit: behind qor_ran_logarithmic_pdf (qor::pdf is the accurate function of
// qor/detail/logarithmic_pdf_accurate.hpp).
#ifndef QOR_DETAIL_LOGARITHMIC_PDF_HPP
#define QOR_DETAIL_LOGARITHMIC_PDF_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>

namespace qor::detail {

// P(k) for 0 < p < 2^-25.  Here 1 / (1 - p) is 1 + p + p^2 + ... rounded to
// an ulp of 1, so log of it keeps at most 28 of its 53 bits, and fewer as p
// falls; log1p(-p) is accurate to an ulp of the result instead.  p / L is
// close to 1 - p / 2 and cannot underflow, while pow(p, K) underflows long
// before p^k / (k L) does, so the ratio is formed first and then scaled by
// p^(k-1) and 1 / K.
inline double logarithmic_pdf_small_p(const double K, const double p) {
  const double L = -std::log1p(-p);
  const double ratio = p / L;
  return ratio * std::pow(p, K - 1.0) / K;
}

// P(k), k >= 1 given as the double K (exact for every unsigned int).  No
// expression here has a multiply-add shape, so contraction cannot change it.
inline double logarithmic_pdf(const double K, const double p) {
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

}  // namespace qor::detail

#endif  // QOR_DETAIL_LOGARITHMIC_PDF_HPP
