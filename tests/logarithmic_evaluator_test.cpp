// qor::logarithmic_evaluator against the free functions, to the bit.  The
// evaluator computes once what the functions of k share for one p (the
// class `constants` of qor/detail/logarithmic_tails.hpp), where the free
// functions compute the same values on each call (`per_p`); a value cached
// in another precision, or by another route, shows only on the routes that
// read it, and there moves about one result in a hundred by an ulp.  So
// the points lie on both sides of every route boundary of the functions of
// k, in p, in k and in y = eps (k + 1), with k inside each route of y
// besides, at p drawn across (0, 1) and near 1, for every function of the
// evaluator and for both quantiles at levels on and beside the steps of
// the tails there and at fixed levels (subnormal, 2^-960 where the upper
// quantile's tolerance changes form, 1/2 where the lower one's target
// does, within ulps of 1).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qor/logarithmic_distribution.hpp"
#include "support/result_types.hpp"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The boundaries in p of the functions of k; each is taken with the two
// doubles on either side of it and with p (1 +- 2^-30), which straddle the
// library's own test of the boundary wherever it rounds.
struct p_boundary {
  const char* route;  // what changes there
  double p;
};
const p_boundary p_boundaries[] = {
    {"logsf of k >= 2 in long double below", 0x1p-1000},
    {"the accurate L: 1 - p rounds to 1 below", 0x1p-54},
    {"the accurate L: its table's last entry from 1 - p = 127/128 up", 0x1p-7},
    {"P(X > 1) from the series of L - p below", 0.0625},
    {"logsf(1): P(X > 1) = 1/4, its logarithm in double below", 0.4543949834392502},
    {"Phi summed directly below; Euler-Maclaurin, L reduced, the tails below 16 looked up above", 0.5},
    {"the Euler-Maclaurin terms at 16 by the binade of eps: eps = 1/2", std::exp(-0.5)},
    {"eps = 1/4", std::exp(-0.25)},
    {"eps = 1/8", std::exp(-0.125)},
    {"y = 17 eps = 1: the cdf sums its head from k = 16 on above", std::exp(-1.0 / 17)},
    {"y = 17 eps = 1/4: k = 16 on the small-y routes above", std::exp(-1.0 / 68)},
    {"16 eps = 1/4: Ein(16 eps) and E1(16 eps) by their series above", std::exp(-1.0 / 64)},
    {"L = 6: logsf takes T / L up to y = 1/4 above", -std::expm1(-6.0)},
    {"1 - p = 2^-10: eps in long double by its series above", 1.0 - 0x1p-10},
    {"y = 17 eps = 1/64: k = 16 on Ein's near-zero chain above", std::exp(-1.0 / (64 * 17))},
};

// p inside the routes, where the earlier tests of the evaluator had them,
// and where a value cached otherwise showed: Ein(16 eps) rounded to double
// moved cdf(17) at p = 0.9792875721077947 by an ulp, eps near 1 from the
// double eps moved logsf and logcdf at k = 2492248, p = 0.9999998996890683
// (y = 0.25000001).
const double interior_ps[] = {0x1p-1074,
                              1e-300,
                              0x1p-60,
                              1e-10,
                              1e-5,
                              0.01,
                              0.1,
                              0.3,
                              0.75,
                              0.85,
                              0.9,
                              0.99,
                              0.999,
                              0.999999,
                              1.0 - 1e-9,
                              1.0 - 1e-12,
                              1.0 - 1e-13,
                              1.0 - 1e-15,
                              1.0 - 0x1p-52,
                              1.0 - 0x1p-53,
                              std::exp(-0.375),
                              0.8999999999999999,
                              0.9792875721077947,
                              0.9999998996890683};

// Outside the domain every function gives NaN and the quantiles 0.
const double invalid_ps[] = {nan, -nan, 0.0, -0.0, 1.0, 1.5, -0.5, inf, -inf};

