// The distribution's functions beyond sampling, against quad-precision
// references of their own (support/logarithmic_reference.hpp): accuracy over
// both tails and the whole range of p, the domain, and the identities that
// tie the functions together.
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "qor/logarithmic_distribution.hpp"
#include "qor/logarithmic_fit.hpp"
#include "qor/rng_view.hpp"
#include "qor_randist.h"
#include "support/logarithmic_pdf_reference.hpp"
#include "support/logarithmic_reference.hpp"
#include "support/result_types.hpp"

namespace {

using qor::testing::quad;
using qor::testing::ref_logcdf;
using qor::testing::ulps_from;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr unsigned top = 4294967295U;

// p from the smallest subnormal to the largest double below 1, with the
// doubles on both sides of each boundary in p of the code:
// - 2^-1000, below which logsf runs in long double;
// - 1/16, below which L - p is summed as its series (to 20 terms, which
//   its last double below needs);
// - 0.4543949834392502, where P(X > 1) = 1/4 and logsf(1) changes its
//   logarithm;
// - 1/2, below which Phi and the entropy's G are summed directly, and
//   above by Euler-Maclaurin; 0.85 and 0.8999999999999999 would fail a
//   direct sum of Phi at k = 1000, should its bound be moved up;
// - e^-1/2 and e^-1/4, where eps = -log p changes binade and with it the
//   number of Euler-Maclaurin terms at 16;
// - e^-3/8, where y = 16 eps = 6 and the entropy's integral goes from its
//   series to the continued fraction.
const double grid_p[] = {0x1p-1074,
                         1e-300,
                         0x1.fffffffffffffp-1001,
                         0x1p-1000,
                         0x1.0000000000001p-1000,
                         0x1p-60,
                         1e-10,
                         1e-5,
                         0.01,
                         0x1.fffffffffffffp-5,
                         0.0625,
                         0x1.0000000000001p-4,
                         0.1,
                         0.3,
                         0x1.d14ceb255a276p-2,
                         0x1.d14ceb255a278p-2,
                         0.49999999999999994,
                         0.5,
                         0x1.368b2fc6f9609p-1,
                         0x1.368b2fc6f960bp-1,
                         0x1.5fe4615e98e8ep-1,
                         0x1.5fe4615e98e8fp-1,
                         0x1.5fe4615e98e90p-1,
                         0.75,
                         0x1.8ebef9eac820ap-1,
                         0x1.8ebef9eac820cp-1,
                         0.85,
                         0.8999999999999999,
                         0.9,
                         0.99,
                         0.999999,
                         1.0 - 1e-9,
                         1.0 - 1e-12,
                         1.0 - 0x1p-52,
                         1.0 - 0x1p-53};
const unsigned grid_k[] = {1, 2, 3, 15, 16, 17, 100, 1000, 1000000, 1000000000, top};

// Error of x against the exact value, in ulps; a value below 1e-300 may be
// off by 1e-300 instead.
double error_of(double x, quad exact) {
  if (fabsq(exact) < static_cast<quad>(1e-300)) {
    return fabsq(static_cast<quad>(x) - exact) <= static_cast<quad>(1e-300) ? 0.0 : inf;
  }
  return ulps_from(x, exact);
}

struct worst_error {
  const char* name;
  double bound;
  double ulps = 0.0;
  void see(double e, double p, unsigned k) {
    ulps = std::max(ulps, e);
    EXPECT_LE(e, bound) << name << " p=" << std::hexfloat << p << " k=" << std::dec << k;
  }
  void record() const {
    ::testing::Test::RecordProperty(std::string(name) + "_worst_ulps", std::to_string(ulps));
  }
};

TEST(LogarithmicFunctions, TailsAndLogProbabilityWithinTheirBounds) {
  worst_error logpdf{"logpdf", 4.0}, cdf{"cdf", 8.0}, sf{"sf", 8.0}, logsf{"logsf", 4.0};
  for (const double p : grid_p) {
    for (const unsigned k : grid_k) {
      logpdf.see(error_of(qor_ran_logarithmic_logpdf(k, p), qor::testing::ref_logpdf(k, p)), p, k);
      cdf.see(error_of(qor_ran_logarithmic_cdf(k, p), qor::testing::ref_cdf(k, p)), p, k);
      sf.see(error_of(qor_ran_logarithmic_sf(k, p), qor::testing::ref_sf(k, p)), p, k);
      logsf.see(error_of(qor_ran_logarithmic_logsf(k, p), qor::testing::ref_logsf(k, p)), p, k);
    }
  }
  for (const auto* w : {&logpdf, &cdf, &sf, &logsf}) {
    w->record();
  }
}

// The smallest k in 2 .. top with P(X > k) <= level on the reference, by
// bisection; 0 where P(X > 1) is already at most level or P(X > top) is not.
std::uint64_t k_where_the_upper_tail_falls_to(double level, double p) {
  if (qor::testing::ref_sf(1, p) <= static_cast<quad>(level) ||
      qor::testing::ref_sf(top, p) > static_cast<quad>(level)) {
    return 0;
  }
  std::uint64_t below = 1;
  std::uint64_t above = top;
  while (above - below > 1) {
    const std::uint64_t middle = below + (above - below) / 2;
    (qor::testing::ref_sf(middle, p) <= static_cast<quad>(level) ? above : below) = middle;
  }
  return above;
}

// log P(X > k) is evaluated one way where it is at most -1/2 and from the
// cdf where P(X > k) exceeds e^-1/2, with a cheap guess of about 0.6
// deciding which to try first; its error peaks where the ways meet, and
// either way taken on the other's side (0.05, 0.9) would pass the bound.
// The k where P(X > k) crosses each level (1/e, where the ways met before,
// among them), found on the reference, and the k beside it.
TEST(LogarithmicFunctions, LogSurvivalWhereItsWaysMeet) {
  worst_error logsf{"logsf_where_ways_meet", 4.0};
  for (const double p : {0.5, 0.7, 0.9, 0.999, 0.999999, 1.0 - 1e-9, 1.0 - 1e-12, 1.0 - 0x1p-52}) {
    for (const double level :
         {0.05, 0.3, 0.375, 1.0 / 2.718281828459045, 0.4, 0.45, 0.6, 0.6065306597126334, 0.9}) {
      const std::uint64_t above = k_where_the_upper_tail_falls_to(level, p);
      if (above == 0) {
        continue;
      }
      for (std::uint64_t k = above > 2 ? above - 2 : 1; k <= above + 2 && k <= top; ++k) {
        const auto kk = static_cast<unsigned>(k);
        logsf.see(error_of(qor_ran_logarithmic_logsf(kk, p), qor::testing::ref_logsf(kk, p)), p, kk);
      }
    }
  }
  logsf.record();
}

// The tails' routes in y = eps (k + 1), for p >= 1/2: logsf takes T / L
// with eps in long double below y = 1/64, and up to 1/4 where L >= 6 (p
// above 1 - e^-6, on both sides here), the head where P(X > k) is near 1,
// and -y + log(Phi / L) with y split in two doubles from 1/4 to 2^16, where
// E1's pieces end; the cdf sums its head up to y = 1 and takes 1 - P(X > k)
// above; E1 is its series up to y = 1/4 and polynomials above, where the
// series' terms would cancel to 2^-10 of their size by y = 4.  The k on
// both sides of y = 1/64, 1/4, 1, 2 and 2^16, and k at y = 3 and 3.9, where
// a series stretched beyond 2 fails.
TEST(LogarithmicFunctions, TailsOnBothSidesOfTheirRoutesInY) {
  worst_error cdf{"cdf_in_y", 8.0}, sf{"sf_in_y", 8.0}, logsf{"logsf_in_y", 4.0};
  for (const double p :
       {0.5, 0.75, 0.9, 0.99, 0.9975, 0.99753, 0.999, 0.999999, 1.0 - 1e-9, 1.0 - 1e-12, 1.0 - 0x1p-52}) {
    const double eps = -std::log(p);
    for (const double y : {0x1p-6, 0.25, 0.5, 1.0, 2.0, 3.0, 3.9, 0x1p16}) {
      const double below = std::floor(y / eps - 1.0);  // the last k with eps (k + 1) <= y, or about
      for (const double k : {below - 1.0, below, below + 1.0, below + 2.0}) {
        if (k < 1.0 || k > static_cast<double>(top)) {
          continue;
        }
        const auto kk = static_cast<unsigned>(k);
        cdf.see(error_of(qor_ran_logarithmic_cdf(kk, p), qor::testing::ref_cdf(kk, p)), p, kk);
        sf.see(error_of(qor_ran_logarithmic_sf(kk, p), qor::testing::ref_sf(kk, p)), p, kk);
        logsf.see(error_of(qor_ran_logarithmic_logsf(kk, p), qor::testing::ref_logsf(kk, p)), p, kk);
      }
    }
  }
  for (const auto* w : {&cdf, &sf, &logsf}) {
    w->record();
  }
}

// log P(X > k) for p >= 1/2, 16 <= k < 2^53 and 1/4 < y = eps (k + 1) <
// 2^16 is -y + log(Phi / L), y in long double split into two doubles whose
// sum it is exactly and the logarithm carried: what is left is eps's
// rounding in y, at most an ulp of the result (whose magnitude exceeds y),
// and the last rounding, so that the route is nearly correctly rounded
// (measured: 1 value in 100 beyond an ulp, none beyond 1.5).  Its bound is
// logsf's 4 ulps; a part of y lost or taken with the wrong sign costs up to
// another ulp, which that bound lets through, but not 2 ulps nor 1 value
// in 20 beyond an ulp (y_lo with its sign flipped: 1 in 7, 2.4 worst).
// Points on both sides of the route's boundaries (p = 1/2, k = 15 / 16,
// y = 1/4 with L on both sides of 6, y = 2^16, k = 2^53 with p within 10^-13
// of 1, every quarter binade of y where E1's pieces change), within 4 ulps,
// and 1000 drawn on the route (p uniform on [1/2, 1) and 1 - 2^-x, x
// uniform on (1, 40), y log-uniform), within the route's own figures.
TEST(LogarithmicFunctions, LogSurvivalBeyondAQuarter) {
  using dist = qor::logarithmic_distribution<std::uint64_t>;
  const auto eps_of = [](double p) { return p >= 0.5 ? -std::log1p(p - 1.0) : -std::log(p); };
  const auto on_route = [&](double p, std::uint64_t k) {
    const double y = eps_of(p) * static_cast<double>(k + 1);
    return p >= 0.5 && k >= 16 && k < (std::uint64_t{1} << 53) && y > 0.25 && y < 0x1p16;
  };
  double worst = 0.0;
  double worst_on_route = 0.0;
  int on = 0;
  int beyond_an_ulp = 0;
  const auto check = [&](double p, std::uint64_t k) {
    const double e = error_of(logsf(dist(p), k), qor::testing::ref_logsf(k, p));
    worst = std::max(worst, e);
    EXPECT_LE(e, 4.0) << "p=" << std::hexfloat << p << " k=" << std::dec << k;
    if (on_route(p, k)) {
      worst_on_route = std::max(worst_on_route, e);
      EXPECT_LE(e, 2.0) << "on the route: p=" << std::hexfloat << p << " k=" << std::dec << k;
      ++on;
      beyond_an_ulp += e > 1.0;
    }
  };
  // The k on both sides of y for p: the last k with eps (k + 1) <= y and
  // the next.
  const auto beside_y = [&](double p, double y) {
    const double last = std::floor(y / eps_of(p)) - 1.0;
    for (const double k : {last - 1.0, last, last + 1.0, last + 2.0}) {
      if (k >= 1.0 && k < 0x1p60) {
        check(p, static_cast<std::uint64_t>(k));
      }
    }
  };
  for (const double p : {0.49999999999999994, 0.5, 0.75, 0.9, 0.98}) {
    for (const std::uint64_t k : {15U, 16U, 17U}) {
      check(p, k);
    }
  }
  for (const double p : {0.99, 0.9975, 0.99753, 0.999, 0.999999, 1.0 - 1e-9, 1.0 - 1e-12}) {
    beside_y(p, 0.25);
  }
  for (const double p : {0.5, 0.75, 0.9, 0.999, 0.999999, 1.0 - 1e-9}) {
    beside_y(p, 0x1p16);
  }
  for (const double p : {1.0 - 1e-13, 1.0 - 1e-15, 1.0 - 0x1p-52}) {
    for (const std::uint64_t k : {(std::uint64_t{1} << 53) - 2, (std::uint64_t{1} << 53) - 1,
                                  std::uint64_t{1} << 53, (std::uint64_t{1} << 53) + 1}) {
      check(p, k);
    }
  }
  for (int quarter = -7; quarter < 64; ++quarter) {
    for (const double p : {0.99, 0.999999}) {
      beside_y(p, std::exp2(quarter / 4.0));
    }
  }
  const int on_boundaries = on;
  std::mt19937_64 engine(20261225);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  while (on < on_boundaries + 1000) {
    const double p = on % 2 == 0 ? 0.5 + 0.5 * unit(engine) : 1.0 - std::exp2(-1.0 - 39.0 * unit(engine));
    const double y = std::exp2(-2.0 + 18.0 * unit(engine));
    const double k = std::floor(y / eps_of(p)) - 1.0;
    if (k >= 16.0 && k < 0x1p53 && on_route(p, static_cast<std::uint64_t>(k))) {
      check(p, static_cast<std::uint64_t>(k));
    }
  }
  EXPECT_LE(beyond_an_ulp, on / 20) << beyond_an_ulp << " of " << on << " values beyond an ulp";
  ::testing::Test::RecordProperty("logsf_beyond_a_quarter_worst_ulps", std::to_string(worst));
  ::testing::Test::RecordProperty("logsf_beyond_a_quarter_on_route_worst_ulps",
                                  std::to_string(worst_on_route));
  ::testing::Test::RecordProperty("logsf_beyond_a_quarter_beyond_an_ulp", std::to_string(beyond_an_ulp));
}

// The worst points found by the hunt (worst_case_hunt.cpp: hill-climbs on
// the error from every route boundary), kept so that a change of the
// numerics that brings them back past their bounds is seen.  Among them
// the two that passed the measured worst before: logsf 3.51 ulps where it
// took log1p(-cdf) just above P(X > k) = 1/e, and sf 3.09.
TEST(LogarithmicFunctions, WorstCasesFoundByTheHunt) {
  using dist = qor::logarithmic_distribution<std::uint64_t>;
  // Each function of k beside its reference and its bound.
  struct of_k {
    double (*value)(const dist&, std::uint64_t);
    quad (*exact)(std::uint64_t, double);
    double bound;
  };
  const of_k logpdf_row{[](const dist& d, std::uint64_t k) { return logpdf(d, k); }, qor::testing::ref_logpdf,
                        4.0};
  const of_k logcdf_row{[](const dist& d, std::uint64_t k) { return logcdf(d, k); }, ref_logcdf, 4.0};
  const of_k cdf_row{[](const dist& d, std::uint64_t k) { return cdf(d, k); }, qor::testing::ref_cdf, 8.0};
  const of_k sf_row{[](const dist& d, std::uint64_t k) { return sf(d, k); }, qor::testing::ref_sf, 8.0};
  const of_k logsf_row{[](const dist& d, std::uint64_t k) { return logsf(d, k); }, qor::testing::ref_logsf,
                       4.0};
  const of_k pdf_row{[](const dist& d, std::uint64_t k) { return pdf(d, k); }, qor::testing::ref_pdf, 2.0};
  struct tail_case {
    const char* function;
    std::uint64_t k;
    double p;
  };
  const tail_case cases[] = {
      {"logsf", 421388970, 0x1.fffffffffffaep-1},
      {"sf", 24371390, 0x1.fffffd804a0bep-1},
      {"sf", 217, 0x1.f80d607b057d4p-1},
      {"logcdf", 46, 0x1.ff7ce93749ba5p-1},
      {"logsf", 56, 0x1.ffa7fb9a9ce12p-1},
      {"logsf", 512589, 0x1.ffffffffffffbp-1},
      {"logsf", 1352552, 0x1.ffffffffffffbp-1},
      {"logsf", 266611, 0x1.fffffffffffe8p-1},
      {"cdf", 1330475381852870, 0x1.ffffffffffffep-1},
      {"cdf", 4503324734784376, 0x1.ffffffffffffep-1},
      {"cdf", 4221094864527446, 0x1.ffffffffffffep-1},
      {"logpdf", 1, 0x1.003fffffff7fcp-4},
      {"logcdf", 7881300272914376, 0x1.ffffffffffffep-1},
      {"sf", 97030, 0x1.fff79c0949793p-1},
      {"sf", 6776367479, 0x1.fffffff764ae5p-1},
      {"logsf", 13, 0x1.fd70a3d67ae11p-1},
      {"cdf", 4501400738389939, 0x1.ffffffffffffep-1},
      {"logcdf", 6006265518617925, 0x1.ffffffffffffep-1},
      // An independent hunt's (screens of p's roundings, then of k): the
      // cdf at 64-bit k, 2.15; the accurate probability, 1.50; logcdf at
      // 4.01 and sf at 3.63 before the tail beyond y = 1/4 carried the
      // roundings of its double eps, L and p^k.
      {"cdf", 1347664735213171, 0x1.ffffffffffffbp-1},
      {"pdf_accurate", 4, 0x1.0000004e64247p-12},
      {"logcdf", 53, 0x1.440294da7bafdp-1},
      {"sf", 54, 0x1.46d1c9f8d6cb6p-1},
      // The worst of the hunt and the screens on the tails as they now
      // are: below p = 1/2, where p^k and L are taken in double.
      {"logcdf", 4, 0x1.3333cccd6666dp-2},
      {"sf", 16, 0x1.00bfc00000042p-6},
      // A further hunt's, against MPFR at 256 bits (here quad precision and
      // mpmath at 400 bits agree): logcdf 3.15 below p = 1/2, its roundings
      // of p^k and L taken through log1p where logcdf's mantissa is small;
      // sf 2.94 at 64-bit k (y = 0.13, E1's series) and 2.82 at y just
      // above 1/4; cdf 2.28 at 64-bit k, summing its head; logsf 2.22 at
      // k = 15, the last k of the head below 16.
      {"logcdf", 9, 0x1.96be49f8ed1a1p-2},
      {"sf", 16933094080, 0x1.ffffffffef225p-1},
      {"sf", 35218, 0x1.ffff7f10d2582p-1},
      {"cdf", 1661944907652364, 0x1.ffffffffffffbp-1},
      {"logsf", 15, 0x1.fdc7cdf1efccbp-1},
      // The screen of the tails below p = 1/2 that predicts logcdf in its
      // own ulps: 1.73 (sf 1.51) over 2 10^8 p.
      {"logcdf", 9, 0x1.94b1cb517b63ep-2},
  };
  for (const auto& c : cases) {
    const std::string f = c.function;
    const of_k& row = f == "logpdf"         ? logpdf_row
                      : f == "logcdf"       ? logcdf_row
                      : f == "cdf"          ? cdf_row
                      : f == "sf"           ? sf_row
                      : f == "pdf_accurate" ? pdf_row
                                            : logsf_row;
    EXPECT_LE(error_of(row.value(dist(c.p), c.k), row.exact(c.k, c.p)), row.bound)
        << f << " k=" << c.k << " p=" << std::hexfloat << c.p;
  }
  struct p_case {
    const char* function;
    double p;  // the mean, for the fit
  };
  const p_case of_p[] = {
      {"mean", 0x1.3d3abcd994522p-12},     {"variance", 0x1.999999999ap-4},
      {"skewness", 0x1.0000008000103p-4},  {"kurtosis_excess", 0x1.0008007c03e02p-4},
      {"entropy", 0x1.7fff4bf57a053p-25},  {"entropy", 0x1.c8ba10324d3f8p-50},
      {"fit", 0x1.087109821a8ffp+0},       {"fit", 0x1.0ca98e497e33ap+0},
      {"variance", 0x1.272e803af9089p-4},  {"skewness", 0x1.0001d87d8f808p-4},
      {"entropy", 0x1.f6c47731eca1fp-750}, {"entropy", 0x1.fdcf4d0ce1e46p-740},
  };
  for (const auto& c : of_p) {
    const std::string f = c.function;
    if (f == "fit") {
      EXPECT_LE(error_of(qor_ran_logarithmic_fit(c.p), qor::testing::ref_fit(c.p)), 4.0)
          << std::hexfloat << c.p;
      continue;
    }
    if (f == "entropy") {
      EXPECT_LE(error_of(qor_ran_logarithmic_entropy(c.p), qor::testing::ref_entropy(c.p)), 8.0)
          << std::hexfloat << c.p;
      continue;
    }
    const auto exact = qor::testing::ref_moments_of(c.p);
    const double x = f == "mean"       ? qor_ran_logarithmic_mean(c.p)
                     : f == "variance" ? qor_ran_logarithmic_variance(c.p)
                     : f == "skewness" ? qor_ran_logarithmic_skewness(c.p)
                                       : qor_ran_logarithmic_kurtosis_excess(c.p);
    const quad e = f == "mean"       ? exact.mean
                   : f == "variance" ? exact.variance
                   : f == "skewness" ? exact.skewness
                                     : exact.kurtosis_excess;
    EXPECT_LE(error_of(x, e), f == "mean" || f == "variance" ? 4.0 : 8.0)
        << f << " p=" << std::hexfloat << c.p;
  }
}

// logcdf is log1p(-P(X > k)) below P(X > k) = 1/2 and log P(X <= k) above:
// the grid, and the k beside the crossing of 1/2, where either way taken on
// the other's side shows.
TEST(LogarithmicFunctions, LogCdfWithinItsBoundOnBothSidesOfItsSwitch) {
  worst_error logcdf{"logcdf", 4.0};
  for (const double p : grid_p) {
    for (const unsigned k : grid_k) {
      logcdf.see(error_of(qor_ran_logarithmic_logcdf(k, p), ref_logcdf(k, p)), p, k);
    }
  }
  for (const double p : {0.5, 0.7, 0.9, 0.999, 0.999999, 1.0 - 1e-9, 1.0 - 1e-12, 1.0 - 0x1p-52}) {
    const std::uint64_t above = k_where_the_upper_tail_falls_to(0.5, p);
    if (above == 0) {
      continue;
    }
    for (std::uint64_t k = above > 2 ? above - 2 : 1; k <= above + 2 && k <= top; ++k) {
      const auto kk = static_cast<unsigned>(k);
      logcdf.see(error_of(qor_ran_logarithmic_logcdf(kk, p), ref_logcdf(kk, p)), p, kk);
    }
  }
  logcdf.record();
}

// For p >= 1/2, k >= 16 and y = eps (k + 1) > 1/4 the upper tail is
// p^k (p / L) Phi(k + 1): eps from the table of log(64 / j) and L from the
// reduced logarithm (both to 2^-58 or better), p^k from the double pow with
// its rounding carried up to y = 32 (by its own logarithm), and logcdf
// -s (1 + s / 2 + ...) below s = 2^-16.  With eps, L and p^k each rounded
// to double the tail was 3.1 units of 2^-53 off at the first point and its
// logcdf 4.01 ulps, past its bound; the exact value, per MPFR at 320 bits
// and the quad reference, rounds to the bits pinned here.  Then the k on
// both sides of y = 1/4, of y = 32, of s = 2^-16 and of k = 16, and p on
// both sides of 1/2 (where p^k and L in double remain, bound 8 and 4), held
// to what the carried roundings give (here at most 1.47 ulps for the sf,
// 1.77 for logcdf and 1.58 for the cdf, against these bounds of 2, 2.5, 2).
TEST(LogarithmicFunctions, UpperTailBeyondAQuarterCarriesItsRoundings) {
  const double pinned = 0x1.440294da7bafdp-1;
  EXPECT_EQ(static_cast<double>(ref_logcdf(53, pinned)), -0x1.ff9681738bb3dp-41);
  EXPECT_EQ(qor_ran_logarithmic_logcdf(53, pinned), -0x1.ff9681738bb3dp-41);
  EXPECT_LE(error_of(qor_ran_logarithmic_sf(54, 0x1.46d1c9f8d6cb6p-1),
                     qor::testing::ref_sf(54, 0x1.46d1c9f8d6cb6p-1)),
            1.0);
  worst_error sf{"sf_beyond_a_quarter", 2.0}, logcdf{"logcdf_beyond_a_quarter", 2.5},
      cdf{"cdf_beyond_a_quarter", 2.0};
  const auto see = [&](unsigned k, double p) {
    sf.see(error_of(qor_ran_logarithmic_sf(k, p), qor::testing::ref_sf(k, p)), p, k);
    logcdf.see(error_of(qor_ran_logarithmic_logcdf(k, p), ref_logcdf(k, p)), p, k);
    cdf.see(error_of(qor_ran_logarithmic_cdf(k, p), qor::testing::ref_cdf(k, p)), p, k);
  };
  for (const double p : {0.5, pinned, 0x1.46d1c9f8d6cb6p-1, 0.75, 0.9, 0.99, 1.0 - 0x1.0000000000001p-10,
                         1.0 - 0x1p-10, 1.0 - 0x1.fffffffffffffp-11, 0.9999, 0.999999}) {
    const double eps = -std::log(p);
    for (const double y : {0.25, 32.0, 100.0}) {
      const double below = std::floor(y / eps - 1.0);
      for (const double k : {below - 1.0, below, below + 1.0, below + 2.0}) {
        if (k >= 16.0 && k <= static_cast<double>(top)) {
          see(static_cast<unsigned>(k), p);
        }
      }
    }
    const std::uint64_t at_series = k_where_the_upper_tail_falls_to(0x1p-16, p);
    for (std::uint64_t k = at_series > 2 ? at_series - 2 : 1; at_series != 0 && k <= at_series + 2; ++k) {
      see(static_cast<unsigned>(k), p);
    }
    for (const unsigned k : {15U, 16U, 17U}) {
      see(k, p);
    }
  }
  // Below k = 16 the upper tail is T(k) / L with L from the reduced
  // logarithm too; with the double L these were 2.81 and 2.67 ulps.
  for (const auto& [k, p] :
       {std::pair<unsigned, double>{11, 0x1.fae147ae13ea2p-1}, {10, 0x1.faccb8c1c3d82p-1}}) {
    EXPECT_LE(error_of(qor_ran_logarithmic_logcdf(k, p), ref_logcdf(k, p)), 1.5) << k << " " << p;
  }
  // Below p = 1/2 the double L and p^k stay: the bounds of the functions.
  for (const double p : {0.49999999999999994, 0x1.95e66398d52f5p-2, 0.3}) {
    for (const unsigned k : {2U, 5U, 16U, 17U, 100U, 277U}) {
      EXPECT_LE(error_of(qor_ran_logarithmic_sf(k, p), qor::testing::ref_sf(k, p)), 8.0) << p << " " << k;
      EXPECT_LE(error_of(qor_ran_logarithmic_logcdf(k, p), ref_logcdf(k, p)), 4.0) << p << " " << k;
    }
  }
  for (const auto* w : {&sf, &logcdf, &cdf}) {
    w->record();
  }
}

TEST(LogarithmicFunctions, FarTails) {
  struct far_case {
    unsigned k;
    double p;
    double approximately;  // the value to three digits, for the reader
    double (*function)(unsigned, double);
  };
  const far_case cases[] = {
      {100, 0.5, 1.12e-32, qor_ran_logarithmic_sf},   {1000, 0.5, 1.34e-304, qor_ran_logarithmic_sf},
      {1000, 0.9, 6.8e-49, qor_ran_logarithmic_sf},   {top, 0.5, -2.98e9, qor_ran_logarithmic_logpdf},
      {top, 0.5, -2.98e9, qor_ran_logarithmic_logsf}, {100000, 1e-10, -2.30e6, qor_ran_logarithmic_logsf},
  };
  for (const auto& c : cases) {
    const double x = c.function(c.k, c.p);
    EXPECT_NEAR(x / c.approximately, 1.0, 0.01) << c.k << " " << c.p;
    const quad exact = c.function == qor_ran_logarithmic_sf      ? qor::testing::ref_sf(c.k, c.p)
                       : c.function == qor_ran_logarithmic_logsf ? qor::testing::ref_logsf(c.k, c.p)
                                                                 : qor::testing::ref_logpdf(c.k, c.p);
    EXPECT_LE(ulps_from(x, exact), 4.0) << c.k << " " << c.p;
  }
}

TEST(LogarithmicFunctions, MomentsEntropyAndFitWithinTheirBounds) {
  worst_error mean{"mean", 4.0}, variance{"variance", 4.0}, skewness{"skewness", 8.0},
      kurtosis{"kurtosis_excess", 8.0}, entropy{"entropy", 8.0}, fit{"fit", 4.0};
  std::vector<double> ps(std::begin(grid_p), std::end(grid_p));
  for (int e = -1070; e < 0; e += 41) {
    ps.push_back(std::ldexp(1.3, e));
    ps.push_back(1.0 - std::ldexp(1.3, e / 20 - 1));
  }
  for (const double p : ps) {
    if (!(p > 0.0 && p < 1.0)) {
      continue;
    }
    const auto exact = qor::testing::ref_moments_of(p);
    mean.see(error_of(qor_ran_logarithmic_mean(p), exact.mean), p, 0);
    variance.see(error_of(qor_ran_logarithmic_variance(p), exact.variance), p, 0);
    skewness.see(error_of(qor_ran_logarithmic_skewness(p), exact.skewness), p, 0);
    kurtosis.see(error_of(qor_ran_logarithmic_kurtosis_excess(p), exact.kurtosis_excess), p, 0);
    entropy.see(error_of(qor_ran_logarithmic_entropy(p), qor::testing::ref_entropy(p)), p, 0);
    const double m = qor_ran_logarithmic_mean(p);
    if (m > 1.0) {
      fit.see(error_of(qor_ran_logarithmic_fit(m), qor::testing::ref_fit(m)), m, 0);
    }
  }
  // The fit's boundaries: its series of phi below t = 1/16, that is below
  // the mean 1.0319113426857510 (1.015 to 1.03 need all fourteen terms), its
  // start's switch at mean 1.5, and the mean 1e15 beyond which p is 1.
  for (const double m :
       {1.0 + 0x1p-52, 1.001, 1.015, 1.02, 1.03, 0x1.082b577d34ed7p+0, 0x1.082b577d34ed9p+0, 1.035,
        1.4999999999999998, 1.5, 2.0, 10.0, 1e6, 1e14, 2e14, 9.999999999999998e14, 1e15}) {
    fit.see(error_of(qor_ran_logarithmic_fit(m), qor::testing::ref_fit(m)), m, 0);
  }
  for (const auto* w : {&mean, &variance, &skewness, &kurtosis, &entropy, &fit}) {
    w->record();
  }
}

TEST(LogarithmicFunctions, Domain) {
  for (const double p : {nan, -nan, 0.0, -0.0, 1.0, -0.5, 1.5, inf, -inf}) {
    EXPECT_TRUE(std::isnan(qor_ran_logarithmic_logpdf(3, p))) << p;
    EXPECT_TRUE(std::isnan(qor_ran_logarithmic_cdf(0, p))) << p;
    EXPECT_TRUE(std::isnan(qor_ran_logarithmic_sf(3, p))) << p;
    EXPECT_TRUE(std::isnan(qor_ran_logarithmic_logsf(3, p))) << p;
    EXPECT_TRUE(std::isnan(qor_ran_logarithmic_logcdf(0, p))) << p;
    EXPECT_TRUE(std::isnan(qor_ran_logarithmic_logcdf(3, p))) << p;
    EXPECT_EQ(qor_ran_logarithmic_quantile(0.5, p), 0U) << p;
    EXPECT_EQ(qor_ran_logarithmic_quantile_sf(0.5, p), 0U) << p;
    for (const auto moment :
         {qor_ran_logarithmic_mean, qor_ran_logarithmic_variance, qor_ran_logarithmic_skewness,
          qor_ran_logarithmic_kurtosis_excess, qor_ran_logarithmic_entropy}) {
      EXPECT_TRUE(std::isnan(moment(p))) << p;
    }
  }
  EXPECT_EQ(qor_ran_logarithmic_cdf(0, 0.5), 0.0);
  EXPECT_EQ(qor_ran_logarithmic_sf(0, 0.5), 1.0);
  EXPECT_EQ(qor_ran_logarithmic_logsf(0, 0.5), 0.0);
  EXPECT_EQ(qor_ran_logarithmic_logpdf(0, 0.5), -inf);
  EXPECT_EQ(qor_ran_logarithmic_logcdf(0, 0.5), -inf);
  for (const double u : {nan, -0.1, 1.1, -inf, inf}) {
    EXPECT_EQ(qor_ran_logarithmic_quantile(u, 0.5), 0U) << u;
    EXPECT_EQ(qor_ran_logarithmic_quantile_sf(u, 0.5), 0U) << u;
  }
  EXPECT_EQ(qor_ran_logarithmic_quantile(0.0, 0.5), 1U);
  EXPECT_EQ(qor_ran_logarithmic_quantile(1.0, 0.5), top);
  EXPECT_EQ(qor_ran_logarithmic_quantile_sf(0.0, 0.5), top);
  EXPECT_EQ(qor_ran_logarithmic_quantile_sf(1.0, 0.5), 1U);
  // Beyond the range of unsigned int: P(X > 4294967295) is about 0.18 here.
  EXPECT_EQ(qor_ran_logarithmic_quantile_sf(0.01, 1.0 - 1e-12), top);
  EXPECT_EQ(qor_ran_logarithmic_quantile(0.99, 1.0 - 1e-12), top);
  EXPECT_EQ(qor_ran_logarithmic_fit(1.0), 0.0);
  EXPECT_TRUE(std::isnan(qor_ran_logarithmic_fit(0.5)));
  EXPECT_TRUE(std::isnan(qor_ran_logarithmic_fit(-inf)));
  EXPECT_TRUE(std::isnan(qor_ran_logarithmic_fit(nan)));
  EXPECT_EQ(qor_ran_logarithmic_fit(inf), 1.0);
  EXPECT_EQ(qor_ran_logarithmic_fit(1e15), 1.0);  // the root is within 2^-54 of 1
  EXPECT_EQ(qor_ran_logarithmic_fit(1e300), 1.0);
  EXPECT_EQ(qor_ran_logarithmic_fit(0x1.fffffffffffffp1023), 1.0);
  EXPECT_LT(qor_ran_logarithmic_fit(1e14), 1.0);
}

// The smallest k with P(X > k) <= s, from the reference, found by walking
// from a guess (a few steps when the guess is right), at most `largest`.
std::uint64_t exact_quantile_sf(quad log_s, double p, std::uint64_t guess, std::uint64_t largest = top) {
  std::uint64_t k = guess;
  while (k > 1 && qor::testing::ref_logsf(k - 1, p) <= log_s) {
    --k;
  }
  for (int steps = 0; k < largest && qor::testing::ref_logsf(k, p) > log_s; ++steps) {
    if (steps == 100) {
      ADD_FAILURE() << "the guess " << guess << " is far from the quantile";
      break;
    }
    ++k;
  }
  return k;
}

TEST(LogarithmicFunctions, QuantilesOfTinyUpperTails) {
  const std::pair<double, double> cases[] = {{1e-300, 0.5},   {1e-300, 0.9},      {1e-20, 0.5},
                                             {1e-300, 1e-10}, {1e-300, 0.999999}, {1e-15, 1.0 - 1e-9},
                                             {0x1p-1074, 0.3}};
  for (const auto& [s, p] : cases) {
    const unsigned k = qor_ran_logarithmic_quantile_sf(s, p);
    if (s < 0x1p-1022) {
      // The quantile inverts the sf as it rounds, here to a subnormal:
      // sf(613, 0.3) is 1.18 2^-1074 and rounds to s.
      EXPECT_LE(qor_ran_logarithmic_sf(k, p), s) << s << " " << p;
      EXPECT_GT(qor_ran_logarithmic_sf(k - 1, p), s) << s << " " << p;
      continue;
    }
    EXPECT_EQ(k, exact_quantile_sf(logq(static_cast<quad>(s)), p, k)) << s << " " << p;
  }
}

TEST(LogarithmicFunctions, CdfAndSfAddToOne) {
  for (const double p : grid_p) {
    for (const unsigned k : grid_k) {
      const double c = qor_ran_logarithmic_cdf(k, p);
      const double s = qor_ran_logarithmic_sf(k, p);
      EXPECT_NEAR(c + s, 1.0, 8 * 0x1p-53) << p << " " << k;
      EXPECT_GE(c, 0.0);
      EXPECT_LE(c, 1.0);
    }
  }
}

// Just below 2^-30, 2^-31 and 2^-32, log1p's rounding of L = -log(1 - p)
// is a near tie that glibc can miss by more than half an ulp, so a head
// divided by L in double came out one ulp above 1 and above the cdf at the
// next k.
TEST(LogarithmicFunctions, CdfStaysInRangeAndRisesWhereLogOnePlusMissesATie) {
  for (const double p :
       {0x1.fffffffffffffp-32, 0x1.ffffffffffff1p-31, 0x1.fffffffffffd9p-30, 0x1.fffffffffffffp-30}) {
    double previous = 0.0;
    for (unsigned k = 1; k <= 20; ++k) {
      const double c = qor_ran_logarithmic_cdf(k, p);
      EXPECT_LE(c, 1.0) << std::hexfloat << p << " " << std::dec << k;
      EXPECT_GE(c, previous) << std::hexfloat << p << " " << std::dec << k;
      EXPECT_LE(error_of(c, qor::testing::ref_cdf(k, p)), 8.0) << std::hexfloat << p << " " << std::dec << k;
      previous = c;
    }
  }
}

TEST(LogarithmicFunctions, DifferenceOfTailsIsTheProbability) {
  for (const double p : grid_p) {
    for (const unsigned k : {2U, 3U, 16U, 17U, 18U, 1000U, 1000000U}) {
      const double upper = qor_ran_logarithmic_sf(k - 1, p);
      // The exact P(k): the probability function's prescribed form loses
      // bits of log(1 / (1 - p)) as p falls toward 2^-25.
      const auto pk = static_cast<double>(expq(qor::testing::ref_logpdf(k, p)));
      if (upper < 1e-290) {
        continue;
      }
      // Each tail is within 8 ulps; the difference within their sum.
      EXPECT_NEAR(upper - qor_ran_logarithmic_sf(k, p), pk, 16 * 0x1p-53 * upper + 4 * 0x1p-53 * pk)
          << p << " " << k;
    }
  }
}

// A step of the cdf that its error cannot blur is found exactly: u just
// below P(X <= k) gives k, just above gives k + 1; likewise for the sf.
TEST(LogarithmicFunctions, QuantilesInvertTheTails) {
  const double margin = 32 * 0x1p-53;
  for (const double p : grid_p) {
    for (const unsigned k : {1U, 2U, 15U, 16U, 17U, 100U, 1000U, 1000000U, 1000000000U}) {
      const double c = qor_ran_logarithmic_cdf(k, p);
      const double step_below = c - qor_ran_logarithmic_cdf(k - 1, p);
      const double step_above = qor_ran_logarithmic_cdf(k + 1, p) - c;
      if (step_below > 4 * margin * c) {
        EXPECT_EQ(qor_ran_logarithmic_quantile(c * (1 - margin), p), k) << p << " " << k;
      }
      if (step_above > 4 * margin && c * (1 + margin) < 1.0) {
        EXPECT_EQ(qor_ran_logarithmic_quantile(c * (1 + margin), p), k + 1) << p << " " << k;
      }
      const double s = qor_ran_logarithmic_sf(k, p);
      if (s > 1e-300 && qor_ran_logarithmic_sf(k - 1, p) > s * (1 + 4 * margin) && k > 1) {
        EXPECT_EQ(qor_ran_logarithmic_quantile_sf(s * (1 + margin), p), k) << p << " " << k;
      }
      if (s > 1e-300 && qor_ran_logarithmic_sf(k + 1, p) < s * (1 - 4 * margin)) {
        EXPECT_EQ(qor_ran_logarithmic_quantile_sf(s * (1 - margin), p), k + 1) << p << " " << k;
      }
    }
  }
}

TEST(LogarithmicFunctions, FitInvertsTheMean) {
  for (const double p : grid_p) {
    const double m = qor_ran_logarithmic_mean(p);
    if (!(m > 1.0) || std::isinf(m)) {
      continue;
    }
    // The mean is rounded: dp = dm / (dm/dp), with dm/dp = variance / p.
    const double dp_dm = p / qor_ran_logarithmic_variance(p);
    const double tolerance = 4 * 0x1p-53 * p + 2 * 0x1p-53 * m * dp_dm;
    EXPECT_NEAR(qor_ran_logarithmic_fit(m), p, tolerance) << p;
  }
}

TEST(LogarithmicFunctions, FitOfASampleRecoversItsP) {
  for (const double p : {0.3, 0.9, 0.999}) {
    std::mt19937_64 engine(20261223);
    qor::logarithmic_distribution<> d(p);
    std::map<unsigned, std::uint64_t> counts;
    for (int i = 0; i < 1000000; ++i) {
      ++counts[d(engine)];
    }
    const auto fit = qor::fit_logarithmic(counts.begin(), counts.end());
    ASSERT_TRUE(fit.has_value());
    EXPECT_EQ(fit->count, 1000000U);
    // Five standard errors: a chance of 6e-7 to fail for a new seed.
    EXPECT_NEAR(fit->p, p, 5 * fit->standard_error) << p;
    EXPECT_GT(fit->standard_error, 0.0);
  }
}

// qor::fit_logarithmic against the likelihood computed here in quad.
TEST(LogarithmicFit, SmallSampleAgainstTheLikelihood) {
  const std::vector<unsigned> sample = {1, 1, 1, 2, 3, 7, 1, 2};
  const auto fit = qor::fit_logarithmic(sample.begin(), sample.end());
  ASSERT_TRUE(fit.has_value());
  EXPECT_EQ(fit->count, 8U);
  EXPECT_EQ(fit->mean, 18.0 / 8.0);
  const quad p = qor::testing::ref_fit(18.0 / 8.0);
  EXPECT_LE(ulps_from(fit->p, p), 1.0);
  const auto q = [](double x) { return static_cast<quad>(x); };
  quad log_likelihood = 0;
  for (const unsigned x : sample) {
    log_likelihood += qor::testing::ref_logpdf(x, fit->p);
  }
  EXPECT_NEAR(fit->log_likelihood, static_cast<double>(log_likelihood), 1e-13);
  // The likelihood is largest there.
  for (const double other : {fit->p * 0.99, fit->p * 1.01}) {
    quad there = 0;
    for (const unsigned x : sample) {
      there += qor::testing::ref_logpdf(x, other);
    }
    EXPECT_LT(there, log_likelihood);
  }
  const auto moments = qor::testing::ref_moments_of(fit->p);
  const quad se = q(fit->p) / sqrtq(8 * moments.variance);
  EXPECT_LE(ulps_from(fit->standard_error, se), 8.0);
  EXPECT_LE(ulps_from(fit->fisher_alpha, 18 * (1 - q(fit->p)) / q(fit->p)), 4.0);
  // alpha = n / L(p) with n held and S the data: SE(alpha) = n SE(p) / ((1 - p) L^2).
  const quad L = qor::testing::ref_L(fit->p);
  EXPECT_LE(ulps_from(fit->fisher_alpha_standard_error, 8 * se / ((1 - q(fit->p)) * L * L)), 8.0);
}

TEST(LogarithmicFit, PairsGiveWhatTheirObservationsGive) {
  const std::vector<unsigned> sample = {1, 1, 1, 2, 3, 7, 1, 2};
  const std::vector<std::pair<int, long>> pairs = {{1, 4}, {2, 2}, {3, 1}, {7, 1}, {5, 0}};
  const auto a = qor::fit_logarithmic(sample.begin(), sample.end());
  const auto b = qor::fit_logarithmic(pairs.begin(), pairs.end());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->p, b->p);
  EXPECT_EQ(a->count, b->count);
  EXPECT_EQ(a->log_likelihood, b->log_likelihood);
}

