// The quantiles against the library's own tails, to the bit: quantile(u) is
// the smallest k with cdf(k) >= u and quantile_sf(s) the smallest k with
// sf(k) <= s, the tails as the double functions return them.  Levels are
// placed on each step of a grid of k and one ulp either side, for p on both
// sides of every route boundary of the tails (1/16, 1/2, 2^-1000, near 1),
// k on both sides of theirs (1/2, 15/16, y = eps (k + 1) = 1 and 2, 2^32 for
// C, 2^53 for 64-bit C++) and levels near 1 and subnormal, where the tails
// decide at every k beside the root.
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "qor/logarithmic_distribution.hpp"
#include "qor_randist.h"
#include "support/logarithmic_reference.hpp"

namespace {

constexpr unsigned top = 4294967295U;

const double route_p[] = {0x1.fffffff2965a0p-1,  // where a comparison of Phi in double misjudged k = 1
                          0x1p-1000,
                          0x1.0000000000001p-1000,
                          1e-10,
                          0.06249999999999999,
                          0.0625,
                          0.3,
                          0.49999999999999994,
                          0.5,
                          0.9,
                          0.999999,
                          1.0 - 1e-12};

// k on both sides of the tails' route switches for this p, and where the
// sf becomes subnormal (a level there is within the sf's 10^-300 of it).
std::vector<std::uint64_t> route_k(double p, std::uint64_t largest) {
  std::vector<std::uint64_t> ks = {1, 2, 3, 14, 15, 16, 17, 18, 600, 613, 1000, 1000000, 1000000000};
  const double eps = -std::log1p(p - 1.0);
  for (const double y : {1.0, 2.0}) {
    const double at = std::floor(y / eps) - 1.0;
    for (double d = -1.0; d <= 1.0; d += 1.0) {
      if (at + d >= 1.0 && at + d < 1e18) {
        ks.push_back(static_cast<std::uint64_t>(at + d));
      }
    }
  }
  ks.insert(ks.end(), {largest - 1, largest});
  std::vector<std::uint64_t> in_range;
  for (const std::uint64_t k : ks) {
    if (k >= 1 && k <= largest) {
      in_range.push_back(k);
    }
  }
  return in_range;
}

// The level and one ulp either side of it, inside [0, 1].
std::vector<double> beside(double level) {
  std::vector<double> levels;
  for (const double u : {std::nextafter(level, -1.0), level, std::nextafter(level, 2.0)}) {
    if (u >= 0.0 && u <= 1.0) {
      levels.push_back(u);
    }
  }
  return levels;
}

// For one result type: cdf, sf and both quantiles at (k, p), and its top.
// `resolves(k)` says that P(k) exceeds the cdf's error, so that the cdf
// rises at k - 1 and at k and a level on its step belongs to k alone.
template <class Cdf, class Sf, class Quantile, class QuantileSf, class Resolves>
void check_steps(double p, std::uint64_t largest, Cdf cdf, Sf sf, Quantile quantile, QuantileSf quantile_sf,
                 Resolves resolves) {
  for (const std::uint64_t k : route_k(p, largest)) {
    const double c = cdf(k);
    for (const double u : beside(c)) {
      if (u >= 1.0) {
        continue;  // quantile(1) is the top by convention
      }
      const std::uint64_t q = quantile(u);
      // The smallest k with cdf(k) >= u: cdf(q - 1) < u <= cdf(q), or the
      // top when no k below it reaches u.
      EXPECT_TRUE(q == 1 || cdf(q - 1) < u)
          << std::hexfloat << "u " << u << " p " << p << std::dec << " q " << q;
      EXPECT_TRUE(q == largest || cdf(q) >= u)
          << std::hexfloat << "u " << u << " p " << p << std::dec << " q " << q;
    }
    if ((k == 1 || cdf(k - 1) < c) && c < 1.0 && resolves(k)) {
      EXPECT_EQ(quantile(c), k) << std::hexfloat << "p " << p;
    }
    const double s = sf(k);
    for (const double level : beside(s)) {
      if (!(level > 0.0)) {
        continue;  // quantile_sf(0) is the top by convention
      }
      const std::uint64_t q = quantile_sf(level);
      EXPECT_TRUE(q == 1 || sf(q - 1) > level)
          << std::hexfloat << "s " << level << " p " << p << std::dec << " q " << q;
      EXPECT_TRUE(q == largest || sf(q) <= level)
          << std::hexfloat << "s " << level << " p " << p << std::dec << " q " << q;
    }
    if ((k == 1 || sf(k - 1) > s) && s > 0.0) {
      EXPECT_EQ(quantile_sf(s), k) << std::hexfloat << "p " << p;
    }
  }
}

TEST(LogarithmicQuantile, InvertsTheCFunctionsTailsAtEveryStep) {
  for (const double p : route_p) {
    check_steps(
        p, top, [p](std::uint64_t k) { return qor_ran_logarithmic_cdf(static_cast<unsigned>(k), p); },
        [p](std::uint64_t k) { return qor_ran_logarithmic_sf(static_cast<unsigned>(k), p); },
        [p](double u) { return std::uint64_t{qor_ran_logarithmic_quantile(u, p)}; },
        [p](double s) { return std::uint64_t{qor_ran_logarithmic_quantile_sf(s, p)}; },
        [](std::uint64_t) { return true; });
  }
}

// The evaluator's quantiles: the same steps through the tails of one p
// computed once, its answers below 16 found among its tails by bisection.
TEST(LogarithmicQuantile, InvertsTheEvaluatorsTailsAtEveryStep) {
  for (const double p : route_p) {
    const qor::logarithmic_evaluator<> at(p);
    check_steps(
        p, top, [&at](std::uint64_t k) { return at.cdf(static_cast<unsigned>(k)); },
        [&at](std::uint64_t k) { return at.sf(static_cast<unsigned>(k)); },
        [&at](double u) { return std::uint64_t{at.quantile(u)}; },
        [&at](double s) { return std::uint64_t{at.quantile_sf(s)}; }, [](std::uint64_t) { return true; });
  }
}

// Levels within a few ulps of 1, where the cdf is 1 - P(X > k) rounded to
// long double and then to double: the upper tail's target is exact there
// (the midpoint of u and the double below it, moved by half a long double
// ulp), so that Newton's steps settle the answer where one sf and two cdfs
// placed it before; both parities of u, p from 0.9 to 1 - 2^-40.
TEST(LogarithmicQuantile, LevelsWithinUlpsOfOne) {
  for (const double p : {0.9, 0.999999, 1.0 - 1e-12, 1.0 - 0x1p-40}) {
    const qor::logarithmic_evaluator<> at(p);
    for (int n = 1; n <= 6; ++n) {
      const double u = 1.0 - n * 0x1p-53;
      for (const bool evaluator : {false, true}) {
        const auto cdf = [&](unsigned k) { return evaluator ? at.cdf(k) : qor_ran_logarithmic_cdf(k, p); };
        const unsigned q = evaluator ? at.quantile(u) : qor_ran_logarithmic_quantile(u, p);
        EXPECT_TRUE(q == top || cdf(q) >= u)
            << std::hexfloat << "u " << u << " p " << p << std::dec << " q " << q;
        EXPECT_TRUE(q == 1 || cdf(q - 1) < u)
            << std::hexfloat << "u " << u << " p " << p << std::dec << " q " << q;
      }
    }
  }
}

// 64-bit k: beyond 2^53 the tails run in long double, and a double no
// longer holds the root to an integer, so the tails decide by bisection.
// Where P(k) falls below the cdf's error (k L beyond 10^15) the double cdf
// wobbles by an ulp (at p = 1 - 9 2^-53 it falls from k = 1000799917193441,
// the last k of its head sum, to the next): a level there has steps at
// several k, and the quantile returns one of them.
TEST(LogarithmicQuantile, InvertsTheTailsOf64BitK) {
  for (const double p : {1.0 - 1e-12, 1.0 - 1e-15, 1.0 - 0x1p-52}) {
    const qor::logarithmic_distribution<std::uint64_t> d(p);
    check_steps(
        p, UINT64_MAX, [&d](std::uint64_t k) { return cdf(d, k); },
        [&d](std::uint64_t k) { return sf(d, k); }, [&d](double u) { return quantile(d, u); },
        [&d](double s) { return quantile_sf(d, s); }, [&d](std::uint64_t k) { return pdf(d, k) > 0x1p-48; });
    for (const std::uint64_t k :
         {(std::uint64_t{1} << 53) - 1, std::uint64_t{1} << 53, (std::uint64_t{1} << 53) + 1,
          std::uint64_t{1} << 54, std::uint64_t{1} << 60}) {
      const double s = sf(d, k);
      if (s > 0.0 && sf(d, k - 1) > s) {
        EXPECT_EQ(quantile_sf(d, s), k) << p;
      }
      const std::uint64_t q = quantile_sf(d, std::nextafter(s, 2.0));
      EXPECT_TRUE(sf(d, q - 1) > std::nextafter(s, 2.0) && sf(d, q) <= std::nextafter(s, 2.0))
          << p << " " << q;
      const double c = cdf(d, k);
      if (c < 1.0) {
        const std::uint64_t qc = quantile(d, c);
        EXPECT_TRUE(cdf(d, qc - 1) < c && cdf(d, qc) >= c) << p << " " << qc;
      }
    }
  }
}

// Subnormal upper levels: the sf rounds to a subnormal with few bits, far
// from log P(X > k), and decides at every k near the root (at p = 1 - 1e-6,
// s = 65535 2^-1074 over about a thousand k, placed from the long double
// sf and checked beside it).
TEST(LogarithmicQuantile, SubnormalUpperLevels) {
  for (const double p : {0.3, 0.9, 0x1.ffffde7210be9p-1}) {
    for (const double s : {0x1p-1074, 0x0.000000000ffffp-1022, 0x0.8p-1022, 0x1p-1022}) {
      const unsigned q = qor_ran_logarithmic_quantile_sf(s, p);
      EXPECT_LE(qor_ran_logarithmic_sf(q, p), s) << std::hexfloat << s << " " << p;
      EXPECT_GT(qor_ran_logarithmic_sf(q - 1, p), s) << std::hexfloat << s << " " << p;
    }
  }
}

// P(X <= 1) = p / L lies 13 ulps below this u, and the library's cdf(1) is
// right: the answer is 2, where a comparison of log Phi taken through a
// double exponential returned 1.
TEST(LogarithmicQuantile, LevelThirteenUlpsAboveTheFirstStep) {
  const double u = 0x1.93fdd1176efcbp-5;
  const double p = 0x1.fffffff2965a0p-1;
  ASSERT_LT(qor::testing::ref_cdf(1, p), static_cast<qor::testing::quad>(u));
  ASSERT_LT(qor_ran_logarithmic_cdf(1, p), u);
  EXPECT_EQ(qor_ran_logarithmic_quantile(u, p), 2U);
  EXPECT_EQ(qor_ran_logarithmic_quantile(qor_ran_logarithmic_cdf(1, p), p), 1U);
}

}  // namespace

