// The chi-square machinery the statistical tests rely on: its tail
// probability against closed forms, and that it rejects a wrong law.
#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "goodness_of_fit.hpp"
#include "qor/logarithmic_distribution.hpp"
#include "qor/rng_view.hpp"
#include "qor_randist.h"
#include "support/logarithmic_reference.hpp"

namespace {

// For even dof, Q(dof / 2, x / 2) = e^(-x/2) sum_{j < dof/2} (x/2)^j / j!;
// for dof = 1 it is erfc(sqrt(x / 2)).
double closed_form_survival(double x, unsigned dof) {
  if (dof == 1) {
    return std::erfc(std::sqrt(x / 2));
  }
  double term = 1.0;
  double sum = 1.0;
  for (unsigned j = 1; j < dof / 2; ++j) {
    term *= (x / 2) / j;
    sum += term;
  }
  return std::exp(-x / 2) * sum;
}

TEST(ChiSquareSurvival, MatchesClosedForms) {
  // x on both sides of dof / 2 + 1, where the series gives way to the
  // continued fraction.
  for (const unsigned dof : {1U, 2U, 4U, 10U, 30U, 200U}) {
    for (const double x : {0.01, 0.5, 1.0, 3.84, 10.0, 25.0, 60.0, 150.0, 260.0, 400.0}) {
      const double expected = closed_form_survival(x, dof);
      EXPECT_NEAR(qor::tools::chi_square_survival(x, dof), expected, 1e-12 + 1e-10 * expected)
          << "dof " << dof << ", x " << x;
    }
  }
  EXPECT_EQ(qor::tools::chi_square_survival(0.0, 3), 1.0);
}

TEST(LogarithmicBins, RejectVariatesOfAnotherP) {
  // Variates with p = 0.5 tested against the law with p = 0.52.
  std::mt19937_64 engine(11);
  const qor::rng_view view(engine);
  auto wrong = qor::tools::logarithmic_bins::by_quantiles(0.52, 1000000);
  auto right = qor::tools::logarithmic_bins::by_quantiles(0.5, 1000000);
  for (int i = 0; i < 1000000; ++i) {
    const unsigned k = qor_ran_logarithmic(view.handle(), 0.5);
    wrong.add(k);
    right.add(k);
  }
  EXPECT_LT(wrong.p_value(), 1e-6);
  EXPECT_GT(right.p_value(), 1e-6);
}

using qor::tools::logarithmic_bins;
using qor::tools::tail_end;

struct bins_case {
  double p;
  std::uint64_t draws;
  std::size_t max_bins;
};

// Bins at p from tiny (all the mass at 1) through 1/2 (P(k) above 1 / B for
// the first k) to the largest double below 1, for few and for 10^12 draws:
// runs of whole k that cover 1 .. 2^64 - 1 once, at most max_bins of them,
// each expecting at least 5 draws, with probabilities that add to 1.  Far
// in the tail the bins are of equal probability (about 1 / B), the last
// one included.
TEST(LogarithmicBinsByQuantiles, CoverEveryKInRunsThatEachExpectEnough) {
  const bins_case cases[] = {
      {1e-300, 1000, 30},
      {1e-6, 20000000, 1000},
      {0.5, 10, 30},
      {0.5, 1000000000000, 1000},
      {0.9, 1000000, 30},
      {0.999999, 100000, 50},
      {0.999999999999, 1000000, 50},
      {1 - 1e-15, 1000000000000, 1000},
      {0x1.fffffffffffffp-1, 1000000000000, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "p " << c.p << ", " << c.draws << " draws");
    const auto bins = logarithmic_bins::by_quantiles(c.p, c.draws, 5.0, c.max_bins);
    const auto& b = bins.bins();
    ASSERT_FALSE(b.empty());
    ASSERT_LE(b.size(), c.max_bins);
    EXPECT_EQ(b.front().first_k, 1U);
    EXPECT_EQ(b.back().last_k, tail_end);
    const double n = static_cast<double>(c.draws);
    double total = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
      ASSERT_LE(b[i].first_k, b[i].last_k);
      if (i + 1 < b.size()) {
        ASSERT_EQ(b[i + 1].first_k, b[i].last_k + 1);
      }
      if (b.size() > 1) {
        EXPECT_GE(n * b[i].probability, 5.0) << "bin " << b[i].first_k << "-" << b[i].last_k;
      }
      total += b[i].probability;
    }
    EXPECT_NEAR(total, 1.0, 1e-12);
    if (c.p > 0.99) {
      // The upper half: bins of 1 / B within a tenth, the tail as well.
      const double share = 1.0 / static_cast<double>(b.size());
      for (std::size_t i = b.size() / 2; i < b.size(); ++i) {
        EXPECT_NEAR(b[i].probability, share, 0.1 * share) << "bin " << b[i].first_k;
      }
    }
  }
}

