// The logarithmic distribution's probability in quad precision (GCC's
// __float128, 113 bits), for the accurate probability function's tests and
// its worst-case hunt.
#ifndef QOR_TESTS_LOGARITHMIC_PDF_REFERENCE_HPP
#define QOR_TESTS_LOGARITHMIC_PDF_REFERENCE_HPP

#include <quadmath.h>

#include <cstdint>

namespace qor::testing {

// P(k) = p^(k-1) (p / L) / k for the double p, L = -log1p(-p): k up to
// 2^64 - 1 is exact in quad, powq is within about an ulp of quad (2^-112),
// and in this order nothing underflows in quad while P(k) is above 2^-1075
// (p^(k-1) >= P(k), and quad reaches 10^-4965).
inline __float128 ref_pdf(std::uint64_t k, double p) {
  const auto q = static_cast<__float128>(p);
  const auto K = static_cast<__float128>(k);
  return powq(q, K - 1) * (q / -log1pq(-q)) / K;
}

}  // namespace qor::testing

#endif  // QOR_TESTS_LOGARITHMIC_PDF_REFERENCE_HPP