// Every p: the boundaries and beside them, the interior, the invalid, and
// drawn: 200 uniform on (0, 1), 400 with 1 - p = 2^-x, x uniform on (1, 53),
// and 50 log-uniform from 2^-1074 to 1/2.
std::vector<double> all_ps() {
  std::vector<double> ps;
  const auto valid = [](double p) { return p > 0.0 && p < 1.0; };
  for (const auto& b : p_boundaries) {
    const double below = std::nextafter(b.p, 0.0);
    const double above = std::nextafter(b.p, 1.0);
    for (const double p : {std::nextafter(below, 0.0), below, b.p, above, std::nextafter(above, 1.0),
                           b.p * (1.0 - 0x1p-30), b.p * (1.0 + 0x1p-30)}) {
      if (valid(p)) {
        ps.push_back(p);
      }
    }
  }
  ps.insert(ps.end(), std::begin(interior_ps), std::end(interior_ps));
  ps.insert(ps.end(), std::begin(invalid_ps), std::end(invalid_ps));
  std::mt19937_64 engine(20261225);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 200; ++i) {
    ps.push_back(unit(engine));
  }
  for (int i = 0; i < 400; ++i) {
    ps.push_back(1.0 - std::exp2(-1.0 - 52.0 * unit(engine)));
  }
  for (int i = 0; i < 50; ++i) {
    ps.push_back(std::exp2(-1.0 - 1073.0 * unit(engine)));
  }
  return ps;
}

// y = eps (k + 1) where the routes change, for p >= 1/2 (below, the same
// k exercise the direct sum at small and large k):
// - 1/64, Ein's near-zero chain and the correction's fixed chain below,
//   eps near 1 in long double for Ein above (logsf, logcdf);
// - 1/4, T / L without a power of p below (sf, logsf, logcdf), E1's
//   pieces above;
// - 1, the cdf's head sum below, 1 - P(X > k) above; 1.0625, where the
//   lower quantile stops allowing for the head's rounding;
// - 2 and 6, pieces of E1 (the first binade and where the continued
//   fraction took over before);
// - 2^16, the asymptotic series of E1 beyond.
const double y_boundaries[] = {0x1p-6, 0.25, 1.0, 1.0625, 2.0, 6.0, 0x1p16};
// y inside the routes, one k each: a value cached otherwise for one route
// shows there as much as at its edges.
const double y_inside[] = {0x1p-10, 0x1p-5, 0.0625, 0.125, 0.1875, 0.5, 0.75, 1.5, 4.0, 100.0, 0x1p20};

// The y <= 1 where logsf's estimate of E1(y), -gamma - log y + y - y^2 / 4,
// reaches 0.6 L, for L < 6: below it logsf asks for the head; 0 where
// there is none.
double y_where_logsf_asks_for_the_head(double p) {
  const double L = -std::log1p(-p);
  const auto estimate = [](double y) { return -0.57721566490153286 - std::log(y) + y * (1.0 - 0.25 * y); };
  if (!(L < 6.0) || estimate(1.0) >= 0.6 * L) {
    return 0.0;
  }
  double lo = 0x1p-60;  // the estimate falls as y rises to 1
  double hi = 1.0;
  for (int i = 0; i < 80; ++i) {
    const double mid = 0.5 * (lo + hi);
    (estimate(mid) > 0.6 * L ? lo : hi) = mid;
  }
  return hi;
}

// The smallest k in [1, largest] with sf(k) <= level, the sf falling in k;
// 0 where there is none.
template <class Sf>
std::uint64_t k_where_sf_falls_to(double level, std::uint64_t largest, Sf sf) {
  if (!(sf(largest) <= level)) {
    return 0;
  }
  std::uint64_t below = 0;  // sf(below) > level, sf(0) = 1
  std::uint64_t above = largest;
  while (above - below > 1) {
    const std::uint64_t middle = below + (above - below) / 2;
    (sf(middle) <= level ? above : below) = middle;
  }
  return above;
}