// The bins far in the tail keep their precision relative to the tail:
// against quad precision, the error of each bin is within 2e-15 of
// P(X >= first k).  Differences of cdfs near 1 would leave them an error of
// 10^-16 in absolute terms, 2e-14 of a bin of 1/200.
TEST(LogarithmicBinsByQuantiles, ProbabilitiesKeepTheirPrecisionInTheTail) {
  for (const double p : {0.5, 0.999999999999}) {
    SCOPED_TRACE(p);
    const qor::logarithmic_distribution<std::uint64_t> d(p);
    const auto bins = logarithmic_bins::by_quantiles(p, 1000000000000, 5.0, 200);
    bool started = false;
    qor::testing::quad above_before = 0;  // P(X >= first k), carried from bin to bin
    for (const auto& bin : bins.bins()) {
      if (sf(d, bin.first_k - 1) > 0.1) {
        continue;  // the head, where the cdfs are small
      }
      if (!started) {
        above_before = qor::testing::ref_sf(bin.first_k - 1, p);
        started = true;
      }
      const auto after = bin.last_k == tail_end ? qor::testing::quad(0) : qor::testing::ref_sf(bin.last_k, p);
      const auto exact = static_cast<double>(above_before - after);
      EXPECT_LE(std::fabs(bin.probability - exact), 2e-15 * static_cast<double>(above_before))
          << "bin " << bin.first_k << "-" << bin.last_k;
      above_before = after;
    }
    EXPECT_TRUE(started);
  }
}

// Every k lands in the bin that holds it, k = 0 in the first.
TEST(LogarithmicBinsByQuantiles, AddFindsTheBinOfEachK) {
  auto bins = logarithmic_bins::by_quantiles(0.999999999999, 1000000, 5.0, 50);
  ASSERT_GT(bins.bins().size(), 40U);
  const std::vector<qor::tools::fit_bin> edges = bins.bins();
  for (const auto& bin : edges) {
    bins.add(bin.first_k);
    bins.add(bin.last_k);
  }
  bins.add(0);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    EXPECT_EQ(bins.bins()[i].observed, i == 0 ? 3U : 2U) << "bin " << edges[i].first_k;
  }
}

// Draws of the 64-bit distribution at p = 1 - 10^-12, where half of the
// mass lies beyond 561466 and a tenth beyond 3.7 * 10^10, fit the law.
// Then the same draws with the tail beyond the 0.99 quantile cut off (drawn
// again until they fall below it): the quantile bins see the missing tail,
// the bins of single k and one tail (where 90% of the mass lies) cannot.
TEST(LogarithmicBinsByQuantiles, SeeTheFarTail) {
  const double p = 0.999999999999;
  const std::uint64_t draws = 1000000;
  qor::logarithmic_distribution<std::uint64_t> d(p);
  const std::uint64_t q99 = quantile(d, 0.99);
  std::mt19937_64 engine(20261224);
  auto whole = logarithmic_bins::by_quantiles(p, draws, 5.0, 50);
  auto cut = logarithmic_bins::by_quantiles(p, draws, 5.0, 50);
  logarithmic_bins head_and_tail(p, draws, 5.0, 50);
  ASSERT_GT(whole.bins().back().first_k, std::uint64_t{1} << 32);
  for (std::uint64_t i = 0; i < draws; ++i) {
    whole.add(d(engine));
    std::uint64_t k = 0;
    do {
      k = d(engine);
    } while (k > q99);
    cut.add(k);
    head_and_tail.add(k);
  }
  EXPECT_GT(whole.p_value(), 1e-6) << "chi-square " << whole.chi_square() << " on "
                                   << whole.degrees_of_freedom() << " degrees of freedom";
  EXPECT_LT(cut.p_value(), 1e-6) << "chi-square " << cut.chi_square();
  EXPECT_GT(head_and_tail.p_value(), 1e-6) << "chi-square " << head_and_tail.chi_square();
}

