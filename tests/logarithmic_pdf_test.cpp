// qor_ran_logarithmic_pdf: listed cases, values to the bit where the
// arithmetic is prescribed, accuracy for tiny p, and normalisation.
#include <quadmath.h>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "qor_randist.h"

namespace {

using quad = __float128;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Distance from x to the exact value in units of the last place of the
// exact value rounded to double.
double ulps_from(double x, quad exact) {
  const double rounded = static_cast<double>(exact);
  const double ulp = std::nextafter(std::fabs(rounded), inf) - std::fabs(rounded);
  return static_cast<double>(fabsq(static_cast<quad>(x) - exact) / static_cast<quad>(ulp));
}

// The exact probability of k for the double p, in quad precision.
quad exact_pdf(unsigned k, double p) {
  const auto qp = static_cast<quad>(p);
  const auto qk = static_cast<quad>(k);
  return powq(qp, qk) / (qk * -log1pq(-qp));
}

TEST(LogarithmicPdf, ZeroHasProbabilityZeroForEveryP) {
  for (const double p : {0.5, 0.0, 1.0, -1.0, 2.0, inf, -inf, nan, 0x1p-60}) {
    const double P = qor_ran_logarithmic_pdf(0, p);
    EXPECT_EQ(P, 0.0) << p;
    EXPECT_FALSE(std::signbit(P)) << p;
  }
}

struct listed_case {
  unsigned k;
  double p;
  double expected;  // NaN: the result is NaN
};

TEST(LogarithmicPdf, OutsideTheDomainTheArithmeticSpeaks) {
  const listed_case cases[] = {
      {1, 0.0, nan},                 // 0 / log 1
      {1, 1.0, 0.0},                 // 1 / log(+inf)
      {3, 1.0, 0.0}, {1, 1.5, nan},  // log of a negative number
      {1, inf, nan}, {1, -inf, nan}, {1, nan, nan}, {2, nan, nan},
  };
  for (const auto& c : cases) {
    const double P = qor_ran_logarithmic_pdf(c.k, c.p);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(P)) << "k=" << c.k << " p=" << c.p << " gave " << P;
    } else {
      EXPECT_EQ(P, c.expected) << "k=" << c.k << " p=" << c.p;
    }
  }
  // Negative p: no probability, the sign follows the parity of k.
  EXPECT_GT(qor_ran_logarithmic_pdf(1, -0.5), 0.0);
  EXPECT_LT(qor_ran_logarithmic_pdf(2, -0.5), 0.0);
}

// Results of the prescribed steps, pow(p, K) / K / log(1 / (1 - p)), each
// rounded once to double.  Rows are chosen so that another form of the
// arithmetic gives other bits: the columns say which of -log(1 - p),
// -log1p(-p), p^k / (K L) and p^k / L / K differ from the row's value.
struct golden_case {
  unsigned k;
  double p;
  double expected;
};
const golden_case golden[] = {
    {1, 0.5, 0x1.71547652b82fep-1},                       // 0.5 / ln 2
    {2, 0.5, 0x1.71547652b82fep-3},                       // 0.125 / ln 2
    {1, 0x1p-25, 0x1.ffffff8000008p-1},                   // -log, log1p
    {5, 1e-6, 0x1.ef2cff23c54f1p-83},                     // all four
    {5, 1e-3, 0x1.c2227ea970c9fp-43},                     // all four
    {10, 1e-3, 0x1.face81c628f06p-94},                    // all four
    {3, 0.01, 0x1.16384659529b8p-15},                     // all four
    {10, 0.01, 0x1.d5df1b467a393p-64},                    // all four
    {50, 0.01, 0x1.bdb498809cfb9p-332},                   // all four
    {3, 0.1, 0x1.9ead84316d60dp-9},                       // all four
    {7, 0.1, 0x1.232cc661c8e94p-23},                      // all four
    {20, 0.1, 0x1.6691766f0bbc8p-68},                     // all four
    {50, 0.1, 0x1.6ba1a16205033p-169},                    // all four
    {7, 0.25, 0x1.fc7f72dc5c217p-16},                     // -log, log1p, L then K
    {5, 1.0 / 3.0, 0x1.0a0f7336f54b7p-9},                 // all four
    {50, 1.0 / 3.0, 0x1.543b08b8ca697p-84},               // all four
    {5, 0.9, 0x1.a4297a7cbde37p-5},                       // L then K
    {1000, 0.9, 0x1.c66a552b852adp-164},                  // K L
    {10, 0.99, 0x1.41c1733496894p-6},                     // log1p, K L, L then K
    {5, 0.999, 0x1.d7ff90768f01cp-6},                     // K L, L then K
    {100000, 0.999999, 0x1.5f9eb2c8cb34dp-21},            // L then K
    {100000, 1.0 - 0x1p-40, 0x1.83453d41a102p-22},        // K L, L then K
    {4294967295U, 1.0 - 0x1p-40, 0x1.264fe1d5429a4p-37},  // largest k
};