TEST(LogarithmicFit, RefusesWhatIsNoSample) {
  const std::vector<unsigned> empty;
  EXPECT_FALSE(qor::fit_logarithmic(empty.begin(), empty.end()));
  const std::vector<unsigned> zero = {3, 0, 2};
  EXPECT_FALSE(qor::fit_logarithmic(zero.begin(), zero.end()));
  const std::vector<int> negative = {3, -2};
  EXPECT_FALSE(qor::fit_logarithmic(negative.begin(), negative.end()));
  const std::vector<std::pair<int, int>> negative_count = {{1, 3}, {2, -1}};
  EXPECT_FALSE(qor::fit_logarithmic(negative_count.begin(), negative_count.end()));
  const std::vector<std::pair<int, int>> no_count = {{1, 0}};
  EXPECT_FALSE(qor::fit_logarithmic(no_count.begin(), no_count.end()));
}

TEST(LogarithmicFit, AllOnesIsTheBoundary) {
  const std::vector<std::uint64_t> ones(5, 1);
  const auto fit = qor::fit_logarithmic(ones.begin(), ones.end());
  ASSERT_TRUE(fit.has_value());
  EXPECT_EQ(fit->p, 0.0);
  EXPECT_EQ(fit->standard_error, 0.0);
  EXPECT_EQ(fit->log_likelihood, 0.0);
  EXPECT_EQ(fit->fisher_alpha, inf);
}

