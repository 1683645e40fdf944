// qor_ran_logarithmic_pdf_accurate and C++ pdf: within 2 ulps of the exact
// probability (of 2^-1074 where it is subnormal) on both sides of every
// boundary of their routes, for 64-bit k, subnormal p and p next to 1; the
// C and C++ functions agree to the bit; p is validated.
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "qor/logarithmic_distribution.hpp"
#include "qor_randist.h"
#include "support/logarithmic_pdf_reference.hpp"
#include "support/logarithmic_reference.hpp"
#include "support/result_types.hpp"

namespace {

using qor::testing::ref_pdf;
using qor::testing::ulps_from;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double bound = 2.0;

double below(double x) { return std::nextafter(x, 0.0); }
double above(double x) { return std::nextafter(x, 1.0); }

double cxx_pdf(std::uint64_t k, double p) { return pdf(qor::logarithmic_distribution<std::uint64_t>(p), k); }

struct accuracy_case {
  std::uint64_t k;
  double p;
  const char* why;
};

// Both sides of each boundary of the routes, with k where P(k) is normal,
// where it is subnormal, and where p^(k-1) underflows.
const accuracy_case boundary_cases[] = {
    // 1 - p rounds to 1 below 2^-54 (e = 1, s = l = -p); above, t and u
    // meet at 2^-53.
    {1, below(0x1p-54), "1 - p rounds to 1"},
    {2, below(0x1p-54), "1 - p rounds to 1"},
    {1, 0x1p-54, "1 - p rounds to 1 - 2^-53"},
    {1, above(0x1p-54), "1 - p rounds to 1 - 2^-53"},
    {3, 0x1.8p-54, "t = -2^-53 beside u = 2^-55"},
    {1, 0x1.7fefd5431c7d8p-54, "t beside u"},
    {20, 0x1p-53, "1 - p = 1 - 2^-53 exactly"},
    // j = 64 (the series alone) up to 1/128, then j = 63.
    {1, below(1.0 / 128), "j = 64"},
    {4, 1.0 / 128, "j = 64, |s| = 1/128"},
    {1, above(1.0 / 128), "j = 63"},
    {7, 0x1.0000340ac8b44p-7, "j = 63"},
    // j steps down where 1 - p = (j + 1/2) / 64.
    {2, below(1.0 - 40.5 / 64), "j = 41"},
    {2, 1.0 - 40.5 / 64, "j = 40 or 41 at the tie"},
    {2, above(1.0 - 40.5 / 64), "j = 40"},
    {5, below(1.0 - 32.5 / 64), "j = 33"},
    {5, above(1.0 - 32.5 / 64), "j = 32, |t| next to 1/64"},
    // p = 1/2: below, 1 - p has a rounding l and e = 0; from 1/2 on it is
    // exact and e <= -1.
    {1, below(0.5), "1 - p inexact, e = 0"},
    {3, below(0.5), "1 - p inexact, e = 0"},
    {1, 0.5, "1 - p = 1/2, e = 0"},
    {3, above(0.5), "1 - p exact, e = -1"},
    {1000, above(0.5), "e = -1, P(k) near 2^-1000"},
    // The binades of 1 - p, from 1/4 to 2^-53.
    {2, below(0.75), "e = -1"},
    {2, 0.75, "e = -1, j = 32"},
    {2, above(0.75), "e = -2"},
    {100, below(1.0 - 0x1p-30), "e = -29"},
    {100, 1.0 - 0x1p-30, "e = -29"},
    {100, above(1.0 - 0x1p-30), "e = -30"},
    {1, 1.0 - 0x1p-53, "p next to 1"},
    {1000000, 1.0 - 0x1p-53, "p next to 1"},
    {4294967295U, 1.0 - 0x1p-53, "largest unsigned int"},
    {4294967295U, 1.0 - 0x1p-40, "largest unsigned int"},
    // Subnormal p: P(1) rounds to 1, P(2) = p / 2 (1 - p / 2) rounds in the
    // subnormals, P(3) to 0.
    {1, 0x1p-1074, "smallest subnormal"},
    {2, 0x1p-1074, "P(2) below 2^-1075"},
    {2, 0x1p-1073, "P(2) rounds to 2^-1074"},
    {2, 0x1.8p-1070, "subnormal P(2)"},
    {3, 0x1p-1040, "P(3) underflows"},
    {1, below(0x1p-1022), "largest subnormal"},
    {2, 0x1p-1022, "subnormal P(2)"},
    {2, 0x1.123456789abcdp-1000, "normal P(2) of tiny p"},
    // P(k) crosses into the subnormals, and p^(k-1) underflows to 0 (the
    // result returns 0 at once).
    {1022, 0.5, "P(k) near 2^-1031"},
    {1040, 0.5, "subnormal P(k), 24 bits"},
    {1064, 0.5, "P(k) rounds to 2^-1074"},
    {1074, 0.5, "P(k) near 2^-1084: 0"},
    {1075, 0.5, "p^(k-1) = 2^-1074"},
    {1076, 0.5, "p^(k-1) = 2^-1075: 0"},
    {5000, 0.3, "p^(k-1) underflows"},
    // The prescribed form's worst region: p from 2^-25 up, with ~2^-53 / p.
    {1, 1e-6, "P(1) = 0.9999994999999166666"},
    {1, 0.01, "58 ulps off in the prescribed form"},
    {10, 0.01, "k = 10 at 0.01"},
    {3, 0x1p-25, "the prescribed tiny-p boundary"},
    {3, below(0x1p-25), "the prescribed tiny-p boundary"},
    // L rounded to double (-log1p(-p)) would be 2.53 ulps off here.
    {427, 0x1.a7fe59abf6dc7p-2, "L must be carried beyond double"},
    // The worst point of the hunt.
    {16, 0x1.00000017c8815p-7, "the hunt's worst, 1.494 ulps: p^(k-1) just above a power of 2"},
};

TEST(LogarithmicPdfAccurate, WithinTwoUlpsOnBothSidesOfEveryBoundary) {
  double worst = 0.0;
  for (const auto& c : boundary_cases) {
    const auto k = static_cast<unsigned>(c.k);
    const double P = qor_ran_logarithmic_pdf_accurate(k, c.p);
    const double ulps = ulps_from(P, ref_pdf(c.k, c.p));
    worst = std::max(worst, ulps);
    EXPECT_LE(ulps, bound) << c.why << ": k=" << c.k << " p=" << std::hexfloat << c.p << " gave " << P;
    EXPECT_EQ(cxx_pdf(c.k, c.p), P) << c.why << ": k=" << c.k << " p=" << std::hexfloat << c.p;
  }
  RecordProperty("worst_ulps", std::to_string(worst));
}

TEST(LogarithmicPdfAccurate, TheValuesThePrescribedFormMisses) {
  // Exact values rounded to double; the prescribed arithmetic gives
  // 0.99999949999428273 and 0.99499162473422018 here.
  EXPECT_EQ(qor_ran_logarithmic_pdf_accurate(1, 1e-6), 0.9999994999999166666);
  EXPECT_EQ(qor_ran_logarithmic_pdf_accurate(1, 0.01), static_cast<double>(ref_pdf(1, 0.01)));
  EXPECT_EQ(qor_ran_logarithmic_pdf_accurate(1, 0x1p-1074), 1.0);
}

// k beyond unsigned int: k - 1 is exact in double up to 2^53, beyond the
// long double pow takes it exactly.  p^(k-1) is representable there only
// for p within about 10^-13 of 1.
TEST(LogarithmicPdfAccurate, SixtyFourBitKInCxx) {
  const std::uint64_t two53 = std::uint64_t{1} << 53;
  const std::uint64_t two62 = std::uint64_t{1} << 62;
  const accuracy_case cases[] = {
      {two53 + 1, 1.0 - 0x1p-53, "k - 1 = 2^53, the double pow"},
      {two53 + 2, 1.0 - 0x1p-53, "k - 1 = 2^53 + 1, the long double pow"},
      {two53 + 3, 1.0 - 0x1p-53, "k - 1 = 2^53 + 2"},
      {two53 + 2, 1.0 - 0x1p-50, "p^(k-1) = e^-8"},
      {two62 + 513, 1.0 - 0x1p-53, "k - 1 = 2^62 + 512 is a tie in double"},
      {two62 + 1535, 1.0 - 0x1p-53, "k - 1 = 2^62 + 1534"},
      {(std::uint64_t{1} << 63) - 1, 1.0 - 0x1p-53, "p^(k-1) = e^-1024: 0"},
      {two53 + 2, 1.0 - 1e-13, "p^(k-1) near 2^-1300: 0"},
      {std::numeric_limits<std::uint64_t>::max(), 1.0 - 0x1p-53, "largest k: 0"},
      {std::numeric_limits<std::uint64_t>::max(), 0.5, "largest k: 0"},
  };
  for (const auto& c : cases) {
    const double P = cxx_pdf(c.k, c.p);
    EXPECT_LE(ulps_from(P, ref_pdf(c.k, c.p)), bound)
        << c.why << ": k=" << c.k << " p=" << std::hexfloat << c.p << " gave " << P;
  }
  EXPECT_GT(cxx_pdf(two62 + 513, 1.0 - 0x1p-53), 1e-250);
}

TEST(LogarithmicPdfAccurate, WithinTwoUlpsAcrossTheRange) {
  // p log-uniform down to the smallest subnormal and up to 1 - 2^-53, and
  // uniform; k log-uniform to 2^32 for C and to 2^63 for C++.
  std::mt19937_64 random(20261224);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double worst = 0.0;
  for (int i = 0; i < 6000; ++i) {
    const double u = unit(random);
    const double p = i % 3 == 0 ? std::exp2(-1074.0 * u) : i % 3 == 1 ? 1.0 - std::exp2(-53.0 * u) : u;
    if (!(p > 0.0 && p < 1.0)) {
      continue;
    }
    const bool wide = i % 4 == 0;
    const auto k = static_cast<std::uint64_t>(std::exp2(unit(random) * (wide ? 63.0 : 32.0)));
    const double P = wide ? cxx_pdf(k, p) : qor_ran_logarithmic_pdf_accurate(static_cast<unsigned>(k), p);
    const double ulps = ulps_from(P, ref_pdf(k, p));
    worst = std::max(worst, ulps);
    ASSERT_LE(ulps, bound) << "k=" << k << " p=" << std::hexfloat << p << " gave " << P;
  }
  RecordProperty("worst_ulps", std::to_string(worst));
}

TEST(LogarithmicPdfAccurate, ValidatesP) {
  for (const double p : {0.0, -0.0, 1.0, -0.5, 1.5, inf, -inf, nan, -nan}) {
    for (const unsigned k : {0U, 1U, 7U}) {
      EXPECT_TRUE(std::isnan(qor_ran_logarithmic_pdf_accurate(k, p))) << "k=" << k << " p=" << p;
      EXPECT_TRUE(std::isnan(cxx_pdf(k, p))) << "k=" << k << " p=" << p;
    }
  }
  for (const double p : {0x1p-1074, 0.5, 1.0 - 0x1p-53}) {
    EXPECT_EQ(qor_ran_logarithmic_pdf_accurate(0, p), 0.0);
    EXPECT_FALSE(std::signbit(qor_ran_logarithmic_pdf_accurate(0, p)));
    EXPECT_EQ(cxx_pdf(0, p), 0.0);
  }
}

// pdf is the accurate function for every result type, not the prescribed one.
template <class T>
class LogarithmicPdfAccurateTypes : public ::testing::Test {};
TYPED_TEST_SUITE(LogarithmicPdfAccurateTypes, qor::testing::result_types,
                 ::testing::internal::DefaultNameGenerator);

TYPED_TEST(LogarithmicPdfAccurateTypes, CxxPdfIsTheAccurateFunction) {
  for (const double p : {1e-6, 0.01, 0.3, 0.9, 1.0 - 0x1p-40}) {
    const qor::logarithmic_distribution<TypeParam> d(p);
    for (const unsigned k : {1U, 2U, 100U, 255U}) {
      EXPECT_EQ(pdf(d, static_cast<TypeParam>(k)), qor_ran_logarithmic_pdf_accurate(k, p)) << p << " " << k;
    }
  }
  EXPECT_NE(pdf(qor::logarithmic_distribution<TypeParam>(1e-6), TypeParam{1}),
            qor_ran_logarithmic_pdf(1, 1e-6));
}

}  // namespace