// The prescribed steps in quad precision, each rounded to double: what IEEE
// double arithmetic with correctly rounded pow and log gives.
double prescribed_steps_rounded_once(unsigned k, double p) {
  const auto to_double = [](quad x) { return static_cast<double>(x); };
  const auto q = [](double x) { return static_cast<quad>(x); };
  const double K = k;
  double a = to_double(powq(q(p), q(K)));
  a = to_double(q(a) / q(K));
  const double d = to_double(1 - q(p));
  const double e = to_double(1 / q(d));
  const double L = to_double(logq(q(e)));
  return to_double(q(a) / q(L));
}

TEST(LogarithmicPdf, GoldenValuesAreThePrescribedStepsRoundedOnce) {
  for (const auto& g : golden) {
    EXPECT_EQ(prescribed_steps_rounded_once(g.k, g.p), g.expected) << "k=" << g.k << " p=" << g.p;
    EXPECT_LT(ulps_from(g.expected, exact_pdf(g.k, g.p)), 1e6);  // a typo would be far off
  }
}

TEST(LogarithmicPdf, MatchesGoldenValuesToTheBit) {
  for (const auto& g : golden) {
    EXPECT_EQ(qor_ran_logarithmic_pdf(g.k, g.p), g.expected)
        << "k=" << g.k << " p=" << std::hexfloat << g.p << " gave " << qor_ran_logarithmic_pdf(g.k, g.p);
  }
}

// Below p = 2^-25: L = -log1p(-p), then (p / L) * p^(k-1), then / K.  At
// these rows the other grouping, (p / L) * (p^(k-1) / K), differs in the
// last bit, and the C library's log1p and pow agree with the correctly
// rounded values.
const golden_case tiny_p_golden[] = {
    {3U, 0x1.242a5f87d0a7dp-32, 0x1.bc964140c2949p-66},  {25U, 0x1.2b31804b18922p-27, 0x1.afe78e6223954p-648},
    {5U, 0x1.aabe336043197p-34, 0x1.8b582b8bb0af2p-136}, {5U, 0x1.8fd8f2d67c62dp-35, 0x1.30b5e4879e54ap-140},
    {7U, 0x1.b06dd820316c6p-48, 0x1.a8c708d1544c9p-287}, {10U, 0x1.995ac78ada847p-53, 0x1.b5705db9a312p-475},
};

double tiny_p_steps_rounded_once(unsigned k, double p) {
  const auto to_double = [](quad x) { return static_cast<double>(x); };
  const auto q = [](double x) { return static_cast<quad>(x); };
  const double K = k;
  const double L = to_double(-log1pq(-q(p)));
  const double ratio = to_double(q(p) / q(L));
  const double power = to_double(powq(q(p), q(K - 1.0)));
  return to_double(q(to_double(q(ratio) * q(power))) / q(K));
}