// The C++ free functions are the C functions where both apply.
template <class T>
class LogarithmicFreeFunctions : public ::testing::Test {};
TYPED_TEST_SUITE(LogarithmicFreeFunctions, qor::testing::result_types,
                 ::testing::internal::DefaultNameGenerator);

TYPED_TEST(LogarithmicFreeFunctions, AgreeWithTheCFunctions) {
  using value = TypeParam;
  for (const double p : {1e-10, 0.3, 0.9, 0.999999, nan, 1.5}) {
    const qor::logarithmic_distribution<value> d(p);
    for (const unsigned c : {0U, 1U, 2U, 17U, 200U}) {
      const auto k = static_cast<value>(c);
      const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
      EXPECT_TRUE(same(pdf(d, k), qor_ran_logarithmic_pdf_accurate(c, p))) << p << " " << c;
      EXPECT_TRUE(same(logpdf(d, k), qor_ran_logarithmic_logpdf(c, p))) << p << " " << c;
      EXPECT_TRUE(same(cdf(d, k), qor_ran_logarithmic_cdf(c, p))) << p << " " << c;
      EXPECT_TRUE(same(sf(d, k), qor_ran_logarithmic_sf(c, p))) << p << " " << c;
      EXPECT_TRUE(same(logsf(d, k), qor_ran_logarithmic_logsf(c, p))) << p << " " << c;
      EXPECT_TRUE(same(logcdf(d, k), qor_ran_logarithmic_logcdf(c, p))) << p << " " << c;
    }
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    EXPECT_TRUE(same(mean(d), qor_ran_logarithmic_mean(p)));
    EXPECT_TRUE(same(variance(d), qor_ran_logarithmic_variance(p)));
    EXPECT_TRUE(same(skewness(d), qor_ran_logarithmic_skewness(p)));
    EXPECT_TRUE(same(kurtosis_excess(d), qor_ran_logarithmic_kurtosis_excess(p)));
    EXPECT_TRUE(same(entropy(d), qor_ran_logarithmic_entropy(p)));
    // Quantiles agree below max() and saturate there.
    const value largest = std::numeric_limits<value>::max();
    for (const double u : {0.0, 0.5, 0.99, 1.0 - 1e-9, 1.0}) {
      const unsigned c = qor_ran_logarithmic_quantile(u, p);
      if (sizeof(value) < sizeof(unsigned) || c < top) {  // else the C function saturates first
        EXPECT_EQ(quantile(d, u), c > largest ? largest : static_cast<value>(c)) << p << " " << u;
      }
      const unsigned cs = qor_ran_logarithmic_quantile_sf(1.0 - u, p);
      if (sizeof(value) < sizeof(unsigned) || cs < top) {
        EXPECT_EQ(quantile_sf(d, 1.0 - u), cs > largest ? largest : static_cast<value>(cs)) << p << " " << u;
      }
    }
    EXPECT_EQ(median(d), quantile(d, 0.5));
    EXPECT_EQ(mode(d), std::isnan(p) || p > 1.0 ? value{0} : value{1});
  }
}