namespace {

// The quantiles of a log level against a bisection on the library's own
// logcdf and logsf: quantile_logcdf(l) is the smallest k with logcdf(k) >= l,
// quantile_logsf(l) the smallest k >= 1 with logsf(k) <= l.  Levels on
// each step of the grid of route_k and one ulp either side (log levels
// near 0 where P(X > k) is tiny, far below -745 where it underflows).

// The smallest k in [1, largest] with holds(k), or largest when none has,
// for holds monotone in k.
template <class Holds>
std::uint64_t bisection(std::uint64_t largest, Holds holds) {
  if (!holds(largest)) {
    return largest;
  }
  std::uint64_t above = 0;  // false, or 0
  std::uint64_t below = largest;
  while (below - above > 1) {
    const std::uint64_t middle = above + (below - above) / 2;
    (holds(middle) ? below : above) = middle;
  }
  return below;
}

// The log level and one ulp either side of it, at most 0, 0 itself (an
// edge of its own) left out.
std::vector<double> beside_log(double level) {
  std::vector<double> levels;
  const double inf = std::numeric_limits<double>::infinity();
  for (const double l : {std::nextafter(level, -inf), level, std::nextafter(level, inf)}) {
    if (l < 0.0 && l > -inf) {
      levels.push_back(l);
    }
  }
  return levels;
}

// Besides route_p, p on both sides of where logarithms of the tails change
// their way: L = 6 (p = 1 - e^-6), below which logsf beyond y = 1/64 may
// take log1p of the cdf's head, and 1 - p = 2^-10, below which y < 1/64
// holds from k = 16 on.
std::vector<double> log_route_p() {
  std::vector<double> ps(std::begin(route_p), std::end(route_p));
  const double l_six = -std::expm1(-6.0);
  for (const double p : {l_six, 1.0 - 0x1p-10}) {
    ps.insert(ps.end(), {std::nextafter(p, 0.0), p, std::nextafter(p, 1.0)});
  }
  return ps;
}

// Besides route_k, k on both sides of the switches of logsf and logcdf:
// y = eps (k + 1) = 1/64, 1/4 and 2^16 (E1's routes), and where the sf
// crosses 1/2 (logcdf from log1p of the sf or from the log of the cdf)
// and e^-1/2 (logsf from log1p of the cdf).
std::vector<std::uint64_t> log_route_k(double p, std::uint64_t largest) {
  std::vector<std::uint64_t> ks = route_k(p, largest);
  const double eps = -std::log1p(p - 1.0);
  std::vector<double> at;
  for (const double y : {0x1p-6, 0.25, 0x1p16}) {
    at.push_back(std::floor(y / eps) - 1.0);
  }
  for (const double s : {0.5, std::exp(-0.5)}) {
    at.push_back(static_cast<double>(qor_ran_logarithmic_quantile_sf(s, p)));
  }
  for (const double k : at) {
    for (double d = -1.0; d <= 1.0; d += 1.0) {
      if (k + d >= 1.0 && k + d <= static_cast<double>(largest) && k + d < 1e18) {
        ks.push_back(static_cast<std::uint64_t>(k + d));
      }
    }
  }
  return ks;
}

// For one result type: logcdf, logsf and both quantiles of a log level.
// `exact` says that the tails are monotone at k, so that the bisection's
// answer is the smallest (64-bit k where P(k) falls below the cdf's error
// is checked by the step's definition alone).
template <class Logcdf, class Logsf, class QuantileLogcdf, class QuantileLogsf, class Exact>
void check_log_steps(double p, std::uint64_t largest, Logcdf logcdf, Logsf logsf,
                     QuantileLogcdf quantile_logcdf, QuantileLogsf quantile_logsf, Exact exact) {
  for (const std::uint64_t k : log_route_k(p, largest)) {
    for (const double l : beside_log(logcdf(k))) {
      const std::uint64_t q = quantile_logcdf(l);
      EXPECT_TRUE(q == 1 || logcdf(q - 1) < l)
          << std::hexfloat << "log_u " << l << " p " << p << std::dec << " q " << q;
      EXPECT_TRUE(q == largest || logcdf(q) >= l)
          << std::hexfloat << "log_u " << l << " p " << p << std::dec << " q " << q;
      if (exact(k)) {
        EXPECT_EQ(q, bisection(largest, [&](std::uint64_t j) { return logcdf(j) >= l; }))
            << std::hexfloat << "log_u " << l << " p " << p;
      }
    }
    for (const double l : beside_log(logsf(k))) {
      const std::uint64_t q = quantile_logsf(l);
      EXPECT_TRUE(q == 1 || logsf(q - 1) > l)
          << std::hexfloat << "log_s " << l << " p " << p << std::dec << " q " << q;
      EXPECT_TRUE(q == largest || logsf(q) <= l)
          << std::hexfloat << "log_s " << l << " p " << p << std::dec << " q " << q;
      if (exact(k)) {
        EXPECT_EQ(q, bisection(largest, [&](std::uint64_t j) { return logsf(j) <= l; }))
            << std::hexfloat << "log_s " << l << " p " << p;
      }
    }
  }
}

TEST(LogarithmicQuantileOfALogLevel, InvertsTheCFunctionsLogTailsAtEveryStep) {
  for (const double p : log_route_p()) {
    check_log_steps(
        p, top, [p](std::uint64_t k) { return qor_ran_logarithmic_logcdf(static_cast<unsigned>(k), p); },
        [p](std::uint64_t k) { return qor_ran_logarithmic_logsf(static_cast<unsigned>(k), p); },
        [p](double l) { return std::uint64_t{qor_ran_logarithmic_quantile_logcdf(l, p)}; },
        [p](double l) { return std::uint64_t{qor_ran_logarithmic_quantile_logsf(l, p)}; },
        [](std::uint64_t) { return true; });
  }
}

// The evaluator's, through the tails of one p computed once, and the
// free functions of unsigned k: the same bits as the C functions.
TEST(LogarithmicQuantileOfALogLevel, InvertsTheEvaluatorsLogTailsAtEveryStep) {
  for (const double p : log_route_p()) {
    const qor::logarithmic_evaluator<> at(p);
    const qor::logarithmic_distribution<> d(p);
    check_log_steps(
        p, top, [&at](std::uint64_t k) { return at.logcdf(static_cast<unsigned>(k)); },
        [&at](std::uint64_t k) { return at.logsf(static_cast<unsigned>(k)); },
        [&](double l) {
          const unsigned q = at.quantile_logcdf(l);
          EXPECT_EQ(q, quantile_logcdf(d, l));
          return std::uint64_t{q};
        },
        [&](double l) {
          const unsigned q = at.quantile_logsf(l);
          EXPECT_EQ(q, quantile_logsf(d, l));
          return std::uint64_t{q};
        },
        [](std::uint64_t) { return true; });
  }
}

// 64-bit k, up to and beyond 2^53, where the tails run in long double.
TEST(LogarithmicQuantileOfALogLevel, InvertsTheLogTailsOf64BitK) {
  for (const double p : {0.5, 0.999999, 1.0 - 1e-12, 1.0 - 1e-15, 1.0 - 0x1p-52}) {
    const qor::logarithmic_distribution<std::uint64_t> d(p);
    const qor::logarithmic_evaluator<std::uint64_t> at(p);
    check_log_steps(
        p, UINT64_MAX, [&d](std::uint64_t k) { return logcdf(d, k); },
        [&d](std::uint64_t k) { return logsf(d, k); },
        [&](double l) {
          const std::uint64_t q = quantile_logcdf(d, l);
          EXPECT_EQ(q, at.quantile_logcdf(l));
          return q;
        },
        [&](double l) {
          const std::uint64_t q = quantile_logsf(d, l);
          EXPECT_EQ(q, at.quantile_logsf(l));
          return q;
        },
        [&d](std::uint64_t k) { return pdf(d, k) > 0x1p-48; });
  }
}

// Levels near 0: log_u within 10^-300 of it (P(X > k) that small, and
// subnormal), log_s above logsf(1), which no k reaches but 1 is below.
TEST(LogarithmicQuantileOfALogLevel, LevelsNearZero) {
  for (const double p : {0x1p-1000, 1e-10, 0.3, 0.5, 0.9, 0.999999, 1.0 - 0x1p-53}) {
    for (const double l : {-1e-300, -0x1p-1022, -0x1p-1060, -0x1p-1074, -1e-20, -1e-3}) {
      const unsigned q = qor_ran_logarithmic_quantile_logcdf(l, p);
      EXPECT_EQ(q, bisection(top,
                             [&](std::uint64_t j) {
                               return qor_ran_logarithmic_logcdf(static_cast<unsigned>(j), p) >= l;
                             }))
          << std::hexfloat << l << " " << p;
      const unsigned qs = qor_ran_logarithmic_quantile_logsf(l, p);
      EXPECT_EQ(qs, 1U) << std::hexfloat << l << " " << p;  // logsf(1) <= log(1 - 1 / 36.8)
    }
  }
}

// Far below the doubles: at p = 1/2, logsf(2874) = -1999.70 and logsf(2875)
// = -2000.40 (quad precision), so the log quantile of -2000 is 2875; the
// same search as the reference's own logsf decides, far from the doubles'
// range at p near 1 and for 64-bit k.
TEST(LogarithmicQuantileOfALogLevel, LevelsFarBelowTheDoubles) {
  ASSERT_GT(qor::testing::ref_logsf(2874, 0.5), -2000);
  ASSERT_LT(qor::testing::ref_logsf(2875, 0.5), -2000);
  EXPECT_EQ(qor_ran_logarithmic_quantile_logsf(-2000.0, 0.5), 2875U);
  EXPECT_EQ(quantile_logsf(qor::logarithmic_distribution<std::uint64_t>(0.5), -2000.0), 2875U);
  for (const double p : {1e-10, 0.3, 0.5, 0.9, 0.999999}) {
    for (const double l : {-800.0, -2000.0, -1e5, -1e8}) {
      const unsigned q = qor_ran_logarithmic_quantile_logsf(l, p);
      EXPECT_EQ(q, bisection(top,
                             [&](std::uint64_t j) {
                               return qor_ran_logarithmic_logsf(static_cast<unsigned>(j), p) <= l;
                             }))
          << l << " " << p;
    }
  }
  const qor::logarithmic_distribution<std::uint64_t> d(1.0 - 1e-12);
  const std::uint64_t q = quantile_logsf(d, -1e6);
  EXPECT_TRUE(logsf(d, q) <= -1e6 && logsf(d, q - 1) > -1e6) << q;
}

// Subnormal levels: the double sf rounds to a few bits there, and over a
// run of k (about 1 / (n eps) at n units of 2^-1074 in p^k) the long double
// sf stays on one step of the double pow's p^k.  The quantile places the
// answer where the sf falls below the midpoint of the level and the double
// above it (the tie to the even one), from p^k's own crossing, and the sf
// decides beside it.  Levels on both sides of 2^-1022 (where the threshold
// takes the half ulp's share), where p^k itself turns subnormal (the
// staircase begins), the steps at the smallest subnormal; for unsigned int
// and for 64-bit k below and beyond 2^53 (where the sf is long double,
// smooth), quantile_sf and quantile_logcdf of -s against a bisection.
std::vector<double> subnormal_levels(const std::function<double(std::uint64_t)>& sf, double p,
                                     std::uint64_t largest) {
  std::vector<double> levels = {0x1p-1074,
                                0x2p-1074,
                                0x3p-1074,
                                0x1p-1070,
                                0x0.0000000006p-1022,
                                0x0.0000001p-1022,
                                std::nextafter(0x1p-1022, 0.0),
                                0x1p-1022,
                                std::nextafter(0x1p-1022, 1.0)};
  std::vector<double> steps;
  const std::uint64_t k_smallest = bisection(largest, [&](std::uint64_t j) { return sf(j) <= 0x1p-1074; });
  // p^k = 2^-1022 at k = 1022 log 2 / eps.
  const double power_at = std::ceil(1022.0 * std::log(2.0) / -std::log1p(p - 1.0));
  const std::uint64_t k_power =
      power_at < 0x1p63 ? static_cast<std::uint64_t>(power_at) : std::uint64_t{1} << 63;
  for (const std::uint64_t at : {k_smallest, k_power}) {
    for (std::uint64_t k = at - 1; k <= at + 1; ++k) {
      if (k >= 2 && k < largest) {
        const double s = sf(k);
        for (const double level : beside(s)) {
          if (level > 0.0 && level < 0x1p-1020) {  // quantile_sf(0) is the top by convention
            levels.push_back(level);
          }
        }
      }
    }
  }
  return levels;
}

template <class Sf, class Logcdf, class QuantileSf, class QuantileLogcdf>
void check_subnormal_levels(double p, std::uint64_t largest, Sf sf, Logcdf logcdf, QuantileSf quantile_sf,
                            QuantileLogcdf quantile_logcdf) {
  for (const double s : subnormal_levels(sf, p, largest)) {
    EXPECT_EQ(quantile_sf(s), bisection(largest, [&](std::uint64_t j) { return sf(j) <= s; }))
        << std::hexfloat << "s " << s << " p " << p;
    EXPECT_EQ(quantile_logcdf(-s), bisection(largest, [&](std::uint64_t j) { return logcdf(j) >= -s; }))
        << std::hexfloat << "log_u " << -s << " p " << p;
  }
}

TEST(LogarithmicQuantile, SubnormalLevelsAgainstABisection) {
  for (const double p : {1e-10, 0.3, 0.5, 0.9, 0.99, 0.999999, 1.0 - 1e-9}) {
    check_subnormal_levels(
        p, top, [p](std::uint64_t k) { return qor_ran_logarithmic_sf(static_cast<unsigned>(k), p); },
        [p](std::uint64_t k) { return qor_ran_logarithmic_logcdf(static_cast<unsigned>(k), p); },
        [p](double s) { return std::uint64_t{qor_ran_logarithmic_quantile_sf(s, p)}; },
        [p](double l) { return std::uint64_t{qor_ran_logarithmic_quantile_logcdf(l, p)}; });
  }
  // 1 - 10^-13 puts the subnormal levels just below k = 2^53, 1 - 8 10^-14
  // just beyond.
  for (const double p : {0.9, 0.999999, 1.0 - 1e-9, 1.0 - 1e-12, 1.0 - 1e-13, 1.0 - 8e-14, 1.0 - 0x1p-52}) {
    const qor::logarithmic_distribution<std::uint64_t> d(p);
    const qor::logarithmic_evaluator<std::uint64_t> at(p);
    check_subnormal_levels(
        p, UINT64_MAX, [&d](std::uint64_t k) { return sf(d, k); },
        [&d](std::uint64_t k) { return logcdf(d, k); }, [&d](double s) { return quantile_sf(d, s); },
        [&d](double l) { return quantile_logcdf(d, l); });
    check_subnormal_levels(
        p, UINT64_MAX, [&at](std::uint64_t k) { return at.sf(k); },
        [&at](std::uint64_t k) { return at.logcdf(k); }, [&at](double s) { return at.quantile_sf(s); },
        [&at](double l) { return at.quantile_logcdf(l); });
  }
}

// The values of p as a single call has them, counting the evaluations of
// the sf below k = 2^53 beyond its head (each asks for p / L once).
struct counting_per_p : qor::detail::logarithmic::per_p {
  int* evaluations;
  qor::detail::logarithmic::real p_over_L() const noexcept {
    ++*evaluations;
    return per_p::p_over_L();
  }
};

// Placed at the threshold, a subnormal level costs three evaluations of the
// sf: the placement's and the two integers beside the answer; followed
// along the tail's slope from where it equals the level, it cost about 40
// (doubling out of a step of 10^5 k at p = 1 - 10^-6, then bisecting).
TEST(LogarithmicQuantile, SubnormalLevelsSettledBesideTheirPlacement) {
  using qor::detail::logarithmic::quantile_logcdf_at;
  using qor::detail::logarithmic::quantile_sf_at;
  using qor::detail::logarithmic::real;
  for (const double p : {0.3, 0.5, 0.9, 0.999999, 1.0 - 1e-9, 1.0 - 1e-12}) {
    for (const double s : {0x1p-1074, 0x3p-1074, 0x1p-1070, 0x0.0000000006p-1022, 0x0.0000001p-1022}) {
      int evaluations = 0;
      const real k = quantile_sf_at(s, counting_per_p{{p}, &evaluations}, 0x1p64L - 1.0L);
      EXPECT_LE(evaluations, 3) << std::hexfloat << "s " << s << " p " << p << std::dec << " k " << k;
      evaluations = 0;
      const real kl = quantile_logcdf_at(-s, counting_per_p{{p}, &evaluations}, 0x1p64L - 1.0L);
      EXPECT_LE(evaluations, 3) << std::hexfloat << "log_u " << -s << " p " << p << std::dec << " k " << kl;
      EXPECT_EQ(k, kl);
    }
  }
}

// The same counted by the search itself (qor::detail::logarithmic::counted:
// every evaluation of the tail at an integer, the placement's included), for
// 64-bit k, for a single call and the evaluator's constants, at p where the
// sf of a subnormal level is p^k's staircase beneath k = 2^53.  Within a run
// of p^k's units the rest R of the tail falls by 1/a of itself a step, and
// where it keeps n R above the threshold from the run's start, the answer
// lies inside the run: 3.6 10^7 k into it at s = 2^-1074,
// p = 0x1.ffffffffffca3p-1, where a placement at the run's start cost 54
// evaluations (6.0 microseconds); the answers there, against a bisection.
TEST(LogarithmicQuantile, SubnormalLevelsPlacedWithinTheRunOfTheirPower) {
  using qor::detail::logarithmic::constants;
  using qor::detail::logarithmic::counted;
  using qor::detail::logarithmic::per_p;
  using qor::detail::logarithmic::real;
  using qor::detail::logarithmic::search_cost;
  const real largest = 0x1p64L - 1.0L;
  for (const double p : {0.3, 0.5, 0.9, 0.999999, 1.0 - 1e-9, 1.0 - 1e-12, 1.0 - 1e-13, 0x1.ffffffffffca3p-1,
                         0x1.ffffffffffbf8p-1, 0x1.ffffffffffaafp-1}) {
    for (const double s : {0x1p-1074, 0x2p-1074, 0x3p-1074, 0x1p-1070, 0x0.0000000006p-1022,
                           0x0.00000000116aap-1022, 0x0.0000001p-1022}) {
      search_cost of_sf;
      search_cost of_logcdf;
      search_cost of_sf_constants;
      search_cost of_logcdf_constants;
      const real k = quantile_sf_at(s, per_p{p}, largest, counted{&of_sf});
      EXPECT_EQ(quantile_logcdf_at(-s, per_p{p}, largest, counted{&of_logcdf}), k);
      const constants c(p);
      EXPECT_EQ(quantile_sf_at(s, c, largest, counted{&of_sf_constants}), k);
      EXPECT_EQ(quantile_logcdf_at(-s, c, largest, counted{&of_logcdf_constants}), k);
      // The placement's and the two integers beside the answer; with the
      // constants, for p >= 1/2, one lookup of the tail at 15 before them.
      const int lookup = p >= 0.5 ? 1 : 0;
      for (const search_cost& cost : {of_sf, of_logcdf}) {
        EXPECT_LE(cost.tail_evaluations, 3) << std::hexfloat << "s " << s << " p " << p;
      }
      for (const search_cost& cost : {of_sf_constants, of_logcdf_constants}) {
        EXPECT_LE(cost.tail_evaluations, 3 + lookup) << std::hexfloat << "s " << s << " p " << p;
      }
    }
  }
  const struct {
    double level;
    double p;
  } hardest[] = {{0x0.0000000000001p-1022, 0x1.ffffffffffca3p-1},
                 {0x0.0000000000003p-1022, 0x1.ffffffffffbf8p-1}};
  for (const auto& h : hardest) {
    const qor::logarithmic_distribution<std::uint64_t> d(h.p);
    EXPECT_EQ(quantile_sf(d, h.level),
              bisection(UINT64_MAX, [&](std::uint64_t j) { return sf(d, j) <= h.level; }))
        << std::hexfloat << h.level << " " << h.p;
    EXPECT_EQ(quantile_logcdf(d, -h.level),
              bisection(UINT64_MAX, [&](std::uint64_t j) { return logcdf(d, j) >= -h.level; }))
        << std::hexfloat << -h.level << " " << h.p;
  }
}

// Beyond k = 2^53 the double logsf keeps one value over hundreds of k, and
// the answer is placed where the long double logsf crosses the midpoint of
// log_s and the double above it, toward 0 (logsf rounds to log_s or below
// beneath it): at most four evaluations of logsf settle it.  Placed at the
// midpoint with the double below, on the wrong side of the level, the
// answers stay right but the doubling and the bisection from there take up
// to 22 evaluations (2.4 microseconds a call on average).
TEST(LogarithmicQuantileOfALogLevel, FarLevelsPlacedOnTheirSideOfTheLevel) {
  using qor::detail::logarithmic::counted;
  using qor::detail::logarithmic::per_p;
  using qor::detail::logarithmic::real;
  using qor::detail::logarithmic::search_cost;
  const real largest = 0x1p64L - 1.0L;
  for (const double p : {1.0 - 0x1p-53, 1.0 - 0x1p-52, 1.0 - 0x3p-53, 1.0 - 1e-13, 1.0 - 1e-12}) {
    const qor::logarithmic_distribution<std::uint64_t> d(p);
    for (const double log_s : {std::log(0x1p-1074), -300.0, -100.0, -37.0, -10.0, -5.0, -2.0}) {
      search_cost cost;
      const real k = quantile_logsf_at(log_s, per_p{p}, largest, counted{&cost});
      EXPECT_LE(cost.tail_evaluations, 4) << "log_s " << log_s << std::hexfloat << " p " << p;
      const auto q = static_cast<std::uint64_t>(k);
      EXPECT_EQ(q, quantile_logsf(d, log_s));
      EXPECT_TRUE(logsf(d, q) <= log_s && logsf(d, q - 1) > log_s) << log_s << std::hexfloat << " p " << p;
    }
  }
}

// The edges, as the quantiles of e^level have them: quantile(0) = 1,
// quantile(1) and quantile_sf(0) the largest value, quantile_sf(1) = 1.
TEST(LogarithmicQuantileOfALogLevel, Edges) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct edge {
    double level;
    double p;
    unsigned of_logcdf;
    unsigned of_logsf;
  };
  const edge edges[] = {
      {-inf, 0.5, 1, top},
      {0.0, 0.5, top, 1},
      {-0.0, 0.5, top, 1},
      {-inf, 1e-300, 1, top},
      {0.0, 1.0 - 0x1p-53, top, 1},
      {nan, 0.5, 0, 0},
      {-nan, 0.5, 0, 0},
      {0x1p-1074, 0.5, 0, 0},
      {1.0, 0.5, 0, 0},
      {inf, 0.5, 0, 0},
      {-1.0, 0.0, 0, 0},
      {-1.0, 1.0, 0, 0},
      {-1.0, nan, 0, 0},
      {-1.0, -0.5, 0, 0},
      {-1e308, 0.5, 1, top},
      {-1e308, 1.0 - 0x1p-53, 1, top},
  };
  for (const edge& e : edges) {
    EXPECT_EQ(qor_ran_logarithmic_quantile_logcdf(e.level, e.p), e.of_logcdf) << e.level << " " << e.p;
    EXPECT_EQ(qor_ran_logarithmic_quantile_logsf(e.level, e.p), e.of_logsf) << e.level << " " << e.p;
    const qor::logarithmic_distribution<std::uint64_t> d(e.p);
    const qor::logarithmic_evaluator<std::uint64_t> at(e.p);
    const auto widen = [](unsigned v) { return v == top ? UINT64_MAX : std::uint64_t{v}; };
    EXPECT_EQ(quantile_logcdf(d, e.level), widen(e.of_logcdf)) << e.level << " " << e.p;
    EXPECT_EQ(quantile_logsf(d, e.level), widen(e.of_logsf)) << e.level << " " << e.p;
    EXPECT_EQ(at.quantile_logcdf(e.level), widen(e.of_logcdf)) << e.level << " " << e.p;
    EXPECT_EQ(at.quantile_logsf(e.level), widen(e.of_logsf)) << e.level << " " << e.p;
  }
  // Beyond unsigned int the C functions saturate: at p = 1 - 10^-12 the
  // 0.99 quantile is 865610435293.
  EXPECT_EQ(qor_ran_logarithmic_quantile_logcdf(std::log(0.99), 1.0 - 1e-12), top);
  EXPECT_EQ(qor_ran_logarithmic_quantile_logsf(std::log(0.01), 1.0 - 1e-12), top);
  const qor::logarithmic_distribution<std::uint64_t> d(1.0 - 1e-12);
  EXPECT_EQ(quantile_logcdf(d, std::log(0.99)), quantile(d, 0.99));
  EXPECT_EQ(quantile_logcdf(d, std::log(0.99)), 865610435293U);
}

}  // namespace
