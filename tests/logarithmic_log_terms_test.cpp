// log P(k) and the entropy on both sides of each boundary of their routes,
// against the quad-precision references of support/logarithmic_reference.hpp.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "qor/logarithmic_distribution.hpp"
#include "qor_randist.h"
#include "support/logarithmic_reference.hpp"

namespace {

using qor::testing::quad;
using qor::testing::ulps_from;

double below(double x) { return std::nextafter(x, 0.0); }
double above(double x) { return std::nextafter(x, 1.0); }

// log P(k): for k = 1 log(L / p) alone, by its series below p = 1/16 (whose
// length changes at each binade of p) and from the tabulated L above; for
// k >= 2 with it (k - 1) eps + log k below p = 1/2, and k eps + log k + log L
// with the double L from 1/2 on.  The bounds are what the routes achieve,
// tighter than the function's 4 ulps, so that a route taken beyond its
// boundary shows: at k = 1 below 1/16 the series leaves only the final
// rounding (a series cut short by a few terms, or the tabulated L there,
// passes 0.75); elsewhere the double logarithms' 0.52 ulp, doubled where
// the binades of eps and the sum fall apart, and the rounding.
TEST(LogarithmicLogTerms, LogProbabilityOnBothSidesOfItsRoutes) {
  struct at_p {
    double p;
    const char* why;
  };
  const at_p points[] = {
      {0x1p-1074, "subnormal"},
      {0x1p-60, "series: R's constant alone"},
      {0x1.fffffffffffffp-59, "series: one more term from 2^-58 on"},
      {0x1p-58, "series"},
      {0x1.fffffffffffffp-30, "series: the binade below 2^-29"},
      {0x1p-29, "series"},
      {1e-5, "series; 1 - p rounds"},
      {0x1.fffffffffffffp-13, "series"},
      {0x1p-12, "series"},
      {0x1.fffffffffffffp-8, "series"},
      {0x1p-7, "series"},
      {0x1.fffffffffffffp-6, "series"},
      {0x1p-5, "series: the longest, to 1/16"},
      {0x1.fffffffffffffp-5, "series, at its end"},
      {0.0625, "tabulated L from 1/16"},
      {above(0.0625), "tabulated L"},
      {0x1.55385ac30f061p-7, "series; 1 - p rounds: 7.1 ulps at k = 2 with the double L"},
      {0.01, "tabulated L"},
      {0x1.144134fe8f32cp-4, "tabulated L; 3.5 ulps at k = 2 with the double L"},
      {0.1, "tabulated L"},
      {0.3, "tabulated L"},
      {0x1.5de7e377e5ee1p-2, "tabulated L; 2.7 ulps at k = 2 with the double L"},
      {below(0.5), "k >= 2: (k - 1) eps + log k + log(L / p) below 1/2"},
      {0.5, "k >= 2: k eps + log k + log L from 1/2"},
      {above(0.5), "k >= 2: the double L"},
      {0x1.000008803ffb9p-1, "the worst found, 1.55 ulps at k = 2"},
      {0x1.43a54e4e98864p-1, "L near 1, log L near 0"},
      {0.9, "double L"},
      {1.0 - 0x1p-53, "L at its largest"},
  };
  const std::uint64_t ks[] = {
      1, 2, 3, 17, 1000, 4294967295U, (std::uint64_t{1} << 53) + 1, std::uint64_t{1} << 62};
  for (const auto& x : points) {
    const qor::logarithmic_distribution<std::uint64_t> d(x.p);
    for (const std::uint64_t k : ks) {
      const quad exact = qor::testing::ref_logpdf(k, x.p);
      const double bound = k == 1 && x.p < 0.0625 ? 0.75 : 2.0;
      const double value = logpdf(d, k);
      EXPECT_LE(ulps_from(value, exact), bound)
          << x.why << ": p=" << std::hexfloat << x.p << " k=" << std::dec << k;
      if (k <= 4294967295U) {
        EXPECT_EQ(value, qor_ran_logarithmic_logpdf(static_cast<unsigned>(k), x.p)) << x.p << " " << k;
      }
    }
  }
}

// The entropy: L - p by its series below 1/16, as long as the binade of p
// asks, and from the tabulated L above; G summed directly below 1/2, by
// Euler-Maclaurin above, its integral by the joint series of E1 and K up to
// y = 16 eps = 6 (p = e^-3/8) and by the continued fraction in double
// beyond.  Bound 2 ulps, what the routes achieve (8 is the function's).
TEST(LogarithmicLogTerms, EntropyOnBothSidesOfItsRoutes) {
  const double e_3_8 = 0x1.5fe4615e98e8fp-1;  // e^-3/8 rounded: y = 6 at about it
  const double points[] = {0x1p-1074,  0x1.fffffffffffffp-68,
                           0x1p-67,    0x1.fffffffffffffp-35,
                           0x1p-34,    0x1.fffffffffffffp-12,
                           0x1p-11,    0x1.fffffffffffffp-7,
                           0x1p-6,     0x1.fffffffffffffp-6,
                           0x1p-5,     0x1.fffffffffffffp-5,
                           0.0625,     above(0.0625),
                           below(0.5), 0.5,
                           above(0.5), below(e_3_8),
                           e_3_8,      above(e_3_8),
                           0.9,        0.99,
                           1.0 - 1e-9, 1.0 - 0x1p-53};
  for (const double p : points) {
    EXPECT_LE(ulps_from(qor_ran_logarithmic_entropy(p), qor::testing::ref_entropy(p)), 2.0)
        << "p=" << std::hexfloat << p;
  }
}

}  // namespace