// k for p: the boundaries in k (1 / 2, 15 / 16, 16 / 17, the type's top, 2^53
// and 2^53 + 1 / 2, from where P(k) takes the long double pow, for 64
// bits), the k on both sides of each boundary in y and one inside each
// route of y, and beside the k where the sf falls to 1/2 (logcdf's switch),
// to e^-1/2 (logsf's) and to 2^-1022 and 2^-1073 (p^k subnormal).
template <class Sf>
std::vector<std::uint64_t> ks_of(double p, std::uint64_t largest, Sf sf) {
  std::vector<std::uint64_t> ks = {0, 1, 2, 3, 14, 15, 16, 17, 18, 100, 1000, 1000000, 1000000000};
  ks.insert(ks.end(), {largest - 1, largest});
  if (largest > 0xffffffffU) {
    ks.insert(ks.end(), {std::uint64_t{1} << 32, (std::uint64_t{1} << 53) - 1, std::uint64_t{1} << 53,
                         (std::uint64_t{1} << 53) + 1, (std::uint64_t{1} << 53) + 2, std::uint64_t{1} << 60});
  }
  if (p > 0.0 && p < 1.0) {
    const double eps = -std::log(p);
    const auto add_near = [&](double y, int from, int to) {
      const double last = std::floor(y / eps) - 1.0;  // the last k with eps (k + 1) <= y, or beside it
      for (int d = from; d <= to; ++d) {
        const double k = last + d;
        if (k >= 1.0 && k < 1.8e19) {
          ks.push_back(static_cast<std::uint64_t>(k));
        }
      }
    };
    for (const double y : y_boundaries) {
      add_near(y, -1, 2);
    }
    for (const double y : y_inside) {
      add_near(y, 0, 0);
    }
    if (const double y = y_where_logsf_asks_for_the_head(p); y > 0.0) {
      add_near(y, -1, 2);
    }
    for (const double level : {0.5, 0.60653065971263342, 0x1p-1022, 0x1p-1073}) {
      if (const std::uint64_t k = k_where_sf_falls_to(level, largest, sf); k > 0) {
        for (const std::uint64_t near : {k - 1, k, k + 1}) {
          ks.push_back(near);
        }
      }
    }
  }
  std::vector<std::uint64_t> in_range;
  for (const std::uint64_t k : ks) {
    if (k <= largest) {
      in_range.push_back(k);
    }
  }
  return in_range;
}

// Levels of the quantiles that do not depend on k: both ends, subnormal,
// beside 2^-960, beside 1/2, and within ulps of 1, both parities.
std::vector<double> fixed_levels() {
  std::vector<double> levels = {0.0,  0x1p-1074, 0x0.8p-1022, 1e-300, 1e-20, 1e-10,
                                0.25, 0.75,      0.9,         0.99,   1.0};
  for (const double at : {0x1p-960, 0.5}) {
    levels.insert(levels.end(), {std::nextafter(at, 0.0), at, std::nextafter(at, 1.0)});
  }
  for (int n = 1; n <= 6; ++n) {
    levels.push_back(1.0 - n * 0x1p-53);
  }
  return levels;
}