// The histogram's buckets: single k below 2^10, then 512 per binade.  On
// both sides of 2^10 and of binade edges up to 2^64 - 1, each k lies in
// its bucket, buckets tile the values, and the counts come back at their
// buckets' first k.
TEST(ValueHistogram, BucketsTileTheValues) {
  using qor::tools::value_histogram;
  struct bucket_case {
    std::uint64_t k;
    std::uint64_t last;
  };
  const bucket_case cases[] = {
      {1, 1},
      {1023, 1023},
      {1024, 1025},  // width 2 in [2^10, 2^11)
      {1025, 1025},
      {2047, 2047},
      {2048, 2051},  // width 4 in [2^11, 2^12)
      {(std::uint64_t{1} << 40) + 5, (std::uint64_t{1} << 40) + (std::uint64_t{1} << 31) - 1},
      {(std::uint64_t{1} << 63) - 1, (std::uint64_t{1} << 63) - 1},
      {std::uint64_t{1} << 63, (std::uint64_t{1} << 63) + (std::uint64_t{1} << 54) - 1},
      {UINT64_MAX, UINT64_MAX},
  };
  value_histogram h;
  for (const auto& c : cases) {
    EXPECT_EQ(value_histogram::last_of_bucket(c.k), c.last) << c.k;
    EXPECT_EQ(value_histogram::last_of_bucket(c.last), c.last) << c.k;
    if (c.last != UINT64_MAX) {
      // The next bucket starts right after.
      EXPECT_GE(value_histogram::last_of_bucket(c.last + 1), c.last + 1) << c.k;
    }
    h.add(c.k, 3);
  }
  std::uint64_t seen = 0;
  std::uint64_t previous = 0;
  h.for_each([&](std::uint64_t first, std::uint64_t count) {
    EXPECT_GT(first, previous);
    EXPECT_EQ(value_histogram::last_of_bucket(first - 1) + 1, first) << first;
    previous = first;
    seen += count;
  });
  EXPECT_EQ(seen, 3 * (sizeof cases / sizeof cases[0]));
}

// Quantile bins whose edges move to bucket ends keep their runs and
// probabilities consistent: every edge is a bucket's end, and the draws
// added bucket by bucket fall where they would one by one.
TEST(LogarithmicBinsByQuantiles, EdgesAtBucketEnds) {
  using qor::tools::value_histogram;
  const double p = 0.999999999999;
  const std::uint64_t draws = 200000;
  auto one_by_one = logarithmic_bins::by_quantiles(p, draws, 5.0, 30, &value_histogram::last_of_bucket);
  auto by_bucket = logarithmic_bins::by_quantiles(p, draws, 5.0, 30, &value_histogram::last_of_bucket);
  const auto& b = one_by_one.bins();
  ASSERT_GT(b.size(), 20U);
  for (std::size_t i = 0; i + 1 < b.size(); ++i) {
    EXPECT_EQ(value_histogram::last_of_bucket(b[i].last_k), b[i].last_k) << "bin " << i;
  }
  qor::logarithmic_distribution<std::uint64_t> d(p);
  std::mt19937_64 engine(20261224);
  value_histogram h;
  for (std::uint64_t i = 0; i < draws; ++i) {
    const std::uint64_t k = d(engine);
    one_by_one.add(k);
    h.add(k, 1);
  }
  h.for_each([&by_bucket](std::uint64_t k, std::uint64_t count) { by_bucket.add(k, count); });
  for (std::size_t i = 0; i < b.size(); ++i) {
    EXPECT_EQ(by_bucket.bins()[i].observed, b[i].observed) << "bin " << i;
  }
  EXPECT_GT(one_by_one.p_value(), 1e-6);
}

}  // namespace
