// The fit of a sample: the standard error of Fisher's alpha against the
// spread of simulated fits, the likelihood-ratio interval and the chi-square
// quantile against quad-precision references of their own, the samples at
// the edges (n = 1, all ones, one huge value, 2^31 observations), and exact
// sums that refuse to overflow.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "qor/logarithmic_distribution.hpp"
#include "qor/logarithmic_fit.hpp"
#include "qor_randist.h"
#include "support/logarithmic_reference.hpp"

namespace {

using qor::testing::quad;
using qor::testing::ulps_from;

constexpr double inf = std::numeric_limits<double>::infinity();

using pairs = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// A sample as (value, count) pairs, with n and S in quad.
struct sample_case {
  const char* name;
  pairs values;
};

quad count_of(const pairs& s) {
  quad n = 0;
  for (const auto& [v, c] : s) {
    n += static_cast<quad>(c);
  }
  return n;
}
quad sum_of(const pairs& s) {
  quad total = 0;
  for (const auto& [v, c] : s) {
    total += static_cast<quad>(v) * static_cast<quad>(c);
  }
  return total;
}

// The log-likelihood in t = -log(1 - p), less sum log x, directly:
// S log(1 - e^-t) - n log t, log p by whichever of log(-expm1(-t)) and
// log1p(-e^-t) keeps its relative precision.
quad ref_log_likelihood(quad n, quad s, quad t) {
  const quad log_p = t < logq(2) ? logq(-expm1q(-t)) : log1pq(-expq(-t));
  return s * log_p - n * logq(t);
}

// The maximum in t: (e^t - 1) / t = S / n by bisection (the left side
// increases), in quad.
quad ref_t_hat(quad n, quad s) {
  const quad m = s / n;
  if (!(m > 1)) {
    return 0;
  }
  quad lo = 0;
  quad hi = 1;
  while (expm1q(hi) / hi < m) {
    hi *= 2;
  }
  for (int i = 0; i < 400 && hi - lo > hi * static_cast<quad>(1e-33); ++i) {
    const quad mid = (lo + hi) / 2;
    (expm1q(mid) / mid < m ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// The t in (from, to) where 2 (l(t^) - l(t)) = c, by bisection in quad; the
// drop of a sample of ones is measured from its supremum, 0, at t = 0.
quad ref_bound(quad n, quad s, quad t_hat, quad c, quad from, quad to) {
  const quad top = t_hat > 0 ? ref_log_likelihood(n, s, t_hat) : 0;
  const auto outside = [&](quad t) { return 2 * (top - ref_log_likelihood(n, s, t)) > c; };
  for (int i = 0; i < 2000 && fabsq(to - from) > fabsq(to) * static_cast<quad>(1e-32); ++i) {
    const quad mid = (from + to) / 2;
    (outside(mid) ? to : from) = mid;
  }
  return (from + to) / 2;
}

// Relative error, with the exact value in quad; below 10^-300, where a
// double may underflow, the error relative to 10^-300.
double relative(double x, quad exact) {
  return static_cast<double>(fabsq(static_cast<quad>(x) - exact) /
                             fmaxq(fabsq(exact), static_cast<quad>(1e-300)));
}

// The standard error of alpha is the spread of alpha^ over samples of 200
// drawn at p: 4000 of them, fixed seeds.  The relative standard error of a
// standard deviation from 4000 draws is about 1.1%, so a 10% bound is far
// (beyond 10^-6) from failing by chance, while the error of holding S fixed
// was 1.4 to 9 times that spread.
TEST(LogarithmicFit, AlphaStandardErrorIsTheSpreadOfAlpha) {
  for (const double p : {0.5, 0.99, 0.9999}) {
    std::mt19937_64 engine(20261224);
    qor::logarithmic_distribution<std::uint64_t> d(p);
    constexpr int samples = 4000;
    double sum = 0.0;
    double sum_squares = 0.0;
    double sum_se = 0.0;
    std::vector<std::uint64_t> sample(200);
    for (int i = 0; i < samples; ++i) {
      for (auto& x : sample) {
        x = d(engine);
      }
      const auto fit = qor::fit_logarithmic(sample.begin(), sample.end());
      ASSERT_TRUE(fit.has_value());
      sum += fit->fisher_alpha;
      sum_squares += fit->fisher_alpha * fit->fisher_alpha;
      sum_se += fit->fisher_alpha_standard_error;
    }
    const double mean = sum / samples;
    const double spread = std::sqrt((sum_squares / samples - mean * mean) * samples / (samples - 1));
    EXPECT_NEAR(sum_se / samples / spread, 1.0, 0.1) << p;
  }
}

// The p of a mean (qor_ran_logarithmic_fit) within its 4 ulps of the root
// in quad, at means drawn log-uniformly over each of its routes: phi by its
// series below t = 1/16 (mean 1.0319113426857510) and from exp above, the
// start by the inverse series below mean 1.5 and by t = log(m t + 1) above,
// decade by decade up to 10^15, where the number of Newton's steps in
// double from that start, and how close the last of them leaves the root
// for the one in long double, vary.  Steps stopped at 2^-12 of t where they
// stop at 2^-30 left 5 to 10% of the means from 5 to 100 past the bound (at
// 78.8284175872596 8.3 ulps off).
TEST(LogarithmicFit, MeanFitWithinItsBoundOverItsRoutes) {
  struct route {
    const char* what;
    double from;  // means log-uniform on [from, to], or m - 1 where from < 1
    double to;
  };
  std::vector<route> routes = {
      {"m - 1: phi by its series, the start by the inverse series", 0x1p-52, 0.0319113426857510},
      {"m - 1: phi from exp, the start by the inverse series", 0.0319113426857510, 0.5}};
  for (int e = 0; e < 15; ++e) {
    const double decade = std::pow(10.0, e);
    routes.push_back({"m: the start by t = log(m t + 1)", e > 0 ? decade : 1.5, decade * 10.0});
  }
  std::mt19937_64 engine(20261225);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double worst = 0.0;
  for (const auto& r : routes) {
    for (int i = 0; i < 150; ++i) {
      const double x = r.from * std::pow(r.to / r.from, unit(engine));
      const double m = r.from < 1.0 ? 1.0 + x : x;
      const double e = ulps_from(qor_ran_logarithmic_fit(m), qor::testing::ref_fit(m));
      worst = std::max(worst, e);
      EXPECT_LE(e, 4.0) << r.what << " mean " << std::hexfloat << m;
    }
  }
  const double pinned = 78.8284175872596;
  EXPECT_LE(ulps_from(qor_ran_logarithmic_fit(pinned), qor::testing::ref_fit(pinned)), 4.0);
  ::testing::Test::RecordProperty("fit_over_routes_worst_ulps", std::to_string(worst));
}

// The quantile against quad: erf(z / sqrt 2) = level solved by bisection in
// z, on both sides of level 1/2 (where the method changes), at tiny levels
// and next to 1.
TEST(LogarithmicFit, ChiSquareQuantileAgainstQuad) {
  for (const double level : {1e-300, 1e-10, 0.01, 0.3, 0.49999999999999994, 0.5, 0.50000000000000011, 0.9,
                             0.95, 0.99, 1.0 - 1e-10, 1.0 - 0x1p-53}) {
    const auto x = static_cast<quad>(level);
    const bool lower = x < static_cast<quad>(0.5);
    quad lo = 0;
    quad hi = 40;
    for (int i = 0; i < 2000 && hi - lo > hi * static_cast<quad>(1e-33); ++i) {
      const quad mid = (lo + hi) / 2;
      const bool below = lower ? erfq(mid / sqrtq(2)) < x : erfcq(mid / sqrtq(2)) > 1 - x;
      (below ? lo : hi) = mid;
    }
    const quad z = (lo + hi) / 2;
    EXPECT_LE(ulps_from(qor::detail::chi_square_1_quantile(level), z * z), 4.0) << level;
  }
  EXPECT_NEAR(qor::detail::chi_square_1_quantile(0.95), 3.841458820694124, 4e-15);  // the tables' 3.841459
  EXPECT_EQ(qor::detail::chi_square_1_quantile(0.0), 0.0);
  EXPECT_EQ(qor::detail::chi_square_1_quantile(1.0), inf);
  for (const double bad : {-0.1, 1.5, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(qor::detail::chi_square_1_quantile(bad))) << bad;
  }
}

// Samples where the fit is hard: small n (where a Wald interval leaves
// (0, 1)), n = 1, all values equal, a sample of ones (p^ = 0) small and
// large (the drop's series and logarithm, either side of t = 1/16), one huge
// value (p rounds to 1: 1 - p carries it), 2^31 observations with one 2
// (p^ about 10^-9), the largest values and counts there are, and maxima on
// both sides of t^ = 1/16 and of p^ = 1/2, where the forms change.
const sample_case hard_samples[] = {
    {"five", {{1, 3}, {2, 1}, {5, 1}}},
    {"forty_forty_two", {{40, 1}, {42, 1}}},
    {"one_value", {{7, 1}}},
    {"all_equal", {{5, 4}}},
    {"ones", {{1, 3}}},
    {"many_ones", {{1, 1000}}},
    {"one_huge", {{1000000000000000000U, 1}, {1, 2}}},
    {"two_to_the_31", {{1, 2147483647}, {2, 1}}},
    {"largest", {{UINT64_MAX, UINT64_MAX}}},
    {"mean_two", {{1, 60}, {2, 20}, {3, 10}, {4, 10}}},
    {"t_below_1_16", {{1, 97}, {2, 3}}},   // t^ = 0.0595: the series' side
    {"t_above_1_16", {{1, 96}, {2, 4}}},   // t^ = 0.079
    {"p_below_half", {{1, 56}, {2, 44}}},  // mean 1.44 < 1 / log 2
    {"p_above_half", {{1, 55}, {2, 45}}},
    {"mean_twenty", {{1, 50}, {10, 25}, {57, 25}}},
};

// p^, 1 - p^, the log-likelihood and the interval's bounds against the
// likelihood computed here in quad, directly from its definition and solved
// by bisection.  The level 1 - 10^-12 takes the lower bound of the sample
// with one 2 among 2^31 ones to 10^-11 of p^, where log(p / p^) must be
// formed from the ratio, not as log1p of a difference near -1.
TEST(LogarithmicFit, IntervalAgainstTheLikelihood) {
  for (const auto& c : hard_samples) {
    SCOPED_TRACE(c.name);
    const auto fit = qor::fit_logarithmic(c.values.begin(), c.values.end());
    ASSERT_TRUE(fit.has_value());
    const quad n = count_of(c.values);
    const quad s = sum_of(c.values);
    const quad t_hat = ref_t_hat(n, s);
    EXPECT_EQ(fit->count, static_cast<std::uint64_t>(n));
    EXPECT_EQ(static_cast<quad>(fit->sum.high) * static_cast<quad>(0x1p64) + static_cast<quad>(fit->sum.low),
              s);
    EXPECT_LE(relative(fit->one_minus_p, expq(-t_hat)), 1e-15);
    EXPECT_LE(ulps_from(fit->p, -expm1q(-t_hat)), 1.0);
    quad sum_log = 0;
    for (const auto& [v, k] : c.values) {
      sum_log += static_cast<quad>(k) * logq(static_cast<quad>(v));
    }
    const quad log_likelihood = (t_hat > 0 ? ref_log_likelihood(n, s, t_hat) : 0) - sum_log;
    EXPECT_NEAR(fit->log_likelihood, static_cast<double>(log_likelihood),
                1e-14 * static_cast<double>(fabsq(log_likelihood)) + 1e-300);
    EXPECT_FALSE(std::signbit(fit->log_likelihood) && fit->log_likelihood == 0.0);
    for (const double level : {0.5, 0.95, 0.999, 1.0 - 1e-12}) {
      SCOPED_TRACE(level);
      const auto ci = fit->interval(level);
      const quad chi = static_cast<quad>(qor::detail::chi_square_1_quantile(level));
      const quad tl = t_hat > 0 ? ref_bound(n, s, t_hat, chi, t_hat, 0) : 0;
      quad far = t_hat + 1;  // a t outside: the drop grows like log t
      while (2 * ((t_hat > 0 ? ref_log_likelihood(n, s, t_hat) : 0) - ref_log_likelihood(n, s, far)) <= chi) {
        far *= 2;
      }
      const quad tu = ref_bound(n, s, t_hat, chi, t_hat, far);
      // The bounds are the last doubles t inside: within 2^-52 of t.
      if (t_hat > 0) {
        EXPECT_LE(relative(ci.p_lower, -expm1q(-tl)), 1e-15);
        EXPECT_LE(relative(ci.one_minus_p_lower, expq(-tl)), 1e-15 * static_cast<double>(tl + 1));
        EXPECT_LE(relative(ci.alpha_upper, n / tl), 1e-15);
      } else {
        EXPECT_EQ(ci.p_lower, 0.0);
        EXPECT_EQ(ci.one_minus_p_lower, 1.0);
        EXPECT_EQ(ci.alpha_upper, inf);
      }
      EXPECT_LE(relative(ci.p_upper, -expm1q(-tu)), 1e-15);
      EXPECT_LE(relative(ci.one_minus_p_upper, expq(-tu)), 1e-15 * static_cast<double>(tu + 1));
      EXPECT_LE(relative(ci.alpha_lower, n / tu), 1e-15);
      EXPECT_LE(ci.p_lower, fit->p);
      EXPECT_GE(ci.p_upper, fit->p);
      EXPECT_GE(ci.p_lower, 0.0);
      EXPECT_LE(ci.p_upper, 1.0);
    }
  }
}

// Everything a fit reports is a number, at every one of those samples: the
// only infinities are alpha, its error and its upper bound at p^ = 0.
TEST(LogarithmicFit, HardSamplesGiveNumbers) {
  for (const auto& c : hard_samples) {
    SCOPED_TRACE(c.name);
    const auto fit = qor::fit_logarithmic(c.values.begin(), c.values.end());
    ASSERT_TRUE(fit.has_value());
    const auto ci = fit->interval();
    const bool zero = fit->p == 0.0;
    for (const double x :
         {fit->mean, fit->p, fit->one_minus_p, fit->standard_error, fit->log_likelihood, ci.p_lower,
          ci.p_upper, ci.one_minus_p_lower, ci.one_minus_p_upper, ci.alpha_lower}) {
      EXPECT_TRUE(std::isfinite(x));
    }
    for (const double x : {fit->fisher_alpha, fit->fisher_alpha_standard_error, ci.alpha_upper}) {
      EXPECT_TRUE(zero ? x == inf : std::isfinite(x));
    }
    EXPECT_GT(ci.one_minus_p_upper, 0.0);
    EXPECT_GT(ci.one_minus_p_lower, ci.one_minus_p_upper);
  }
  // Where p rounds to 1, 1 - p is e^-t: about 1 / (m log m), not 0.
  const pairs huge = {{1000000000000000000U, 1}, {1, 2}};
  const auto fit = qor::fit_logarithmic(huge.begin(), huge.end());
  ASSERT_TRUE(fit.has_value());
  EXPECT_EQ(fit->p, 1.0);
  EXPECT_GT(fit->one_minus_p, 1e-20);
  EXPECT_LT(fit->one_minus_p, 1e-19);
  EXPECT_GT(fit->standard_error, 0.0);
}

// The level's edges at every hard sample and at samples {1: a, b: 1}, where
// the double nearest t^ rounds p, 1 - p or alpha apart from the fit's in
// about half the cases: level 0 gives the fit's own p, 1 - p and alpha to
// the bit, and a level of 10^-300 (bounds a double or none off t^) an
// interval that holds them; level 1 all of [0, 1] and [0, infinity];
// anything outside [0, 1] NaN.
TEST(LogarithmicFit, IntervalAtTheLevelsEdges) {
  std::vector<sample_case> samples(std::begin(hard_samples), std::end(hard_samples));
  for (std::uint64_t a = 1; a <= 12; ++a) {
    for (std::uint64_t b = 2; b <= 40; b += 3) {
      samples.push_back({"ones_and_b", {{1, a}, {b, 1}}});
    }
  }
  for (const auto& c : samples) {
    const auto fit = qor::fit_logarithmic(c.values.begin(), c.values.end());
    ASSERT_TRUE(fit.has_value());
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.values[0].second) + " " +
                 std::to_string(c.values.back().first));
    for (const double level : {0.0, 1e-300}) {
      const auto point = fit->interval(level);
      EXPECT_LE(point.p_lower, fit->p);
      EXPECT_GE(point.p_upper, fit->p);
      EXPECT_LE(point.alpha_lower, fit->fisher_alpha);
      EXPECT_GE(point.alpha_upper, fit->fisher_alpha);
      if (level == 0.0) {
        EXPECT_EQ(point.p_lower, fit->p);
        EXPECT_EQ(point.p_upper, fit->p);
        EXPECT_EQ(point.one_minus_p_lower, fit->one_minus_p);
        EXPECT_EQ(point.one_minus_p_upper, fit->one_minus_p);
        EXPECT_EQ(point.alpha_lower, fit->fisher_alpha);
        EXPECT_EQ(point.alpha_upper, fit->fisher_alpha);
      }
    }
    const auto all = fit->interval(1.0);
    EXPECT_EQ(all.p_lower, 0.0);
    EXPECT_EQ(all.p_upper, 1.0);
    EXPECT_EQ(all.one_minus_p_lower, 1.0);
    EXPECT_EQ(all.one_minus_p_upper, 0.0);
    EXPECT_EQ(all.alpha_lower, 0.0);
    EXPECT_EQ(all.alpha_upper, inf);
    for (const double bad : {-1.0, 2.0, std::numeric_limits<double>::quiet_NaN()}) {
      const auto none = fit->interval(bad);
      EXPECT_TRUE(std::isnan(none.p_lower) && std::isnan(none.p_upper) && std::isnan(none.alpha_lower))
          << bad;
    }
  }
}

// The count and the sum are exact: the largest value 2^64 - 1 observed
// 2^64 - 1 times sums to 2^128 - 2^65 + 1, and one observation more than
// 2^64 - 1 is refused, never counted modulo 2^64.
TEST(LogarithmicFit, SumsAreExactAndCountsDoNotWrap) {
  const pairs largest = {{UINT64_MAX, UINT64_MAX}};
  const auto fit = qor::fit_logarithmic(largest.begin(), largest.end());
  ASSERT_TRUE(fit.has_value());
  EXPECT_EQ(fit->count, UINT64_MAX);
  EXPECT_EQ(fit->sum.high, UINT64_MAX - 1);
  EXPECT_EQ(fit->sum.low, 1U);
  EXPECT_EQ(fit->mean, 0x1p64);
  const pairs past = {{1, UINT64_MAX}, {2, 1}};
  EXPECT_FALSE(qor::fit_logarithmic(past.begin(), past.end()));
  const pairs wrapping = {{1, UINT64_MAX}, {2, UINT64_MAX}};
  EXPECT_FALSE(qor::fit_logarithmic(wrapping.begin(), wrapping.end()));
  // Sums carry into the high word: 2^63 + 2^63 = 2^64.
  const pairs halves = {{0x8000000000000000U, 1}, {0x8000000000000000U, 1}};
  const auto h = qor::fit_logarithmic(halves.begin(), halves.end());
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(h->sum.high, 1U);
  EXPECT_EQ(h->sum.low, 0U);
  // Products carry across the words: 3 * (2^63 + 1) = 2^64 + 2^63 + 3.
  const pairs carry = {{0x8000000000000001U, 3}, {1, 1}};
  const auto c = qor::fit_logarithmic(carry.begin(), carry.end());
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->sum.high, 1U);
  EXPECT_EQ(c->sum.low, 0x8000000000000004U);
}

// Every field of two fits, and of their intervals at a few levels, to the
// bit (NaN and the sign of zero included).
std::uint64_t bits_of(double x) {
  std::uint64_t b = 0;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
void expect_same_bits(const qor::logarithmic_fit& a, const qor::logarithmic_fit& b, bool with_logs = true) {
  EXPECT_EQ(a.count, b.count);
  EXPECT_EQ(a.sum.high, b.sum.high);
  EXPECT_EQ(a.sum.low, b.sum.low);
  for (const auto& [x, y] :
       {std::pair{a.mean, b.mean}, std::pair{a.p, b.p}, std::pair{a.one_minus_p, b.one_minus_p},
        std::pair{a.standard_error, b.standard_error}, std::pair{a.fisher_alpha, b.fisher_alpha},
        std::pair{a.fisher_alpha_standard_error, b.fisher_alpha_standard_error}}) {
    EXPECT_EQ(bits_of(x), bits_of(y)) << x << " " << y;
  }
  if (with_logs) {
    EXPECT_EQ(bits_of(a.sum_log), bits_of(b.sum_log));
    EXPECT_EQ(bits_of(a.log_likelihood), bits_of(b.log_likelihood));
  }
  for (const double level : {0.0, 0.5, 0.95, 1.0}) {
    const auto ia = a.interval(level);
    const auto ib = b.interval(level);
    for (const auto& [x, y] :
         {std::pair{ia.p_lower, ib.p_lower}, std::pair{ia.p_upper, ib.p_upper},
          std::pair{ia.one_minus_p_lower, ib.one_minus_p_lower},
          std::pair{ia.one_minus_p_upper, ib.one_minus_p_upper}, std::pair{ia.alpha_lower, ib.alpha_lower},
          std::pair{ia.alpha_upper, ib.alpha_upper}}) {
      EXPECT_EQ(bits_of(x), bits_of(y)) << level;
    }
  }
}

// The sums are the fit's one entry: built one (value, count) at a time they
// give fit_logarithmic's bits over the same pairs, and built one
// observation at a time those over the observations.  Pairs and their
// observations have the same n, S and units of the sum of logs, so the
// same fit to the bit, the log-likelihood included.
TEST(LogarithmicFit, SumsGiveTheBitsOfPairsAndOfValues) {
  for (const auto& c : hard_samples) {
    SCOPED_TRACE(c.name);
    qor::logarithmic_sums by_pairs;
    for (const auto& [v, k] : c.values) {
      EXPECT_TRUE(by_pairs.add(v, k));
    }
    const auto from_pairs = qor::fit_logarithmic(c.values.begin(), c.values.end());
    const auto from_sums = by_pairs.fit();
    ASSERT_TRUE(from_pairs && from_sums);
    expect_same_bits(*from_sums, *from_pairs);
    expect_same_bits(*qor::fit_logarithmic(by_pairs), *from_pairs);
    // Sums set from totals kept elsewhere fit alike.
    qor::logarithmic_sums given;
    given.count = by_pairs.count;
    given.sum = by_pairs.sum;
    given.log_units = by_pairs.log_units;
    expect_same_bits(*given.fit(), *from_pairs);
    if (count_of(c.values) > 100000) {
      continue;
    }
    std::vector<std::uint64_t> values;
    qor::logarithmic_sums by_values;
    for (const auto& [v, k] : c.values) {
      for (std::uint64_t i = 0; i < k; ++i) {
        values.push_back(v);
        EXPECT_TRUE(by_values.add(v));
      }
    }
    const auto from_values = qor::fit_logarithmic(values.begin(), values.end());
    ASSERT_TRUE(from_values && by_values.fit());
    expect_same_bits(*by_values.fit(), *from_values);
    expect_same_bits(*from_values, *from_pairs);
  }
}

// The log-likelihood of 793 638 155 65 315 16 732 47 is the double nearest
// the one in quad, to the bit.  Its sum of logs taken from the logs rounded
// to double is 2^-47 off, which moves the log-likelihood by an ulp (to
// -58.881706019288806): the faces that summed so differed in the last bit.
TEST(LogarithmicFit, LogLikelihoodOfASampleToTheBit) {
  const std::vector<std::uint64_t> x = {793, 638, 155, 65, 315, 16, 732, 47};
  quad n = 0;
  quad s = 0;
  quad sum_log = 0;
  for (const std::uint64_t v : x) {
    n += 1;
    s += static_cast<quad>(v);
    sum_log += logq(static_cast<quad>(v));
  }
  const quad exact = ref_log_likelihood(n, s, ref_t_hat(n, s)) - sum_log;
  const auto fit = qor::fit_logarithmic(x.begin(), x.end());
  ASSERT_TRUE(fit.has_value());
  EXPECT_EQ(bits_of(fit->log_likelihood), bits_of(static_cast<double>(exact)))
      << std::hexfloat << fit->log_likelihood << " " << static_cast<double>(exact);
  EXPECT_EQ(fit->log_likelihood, -58.881706019288814);
  // The logs rounded to double (whole numbers of 2^-53, so of the units
  // of 2^-64), summed exactly, would not pass.
  if (qor::logarithmic_sums::log_unit_digits == 64) {
    qor::logarithmic_sums from_doubles;
    for (const std::uint64_t v : x) {
      from_doubles.add(v);
    }
    from_doubles.log_units = {};
    for (const std::uint64_t v : x) {
      const auto units = static_cast<std::uint64_t>(std::log(static_cast<double>(v)) * 0x1p53);
      from_doubles.log_units.add(qor::uint192_words{{units << 11, units >> 53, 0}});
    }
    EXPECT_EQ(bits_of(from_doubles.fit()->log_likelihood), bits_of(-58.881706019288806));
  }
}

// The sum of logs is exact and its rounding is done once: sums merged from
// pieces of a sample, in any grouping and order, and sums of the sample in
// any order of its values, have the same units and give every field of the
// fit to the bit; and sum_log is the sum of the long double logs correctly
// rounded (against quad, which holds the 64-bit logs' sum of 8 to 400 terms
// to well past 64 bits).  Heavy samples, means near 1 and huge values.
TEST(LogarithmicFit, SumsMergeExactlyInAnyGrouping) {
  std::mt19937_64 engine(20260103);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const int size = 8 + static_cast<int>(engine() % 400);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;
    for (int i = 0; i < size; ++i) {
      std::uint64_t v = 1;
      switch (trial % 4) {
        case 0:  // heavy: log-uniform up to 2^64
          v = std::max<std::uint64_t>(1, engine() >> (engine() % 64));
          break;
        case 1:  // a mean near 1
          v = engine() % 50 == 0 ? 2 : 1;
          break;
        case 2:  // huge values
          v = engine() | (std::uint64_t{1} << 63);
          break;
        default:
          v = 1 + engine() % 1000;
          break;
      }
      entries.emplace_back(v, trial % 3 == 0 ? 1 + engine() % 1000000 : 1);
    }
    qor::logarithmic_sums whole;
    quad sum_log = 0;
    for (const auto& [v, c] : entries) {
      ASSERT_TRUE(whole.add(v, c));
      sum_log += static_cast<quad>(c) * static_cast<quad>(std::log(static_cast<long double>(v)));
    }
    if (std::numeric_limits<long double>::digits == 64) {
      EXPECT_EQ(whole.sum_log(), static_cast<long double>(sum_log));
    }
    // Pieces cut at random and merged in a shuffled order.
    std::vector<qor::logarithmic_sums> pieces(1 + engine() % 6);
    for (const auto& [v, c] : entries) {
      ASSERT_TRUE(pieces[engine() % pieces.size()].add(v, c));
    }
    std::shuffle(pieces.begin(), pieces.end(), engine);
    qor::logarithmic_sums merged;
    for (const auto& piece : pieces) {
      ASSERT_TRUE(merged.merge(piece));
    }
    EXPECT_TRUE(merged.log_units == whole.log_units);
    // The values one by one, in another order.
    qor::logarithmic_sums reordered;
    auto shuffled = entries;
    std::shuffle(shuffled.begin(), shuffled.end(), engine);
    for (const auto& [v, c] : shuffled) {
      ASSERT_TRUE(reordered.add(v, c));
    }
    const auto f = whole.fit();
    ASSERT_TRUE(f.has_value());
    expect_same_bits(*merged.fit(), *f);
    expect_same_bits(*reordered.fit(), *f);
  }
  // Merging keeps the refusals of add.
  qor::logarithmic_sums big;
  ASSERT_TRUE(big.add(1, UINT64_MAX));
  qor::logarithmic_sums one;
  ASSERT_TRUE(one.add(5));
  qor::logarithmic_sums a = big;
  EXPECT_FALSE(a.merge(one));
  EXPECT_TRUE(a.overflow);
  EXPECT_FALSE(a.fit());
  qor::logarithmic_sums bad;
  EXPECT_FALSE(bad.add(0));
  qor::logarithmic_sums b = one;
  EXPECT_FALSE(b.merge(bad));
  EXPECT_FALSE(b.valid || b.overflow);
  EXPECT_FALSE(b.merge(one));
}

// The 192-bit units rounded to long double once, to nearest and ties to
// even: a 64-bit significand M shifted up by s with a remainder r below
// 2^s, r = 0, just below, at and just above half an ulp, and at random.
TEST(LogarithmicFit, UnitsRoundOnceToNearest) {
  if (std::numeric_limits<long double>::digits != 64) {
    GTEST_SKIP() << "the expected roundings are those of a 64-bit significand";
  }
  std::mt19937_64 engine(20260104);
  const auto shifted = [](std::uint64_t m, int s, const qor::uint192_words& r) {
    qor::uint192_words w;  // m * 2^s + r, with s in [0, 128]
    const int word = s / 64;
    const int bit = s % 64;
    w.word[word] = m << bit;
    if (bit != 0 && word + 1 < 3) {
      w.word[word + 1] = m >> (64 - bit);
    }
    w.add(r);
    return w;
  };
  for (int i = 0; i < 3000; ++i) {
    const std::uint64_t m = engine() | (std::uint64_t{1} << 63) | (i % 2 == 0 ? 1U : 0U);
    const int s = 1 + static_cast<int>(engine() % 128);
    qor::uint192_words half;  // 2^(s - 1)
    half.word[(s - 1) / 64] = std::uint64_t{1} << ((s - 1) % 64);
    qor::uint192_words below = half;  // 2^(s - 1) - 1
    for (int w = 0; w < 3; ++w) {
      if (below.word[w]-- != 0) {
        break;
      }
    }
    qor::uint192_words above = half;
    above.add(qor::uint192_words{{1, 0, 0}});
    qor::uint192_words random;  // below 2^(s - 1): rounds down, or up with half added
    for (int w = 0; w < 3; ++w) {
      const int bits = std::min(64, std::max(0, s - 1 - 64 * w));
      random.word[w] = bits == 0 ? 0 : bits == 64 ? engine() : engine() & ((std::uint64_t{1} << bits) - 1);
    }
    qor::uint192_words random_above = random;
    random_above.add(above);
    const long double down = std::ldexp(static_cast<long double>(m), s);
    const long double up = std::ldexp(static_cast<long double>(m) + 1.0L, s);  // m + 1 <= 2^64: exact
    const bool odd = (m & 1U) != 0;
    const std::pair<qor::uint192_words, long double> cases[] = {{qor::uint192_words{}, down},
                                                                {below, down},
                                                                {half, odd ? up : down},
                                                                {above, up},
                                                                {random, down},
                                                                {random_above, up}};
    for (const auto& [r, expected] : cases) {
      const qor::uint192_words w = shifted(m, s, r);
      EXPECT_EQ(w.value(), expected) << std::hex << m << " shifted by " << std::dec << s;
      // The rounding by the x87 format's bits and the one by arithmetic.
      EXPECT_EQ(w.scaled<true>(-64), expected * 0x1p-64L);
      EXPECT_EQ(w.scaled<false>(-64), expected * 0x1p-64L);
    }
  }
  // Below 2^64, exact.
  EXPECT_EQ((qor::uint192_words{{UINT64_MAX, 0, 0}}.value()), 0x1.fffffffffffffffep63L);
  EXPECT_EQ((qor::uint192_words{{0, 0, 1}}.value()), 0x1p128L);
}

// What is no sample leaves the sums invalid, and nothing added after it
// counts: a value below 1, a negative count, n past 2^64 - 1 (told apart by
// `overflow`).  A count of 0 adds nothing; no observation, no fit.
TEST(LogarithmicFit, SumsRefuseWhatIsNoSample) {
  qor::logarithmic_sums empty;
  EXPECT_FALSE(empty.fit());
  EXPECT_TRUE(empty.add(9, 0));
  EXPECT_EQ(empty.count, 0U);
  EXPECT_FALSE(empty.fit());
  qor::logarithmic_sums zero;
  EXPECT_TRUE(zero.add(3));
  EXPECT_FALSE(zero.add(0));
  EXPECT_FALSE(zero.add(5, 2));
  EXPECT_EQ(zero.count, 1U);
  EXPECT_FALSE(zero.valid || zero.overflow);
  EXPECT_FALSE(zero.fit());
  qor::logarithmic_sums negative;
  EXPECT_FALSE(negative.add(2, -1));
  EXPECT_FALSE(negative.fit());
  qor::logarithmic_sums beyond;
  EXPECT_TRUE(beyond.add(1, UINT64_MAX));
  EXPECT_FALSE(beyond.add(1, 1));
  EXPECT_TRUE(beyond.overflow);
  EXPECT_EQ(beyond.count, UINT64_MAX);
  EXPECT_FALSE(beyond.fit());
}

}  // namespace