std::uint64_t bits_of(double x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Counts the values that differ, with the first few of them.
struct differences {
  int count = 0;
  std::string first;
  void same_bits(double a, double b, const char* function, double p, std::uint64_t k) {
    if (bits_of(a) != bits_of(b)) {
      char text[160];
      std::snprintf(text, sizeof text, "%s p=%.17g k=%llu: %.17g against %.17g\n", function, p,
                    static_cast<unsigned long long>(k), a, b);
      add(text);
    }
  }
  template <class IntType>
  void same(IntType a, IntType b, const char* function, double p, double level) {
    if (a != b) {
      char text[160];
      std::snprintf(text, sizeof text, "%s p=%.17g level=%.17g: %llu against %llu\n", function, p, level,
                    static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
      add(text);
    }
  }
  void add(const char* text) {
    if (count++ < 20) {
      first += text;
    }
  }
};

template <class T>
class LogarithmicEvaluator : public ::testing::Test {};
TYPED_TEST_SUITE(LogarithmicEvaluator, qor::testing::result_types, ::testing::internal::DefaultNameGenerator);

TYPED_TEST(LogarithmicEvaluator, GivesTheFreeFunctionsBits) {
  using value = TypeParam;
  const std::uint64_t largest = std::numeric_limits<value>::max();
  differences seen;
  int values = 0;
  const std::vector<double> levels = fixed_levels();
  for (const double p : all_ps()) {
    const qor::logarithmic_distribution<value> d(p);
    const qor::logarithmic_evaluator<value> at(d);
    seen.same_bits(at.p(), d.p(), "p", p, 0);
    const auto quantiles_at = [&](double level) {
      seen.same(at.quantile(level), quantile(d, level), "quantile", p, level);
      seen.same(at.quantile_sf(level), quantile_sf(d, level), "quantile_sf", p, level);
      values += 2;
    };
    for (const double level : levels) {
      quantiles_at(level);
    }
    // The levels where the quantiles' start changes form: T = L s = 1/e.
    if (p > 0.0 && p < 1.0) {
      const double s = 0.36787944117144233 / -std::log1p(-p);
      for (const double level : {s * (1.0 - 0x1p-20), s, s * (1.0 + 0x1p-20)}) {
        seen.same(at.quantile_sf(level), quantile_sf(d, level), "quantile_sf", p, level);
        seen.same(at.quantile(1.0 - level), quantile(d, 1.0 - level), "quantile", p, 1.0 - level);
        values += 2;
      }
    }
    const auto sf_of = [&d](std::uint64_t k) { return sf(d, static_cast<value>(k)); };
    for (const std::uint64_t k64 : ks_of(p, largest, sf_of)) {
      const auto k = static_cast<value>(k64);
      seen.same_bits(at.pdf(k), pdf(d, k), "pdf", p, k64);
      seen.same_bits(at.logpdf(k), logpdf(d, k), "logpdf", p, k64);
      seen.same_bits(at.cdf(k), cdf(d, k), "cdf", p, k64);
      seen.same_bits(at.sf(k), sf(d, k), "sf", p, k64);
      seen.same_bits(at.logsf(k), logsf(d, k), "logsf", p, k64);
      seen.same_bits(at.logcdf(k), logcdf(d, k), "logcdf", p, k64);
      values += 6;
      // The levels on the steps of the tails at k and beside them.
      const double c = cdf(d, k);
      const double s = sf(d, k);
      for (const double level : {c, std::nextafter(c, 0.0), std::nextafter(c, 2.0), s, std::nextafter(s, 0.0),
                                 std::nextafter(s, 2.0)}) {
        quantiles_at(level);
      }
    }
  }
  EXPECT_EQ(seen.count, 0) << seen.count << " of " << values << " values differ; the first:\n" << seen.first;
}

// Where a value cached otherwise showed, pinned: Ein(16 eps) rounded to
// double put cdf(17) at p = 0.9792875721077947 an ulp lower, so that the
// quantile of the level on its step was 18 where the free function's is
// 17; eps near 1 from the double eps moved logsf and logcdf at k =
// 2492248, p = 0.9999998996890683 (y just above 1/4).
TEST(LogarithmicEvaluatorPinned, WhereCachedValuesOnceDiffered) {
  struct pinned {
    double p;
    unsigned k;
    double level;  // a level of the lower quantile
  };
  const pinned cases[] = {{0.9792875721077947, 17, 0.80337561020559045}, {0.9999998996890683, 2492248, 0.5}};
  for (const auto& c : cases) {
    const qor::logarithmic_distribution<> d(c.p);
    const qor::logarithmic_evaluator<> at(d);
    differences seen;
    seen.same_bits(at.cdf(c.k), cdf(d, c.k), "cdf", c.p, c.k);
    seen.same_bits(at.sf(c.k), sf(d, c.k), "sf", c.p, c.k);
    seen.same_bits(at.logsf(c.k), logsf(d, c.k), "logsf", c.p, c.k);
    seen.same_bits(at.logcdf(c.k), logcdf(d, c.k), "logcdf", c.p, c.k);
    seen.same(at.quantile(c.level), quantile(d, c.level), "quantile", c.p, c.level);
    EXPECT_EQ(seen.count, 0) << seen.first;
  }
  // The level is on the step of 17: cdf(16) < u = cdf(17).
  const qor::logarithmic_distribution<> d(cases[0].p);
  EXPECT_EQ(cdf(d, 17), cases[0].level);
  EXPECT_EQ(quantile(d, cases[0].level), 17U);
}

}  // namespace