// Beyond unsigned int: k of 64 bits, where only p very near 1 leaves mass;
// on both sides of 2^53, from where the tails run in long double.
TEST(LogarithmicFreeFunctions64, KBeyondUnsignedInt) {
  const double p = 1.0 - 1e-15;
  const qor::logarithmic_distribution<std::uint64_t> d(p);
  for (const std::uint64_t k :
       {std::uint64_t{1} << 33, std::uint64_t{1} << 45, std::uint64_t{1} << 52, (std::uint64_t{1} << 53) - 2,
        (std::uint64_t{1} << 53) - 1, std::uint64_t{1} << 53, std::uint64_t{1} << 60}) {
    EXPECT_LE(error_of(sf(d, k), qor::testing::ref_sf(k, p)), 8.0) << k;
    EXPECT_LE(error_of(cdf(d, k), qor::testing::ref_cdf(k, p)), 8.0) << k;
    EXPECT_LE(error_of(logsf(d, k), qor::testing::ref_logsf(k, p)), 4.0) << k;
    EXPECT_LE(error_of(logcdf(d, k), ref_logcdf(k, p)), 4.0) << k;
    EXPECT_LE(error_of(logpdf(d, k), qor::testing::ref_logpdf(k, p)), 4.0) << k;
    EXPECT_LE(error_of(pdf(d, k), expq(qor::testing::ref_logpdf(k, p))), 8.0) << k;
  }
  // P(X > 2^32) is 0.2 here: the quantile of 64 bits goes on.
  const std::uint64_t k = quantile_sf(d, 1e-3);
  EXPECT_GT(k, std::uint64_t{1} << 32);
  EXPECT_EQ(k, exact_quantile_sf(logq(static_cast<quad>(1e-3)), p, k, UINT64_MAX));
}

}  // namespace
