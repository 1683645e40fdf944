// qor_ran_logarithmic: exact paths with a scripted generator, conversion of
// the variate, and the law of its output on a fixed-seed engine.
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "goodness_of_fit.hpp"
#include "qor/detail/logarithmic_kemp.hpp"
#include "qor/rng_view.hpp"
#include "qor_randist.h"
#include "support/scripted_rng.hpp"

namespace {

using qor::testing::scripted_rng;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr unsigned top = std::numeric_limits<unsigned>::max();

struct draw_case {
  const char* name;
  double p;
  std::vector<double> script;
  unsigned expected;
  std::size_t calls;
};

// q for p = 0.9 and u = 0.5, by the sampler's formula: the ties need v = q
// and v = q * q exactly.
const double q_09_05 = 1.0 - std::exp(std::log(1.0 - 0.9) * 0.5);

TEST(LogarithmicSampler, ScriptedDraws) {
  const draw_case cases[] = {
      // 1 + log 0.2 / log(1 - sqrt 0.1) lies between 5 and 6.
      {"ratio of logarithms", 0.9, {0.2, 0.5}, 5, 2},
      {"between q^2 and q", 0.9, {0.5, 0.5}, 2, 2},
      {"above q", 0.9, {0.8, 0.5}, 1, 2},
      {"v equal to p returns at once", 0.3, {0.3}, 1, 1},
      {"v above p returns at once", 0.3, {0.9}, 1, 1},
      {"zeros are skipped", 0.3, {0.0, -0.0, 0.5}, 1, 3},
      {"zeros before u are skipped", 0.9, {0.5, 0.0, 0.5}, 2, 3},
      {"v equal to q returns 2", 0.9, {q_09_05, 0.5}, 2, 2},
      {"p = 0", 0.0, {0.7}, 1, 1},
      {"p = 0, tiny v", 0.0, {0x1p-1074}, 1, 1},
      {"p negative", -2.0, {0.01}, 1, 1},
      {"p NaN", nan, {0.5, 0.5}, 1, 2},
      {"p above 1", 1.5, {0.5, 0.5}, 1, 2},
      {"p infinite", inf, {0.5, 0.5}, 1, 2},
      {"NaN as v", 0.9, {nan, 0.5}, 1, 2},
      {"NaN as u", 0.9, {0.5, nan}, 1, 2},
      {"negative v: log v is NaN", 0.9, {-0.5, 0.5}, 1, 2},
      {"negative u: log q is NaN", 0.9, {0.5, -0.5}, 1, 2},
      {"v above 1", 0.9, {1.5}, 1, 1},
      // The variate is beyond unsigned int: saturate, never wrap.
      {"p = 1", 1.0, {0.5, 0.5}, top, 2},
      {"p = 1, v just below 1", 1.0, {1.0 - 0x1p-53, 0x1p-53}, top, 2},
      {"p = 1, v = 1", 1.0, {1.0}, 1, 1},
      {"p just below 1, sum above 2^32", 1.0 - 0x1p-53, {0.5, 0.999}, top, 2},
      {"u infinite: q = 1", 0.9, {0.5, inf}, top, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scripted_rng rng(c.script);
    EXPECT_EQ(qor_ran_logarithmic(rng.handle(), c.p), c.expected);
    EXPECT_EQ(rng.calls(), c.calls);
  }
}

TEST(LogarithmicSampler, TieAtQSquaredTakesTheLogarithmBranch) {
  // v = q * q takes the branch of the logarithms, where the quotient is 2
  // only up to rounding.  For p = 0.9, u = 0.5 the correctly rounded
  // log(q * q) and log(q) have the quotient 2.0 exactly (checked in quad
  // precision), so the result is 3; the comparisons alone would give 2.
  scripted_rng rng({q_09_05 * q_09_05, 0.5});
  EXPECT_EQ(qor_ran_logarithmic(rng.handle(), 0.9), 3U);
  EXPECT_EQ(rng.calls(), 2U);
}

template <class IntType>
struct conversion_case {
  double sum;
  IntType expected;
};

TEST(SaturatingVariate, UnsignedInt) {
  const conversion_case<unsigned> cases[] = {
      {1.0, 1},
      {1.9999999999999998, 1},
      {5.5, 5},
      {3000000000.5, 3000000000U},  // above 2^31: a signed conversion would fail
      {4294967295.0, 4294967295U},
      {4294967295.9999995, 4294967295U},
      {4294967296.0, top},  // wrapping would give 0
      {4294967301.0, top},  // wrapping would give 5
      {0x1p62, top},
      {1e300, top},
      {inf, top},
      {-inf, top},
      {nan, 1},
      {0.5, 1},
      {-7.0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qor::detail::saturating_variate<unsigned>(c.sum), c.expected) << c.sum;
  }
}

TEST(SaturatingVariate, NarrowAndWideTypes) {
  EXPECT_EQ(qor::detail::saturating_variate<unsigned char>(255.9), 255);
  EXPECT_EQ(qor::detail::saturating_variate<unsigned char>(256.0), 255);
  EXPECT_EQ(qor::detail::saturating_variate<unsigned short>(65535.5), 65535);
  EXPECT_EQ(qor::detail::saturating_variate<unsigned short>(1e9), 65535);
  EXPECT_EQ(qor::detail::saturating_variate<std::uint64_t>(4294967301.0), 4294967301U);
  EXPECT_EQ(qor::detail::saturating_variate<std::uint64_t>(0x1p63), std::uint64_t{1} << 63);
  EXPECT_EQ(qor::detail::saturating_variate<std::uint64_t>(0x1.fffffffffffffp63), 0xFFFFFFFFFFFFF800U);
  EXPECT_EQ(qor::detail::saturating_variate<std::uint64_t>(0x1p64), UINT64_MAX);
}

// Statistics on a fixed-seed engine.  Thresholds are at significance 1e-6,
// so with fixed seeds the tests are deterministic and have a negligible
// chance of rejecting a correct sampler for a new seed.
struct law_case {
  double p;
  std::uint64_t draws;
};

// Mean and variance of the logarithmic law, with L = -log(1 - p):
// mean = p / ((1 - p) L), variance = p (L - p) / ((1 - p)^2 L^2).
double law_mean(double p) {
  const double L = -std::log1p(-p);
  return p / ((1.0 - p) * L);
}
double law_variance(double p) {
  const double L = -std::log1p(-p);
  return p * (L - p) / ((1.0 - p) * (1.0 - p) * L * L);
}

TEST(LogarithmicSampler, FrequenciesAndMeanFitTheLaw) {
  const law_case cases[] = {
      {1e-6, 20000000}, {0.01, 1000000}, {0.3, 1000000}, {0.9, 1000000}, {0.999999, 1000000},
  };
  std::mt19937_64 engine(20261222);
  const qor::rng_view view(engine);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p);
    qor::tools::logarithmic_bins fit(c.p, c.draws);
    double sum = 0.0;
    for (std::uint64_t i = 0; i < c.draws; ++i) {
      const unsigned k = qor_ran_logarithmic(view.handle(), c.p);
      fit.add(k);
      sum += k;
    }
    ASSERT_GE(fit.degrees_of_freedom(), 1U);
    EXPECT_GT(fit.p_value(), 1e-6) << "chi-square " << fit.chi_square() << " on " << fit.degrees_of_freedom()
                                   << " degrees of freedom";
    // |z| < 5 has two-sided significance 5.7e-7.
    const double n = static_cast<double>(c.draws);
    const double z = (sum / n - law_mean(c.p)) / std::sqrt(law_variance(c.p) / n);
    EXPECT_LT(std::fabs(z), 5.0) << "mean " << sum / n << ", law " << law_mean(c.p);
  }
}

}  // namespace