TEST(LogarithmicPdf, TinyPGoldenValuesFixTheOrderOfItsSteps) {
  for (const auto& g : tiny_p_golden) {
    EXPECT_EQ(tiny_p_steps_rounded_once(g.k, g.p), g.expected) << "k=" << g.k << " p=" << g.p;
    EXPECT_LE(ulps_from(g.expected, exact_pdf(g.k, g.p)), 3.0);
    EXPECT_EQ(qor_ran_logarithmic_pdf(g.k, g.p), g.expected)
        << "k=" << g.k << " p=" << std::hexfloat << g.p << " gave " << qor_ran_logarithmic_pdf(g.k, g.p);
  }
}

TEST(LogarithmicPdf, TinyPHasNearlyAllItsMassAtOne) {
  EXPECT_EQ(qor_ran_logarithmic_pdf(1, 0x1p-54), 1.0);
  const double p20 = qor_ran_logarithmic_pdf(20, 0x1p-54);
  EXPECT_GE(p20, 0.0);
  EXPECT_LE(p20, 1e-300);
  EXPECT_LE(ulps_from(qor_ran_logarithmic_pdf(1, 1e-15), exact_pdf(1, 1e-15)), 2.0);
  EXPECT_NEAR(qor_ran_logarithmic_pdf(1, 1e-15), 0.9999999999999994, 2.3e-16);
}

TEST(LogarithmicPdf, TinyPIsAccurateToThreeAndAHalfUlps) {
  // p from 2^-25 down to the smallest subnormal, with mantissas spread over
  // the binade, and k from 1 to the largest unsigned int.  The bound is the
  // sum of the steps' errors: p / L with L = -log1p(-p) 1.5 ulps, pow 1,
  // the product and the division by k half an ulp each.  A hill-climb found
  // 3.21 at k = 19, p = 0x1.0c7e38da83190p-45 (the first row), past the 3
  // this test once claimed.
  EXPECT_GT(
      ulps_from(qor_ran_logarithmic_pdf(19, 0x1.0c7e38da83190p-45), exact_pdf(19, 0x1.0c7e38da83190p-45)),
      3.0);
  EXPECT_LE(
      ulps_from(qor_ran_logarithmic_pdf(19, 0x1.0c7e38da83190p-45), exact_pdf(19, 0x1.0c7e38da83190p-45)),
      3.5);
  const unsigned ks[] = {1, 2, 3, 5, 10, 31, 100, 1000, 65536, 1000000, 4294967295U};
  const double mantissas[] = {1.0, 1.0 + 0x1p-52, 1.1, 1.2345678901234567, 1.5, 1.75, 1.9999999999999998};
  double worst = 0.0;
  for (int e = -26; e >= -1074; e -= 3) {
    for (const double m : mantissas) {
      const double p = std::ldexp(m, e);
      if (!(p > 0.0 && p < 0x1p-25)) {
        continue;
      }
      for (const unsigned k : ks) {
        const double P = qor_ran_logarithmic_pdf(k, p);
        const quad exact = exact_pdf(k, p);
        if (exact < static_cast<quad>(1e-300)) {
          ASSERT_TRUE(P >= 0.0 && P <= 1e-300) << "k=" << k << " p=" << p << " gave " << P;
          continue;
        }
        const double ulps = ulps_from(P, exact);
        worst = std::max(worst, ulps);
        ASSERT_LE(ulps, 3.5) << "k=" << k << " p=" << std::hexfloat << p;
      }
    }
  }
  RecordProperty("worst_ulps", std::to_string(worst));
}

TEST(LogarithmicPdf, SumsToOne) {
  // Terms fall like 0.9^k / k; past k = 400 they are below 1e-20.
  double sum = 0.0;
  for (unsigned k = 1; k <= 400; ++k) {
    sum += qor_ran_logarithmic_pdf(k, 0.9);
  }
  EXPECT_NEAR(sum, 1.0, 1e-14);
}

}  // namespace
