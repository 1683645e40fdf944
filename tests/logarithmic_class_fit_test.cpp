// Preston's octaves against vegan's as.preston (a table made by running it),
// the class probabilities against quad-precision tails, and the class fit:
// its score and likelihood-ratio bounds checked in quad, octaves simulated
// from the sampler, BCI's octaves against the fit of its raw abundances,
// and the inputs that have no fit.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qor/logarithmic_class_fit.hpp"
#include "qor/logarithmic_distribution.hpp"
#include "qor/logarithmic_fit.hpp"
#include "qor/preston_octaves.hpp"
#include "support/logarithmic_reference.hpp"

namespace {

using qor::testing::quad;
using qor::testing::ulps_from;

// One case of the table. The octaves are sparse (index, count) pairs, so an index that is not
// listed stands for a count of zero.
struct vegan_case {
  std::string name;
  bool tiesplit = true;
  std::vector<std::uint64_t> abundances;
  std::vector<std::pair<std::size_t, double>> octaves;
};

// Reads line by line, the first word choosing what to do; a line with another first word is
// skipped. The lines "abundances" and "octaves" go to the latest case, so a "case" line has to
// come before them, as back() on an empty vector is undefined. A file that does not open gives an
// empty vector, which the callers must notice.
std::vector<vegan_case> read_vegan_table() {
  std::ifstream in(QOR_TEST_DATA_DIR "/preston_octaves_vegan.txt");
  std::vector<vegan_case> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string head;
    words >> head;
    if (head == "case") {
      vegan_case c;
      int split = 0;
      words >> c.name >> split;
      c.tiesplit = split != 0;
      cases.push_back(c);
    } else if (head == "abundances") {
      std::uint64_t a = 0;
      while (words >> a) {
        cases.back().abundances.push_back(a);
      }
    } else if (head == "octaves") {
      std::string entry;
      while (words >> entry) {
        // An entry "3:4.5" becomes octave 3 with count 4.5: stoul takes the text before the colon,
        // stod the text after it.
        const auto colon = entry.find(':');
        cases.back().octaves.emplace_back(std::stoul(entry.substr(0, colon)),
                                          std::stod(entry.substr(colon + 1)));
      }
    }
  }
  return cases;
}

TEST(PrestonOctaves, AsVeganCountsThemWithAndWithoutTiesSplit) {
  const auto cases = read_vegan_table();
  // Without this stop, a table that is absent or cut short would leave the loop with little or
  // nothing to compare, and the test would pass.
  ASSERT_EQ(cases.size(), 10U);
  for (const auto& c : cases) {
    const auto o = qor::make_preston_octaves(c.abundances.begin(), c.abundances.end(), c.tiesplit);
    // Zeroed so that the loop over all max_octaves also catches species put in an octave the table
    // does not list.
    double expected[qor::preston_octaves::max_octaves] = {};
    for (const auto& [j, count] : c.octaves) {
      expected[j] = count;
    }
    for (std::size_t j = 0; j < qor::preston_octaves::max_octaves; ++j) {
      // Exact comparison is sound here: the counts are sums of ones and halves, which doubles hold
      // without rounding.
      EXPECT_EQ(o.species[j], expected[j]) << c.name << " tiesplit " << c.tiesplit << " octave " << j;
    }
    // Relies on the table listing a case's octaves in rising order, the last entry being the
    // highest one.
    EXPECT_EQ(o.octaves(), c.octaves.back().first + 1) << c.name;
  }
}

// Octave j >= 1 ends at 2^j, and with ties split an abundance of exactly 2^j gives half to octave
// j and half to j + 1. So 2^63 reaches octave 64, the last one a 64-bit abundance can need, and
// the rows beside powers of two show that only exact powers are split.
TEST(PrestonOctaves, SixtyFourBitAbundancesAndPairs) {
  struct row {
    std::uint64_t abundance;
    bool tiesplit;
    std::size_t low, high;  // the octaves that get half each, or low twice
  };
  const row rows[] = {
      {std::uint64_t{1} << 63, true, 63, 64},       {std::uint64_t{1} << 63, false, 63, 63},
      {(std::uint64_t{1} << 63) + 1, true, 64, 64}, {UINT64_MAX, true, 64, 64},
      {(std::uint64_t{1} << 32) - 1, true, 32, 32}, {std::uint64_t{1} << 32, true, 32, 33},
  };
  for (const auto& r : rows) {
    qor::preston_octaves o(r.tiesplit);
    // Two species at once, so that a split leaves 1.0 in each octave and an unsplit abundance
    // leaves 2.0 in one.
    ASSERT_TRUE(o.add(r.abundance, 2));
    EXPECT_EQ(o.species[r.low], r.low == r.high ? 2.0 : 1.0) << r.abundance;
    EXPECT_EQ(o.species[r.high], r.low == r.high ? 2.0 : 1.0) << r.abundance;
    // The sum over all octaves shows that nothing landed outside low and high.
    double total = 0.0;
    for (double c : o.species) {
      total += c;
    }
    EXPECT_EQ(total, 2.0) << r.abundance;
  }
  // Pairs are (abundance, number of species). The three ones split into 1.5 and 1.5 over octaves 0
  // and 1, the two fours into 1 and 1 over octaves 2 and 3, and the five species of abundance 0
  // must not show in any of these.
  const std::vector<std::pair<int, int>> table = {{1, 3}, {0, 5}, {4, 2}};
  const auto o = qor::make_preston_octaves(table.begin(), table.end());
  EXPECT_EQ(o.species[0], 1.5);
  EXPECT_EQ(o.species[1], 1.5);
  EXPECT_EQ(o.species[2], 1.0);
  EXPECT_EQ(o.species[3], 1.0);
  qor::preston_octaves bad;
  // A refused abundance spoils the object for good: the valid 3 after it is refused too, and the
  // fit returns nothing, so a caller who ignores add's result still cannot fit partial data.
  EXPECT_FALSE(bad.add(-1));
  EXPECT_FALSE(bad.add(3));
  EXPECT_FALSE(qor::fit_logarithmic_classes(bad).has_value());
}

// A class's probability in quad: the shares of its end values and the
// difference of the tails on the side where they are small.
quad ref_range(std::uint64_t a, std::uint64_t b, double p) {
  // k = 0 is answered here, since a class starting at 1 asks for the tail at a - 1 = 0, where the
  // sf is 1 and the cdf 0.
  const auto sf = [p](std::uint64_t k) { return k == 0 ? quad(1) : qor::testing::ref_sf(k, p); };
  const auto cdf = [p](std::uint64_t k) { return k == 0 ? quad(0) : qor::testing::ref_cdf(k, p); };
  if (b == qor::open_edge) {
    return sf(a - 1);
  }
  return sf(a - 1) < quad(0.5) ? sf(a - 1) - sf(b) : cdf(b) - cdf(a - 1);
}
quad ref_pmf(std::uint64_t k, double p) { return expq(qor::testing::ref_logpdf(k, p)); }
// The class is first .. end - 1, with the share s of each boundary value passed up to the next
// class. For first = 3, end = 5, s = 0.5, last is 4 and the sum is 0.5 P(2) + P(3) + 0.5 P(4),
// which is Preston's octave 2 with ties split. A class from 1 has no value below it to take from.
quad ref_class(std::uint64_t first, std::uint64_t end, double s, double p) {
  quad r = first >= 2 ? quad(s) * ref_pmf(first - 1, p) : quad(0);
  // An open class has no last value, so it gives no share away.
  if (end == qor::open_edge) {
    return r + ref_range(first, qor::open_edge, p);
  }
  const std::uint64_t last = end - 1;
  // In a class of one value, last equals first and there is no whole middle part; ref_range would
  // be handed an empty range.
  if (last > first) {
    r += ref_range(first, last - 1, p);
  }
  return r + quad(1.0 - s) * ref_pmf(last, p);
}

TEST(LogarithmicClassFit, ClassProbabilitiesAgainstQuadTails) {
  const double ps[] = {1e-3, 0.3, 0.5, 0.9, 1.0 - 1e-6, 1.0 - 1e-12};
  struct cls {
    std::uint64_t first, end;
  };
  // Single values, a class from 1, open tails, and 1000000 .. 1000100, which is narrow beside its
  // distance from 1, so that for p near 1 its two tails nearly cancel when subtracted.
  const cls classes[] = {{1, 2},
                         {2, 3},
                         {3, 5},
                         {17, 33},
                         {1000, 1001},
                         {1000000, 1000101},
                         {(std::uint64_t{1} << 40) + 1, (std::uint64_t{1} << 41) + 1},
                         {(std::uint64_t{1} << 20) + 1, qor::open_edge},
                         {(std::uint64_t{1} << 62) + 1, qor::open_edge}};
  double worst = 0.0;
  for (double p : ps) {
    const qor::detail::classes::at_p x(p);
    for (const auto& c : classes) {
      for (double s : {0.0, 0.5}) {
        const quad exact = ref_class(c.first, c.end, s, p);
        // The bound lies well above the smallest normal double, about 2.2e-308, so that the ulps
        // counted below are those of full-precision results. At p = 0.3 the class of 1000 alone,
        // near 1e-526, is skipped.
        if (!(exact > quad(1e-290))) {
          continue;  // underflows in double
        }
        const auto got = static_cast<double>(qor::detail::classes::probability(x, c.first, c.end, s, s).P);
        const double e = ulps_from(got, exact);
        worst = std::fmax(worst, e);
        EXPECT_LE(e, 4.0) << "p " << p << " class " << c.first << " .. " << c.end << " share " << s;
      }
    }
  }
  RecordProperty("worst_ulps", std::to_string(worst));
}

// The score sum c_j G_j / P_j - n and the log-likelihood in quad.
struct quad_likelihood {
  // A reference to a struct of raw pointers: the classes and the vectors behind them must outlive
  // this object.
  const qor::logarithmic_classes& c;
  // G_j is the class's mass under the geometric law (1 - p) p^(k - 1), with the same sharing as
  // ref_class. It arises because the derivative of P_j in p is (G_j - P_j) / (L (1 - p)), L =
  // -log(1 - p). Here q is p itself, widened, not 1 - p.
  quad geometric(std::uint64_t first, std::uint64_t end, double s, double p) const {
    const quad q = quad(p);
    const auto g = [&](std::uint64_t k) { return powq(q, quad(k - 1)) * (1 - q); };
    quad r = first >= 2 ? quad(s) * g(first - 1) : quad(0);
    if (end == qor::open_edge) {
      return r + powq(q, quad(first - 1));
    }
    const std::uint64_t last = end - 1;
    // The sum over first .. last - 1 telescopes: for first = 3, last = 4 it is q^2 - q^3 = q^2 (1
    // - q), the mass at 3.
    if (last > first) {
      r += powq(q, quad(first - 1)) - powq(q, quad(last - 1));
    }
    return r + quad(1.0 - s) * g(last);
  }
  // This is the derivative of the log-likelihood times L (1 - p), a positive factor, so it has the
  // same root and the same sign.
  quad score(double p) const {
    quad s = 0;
    quad n = 0;
    for (std::size_t j = 0; j < c.class_count; ++j) {
      n += quad(c.species[j]);
      // An empty class adds nothing, and skipping it avoids 0 / 0 where its probability
      // underflows.
      if (c.species[j] > 0.0) {
        s += quad(c.species[j]) * geometric(c.edges[j], c.edges[j + 1], c.share, p) /
             ref_class(c.edges[j], c.edges[j + 1], c.share, p);
      }
    }
    return s - n;
  }
  // Leaves out the terms free of p, which cancel in the differences the interval test takes. Empty
  // classes are skipped because 0 times log 0 would be NaN.
  quad log_likelihood(double p) const {
    quad l = 0;
    for (std::size_t j = 0; j < c.class_count; ++j) {
      if (c.species[j] > 0.0) {
        l += quad(c.species[j]) * logq(ref_class(c.edges[j], c.edges[j + 1], c.share, p));
      }
    }
    return l;
  }
};

// Class j covers edges[j] .. edges[j + 1] - 1, so edges has one entry more than species; open_edge
// in last place means no upper end.
struct fit_case {
  const char* name;
  std::vector<std::uint64_t> edges;
  std::vector<double> species;
  double share;
};

std::vector<fit_case> fit_cases() {
  const std::uint64_t open = qor::open_edge;
  return {
      {"small classes", {1, 2, 3, 5, 9, open}, {20, 9.5, 11, 6, 14}, 0.0},
      {"octaves split", {1, 2, 3, 5, 9, 17, 33}, {5.5, 6, 8, 7, 6.5, 4}, 0.5},
      {"p near 0", {1, 2, 3, open}, {100000, 3, 1}, 0.0},
      {"p near 1", {1, 2, 1001, 1000001, open}, {3, 40, 90, 120}, 0.0},
      {"closed at 4", {1, 2, 5}, {10, 7}, 0.0},
      {"gap first at 3", {3, 5, 9}, {4, 2}, 0.0},
  };
}

// Kept at namespace scope so that a row's address less data() gives its index, which names the
// recorded property.
const std::vector<fit_case> fit_cases_storage = fit_cases();

TEST(LogarithmicClassFit, TheEstimateIsTheRootOfTheScoreInQuad) {
  for (const auto& fc : fit_cases_storage) {
    const qor::logarithmic_classes c{fc.edges.data(), fc.species.data(), fc.species.size(), fc.share};
    const auto f = qor::fit_logarithmic_classes(c);
    ASSERT_TRUE(f.has_value()) << fc.name;
    const quad_likelihood q{c};
    // The estimate is the root to within a few doubles: the score in long
    // double resolves n 2^-64, which near p = 0 is a few ulps of p.
    const double step = std::nextafter(f->p, 1.0) - f->p;
    // The slope is a secant over 1024 ulps of p: long enough for the change in the score to stand
    // clear of quad rounding, short enough to serve as the derivative.
    const double further = f->p + 1024 * step;
    const quad slope = (q.score(further) - q.score(f->p)) / quad(further - f->p);
    // One Newton step, -score / slope, estimates the distance to the true root, and dividing by
    // step turns it into ulps of p.
    const auto off = static_cast<double>(-q.score(f->p) / slope / quad(step));
    // A falling score means its root is a maximum of the likelihood, not a minimum.
    EXPECT_LT(slope, 0) << fc.name;
    EXPECT_LE(std::fabs(off), 8.0) << fc.name << " p " << f->p;
    RecordProperty(std::string("root_ulps_") + std::to_string(&fc - fit_cases_storage.data()),
                   std::to_string(off));
    EXPECT_NEAR(f->log_likelihood, static_cast<double>(q.log_likelihood(f->p)),
                1e-14 * std::fabs(f->log_likelihood))
        << fc.name;
    EXPECT_EQ(f->one_minus_p, 1.0 - f->p);
    const double L = -std::log1p(-f->p);
    EXPECT_NEAR(f->fisher_alpha, f->species / L, 1e-15 * f->fisher_alpha) << fc.name;
  }
}

TEST(LogarithmicClassFit, LikelihoodRatioBoundsMeetTheQuantileInQuad) {
  for (const auto& fc : fit_cases()) {
    const qor::logarithmic_classes c{fc.edges.data(), fc.species.data(), fc.species.size(), fc.share};
    const auto f = qor::fit_logarithmic_classes(c);
    ASSERT_TRUE(f.has_value()) << fc.name;
    const quad_likelihood q{c};
    const quad top = q.log_likelihood(f->p);
    for (double level : {0.5, 0.95, 0.999}) {
      const auto ci = f->interval(level);
      // A bound lies where twice the drop in log-likelihood equals the chi-square quantile, so the
      // drop itself is compared with half of it.
      const quad half = quad(qor::detail::chi_square_1_quantile(level)) / 2;
      ASSERT_LE(ci.p_lower, f->p);
      ASSERT_GE(ci.p_upper, f->p);
      for (double bound : {ci.p_lower, ci.p_upper}) {
        // An end of (0, 1) is not a point where the drop meets the quantile, and the logarithms in
        // the reference are not finite there.
        if (bound == 0.0 || bound == 1.0) {
          continue;
        }
        // The next double away from the estimate: towards 0 for the lower bound, towards 1 for the
        // upper. The drop must be within the quantile at the bound and reach it here, which pins
        // the bound to one double, up to the 1e-12 slack.
        const double outside = std::nextafter(bound, bound < f->p ? 0.0 : 1.0);
        // 2 drop = c at the bound to the resolution of doubles.
        EXPECT_LE(top - q.log_likelihood(bound), half * (1 + quad(1e-12))) << fc.name << " " << level;
        EXPECT_GE(top - q.log_likelihood(outside), half * (1 - quad(1e-12))) << fc.name << " " << level;
      }
      EXPECT_EQ(ci.one_minus_p_lower, 1.0 - ci.p_lower);
      EXPECT_LE(ci.alpha_lower, f->fisher_alpha);
      EXPECT_GE(ci.alpha_upper, f->fisher_alpha);
    }
    // At level 0 the quantile is 0, no drop is allowed, and both bounds must fall back on the
    // estimate exactly.
    const auto at_zero = f->interval(0.0);
    EXPECT_EQ(at_zero.p_lower, f->p);
    EXPECT_EQ(at_zero.p_upper, f->p);
    EXPECT_EQ(at_zero.alpha_lower, f->fisher_alpha);
    EXPECT_EQ(at_zero.alpha_upper, f->fisher_alpha);
    const auto whole = f->interval(1.0);
    EXPECT_EQ(whole.p_lower, 0.0);
    EXPECT_EQ(whole.p_upper, 1.0);
    // alpha = species / L falls as p rises, so the upper end for alpha goes with the lower end for
    // p, and L = 0 at p = 0 makes it infinite.
    EXPECT_EQ(whole.alpha_upper, std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(f->interval(1.5).p_lower));
    EXPECT_TRUE(std::isnan(f->interval(-0.1).p_upper));
  }
}

// Octaves of samples drawn by the library's sampler: p is recovered within
// 5 standard errors (a two-sided 5.7e-7) and the chi-square is not
// significant at 1e-6.
TEST(LogarithmicClassFit, RecoversPFromSimulatedOctaves) {
  // The fixed seed repeats the same samples on each run. All eight combinations draw from this one
  // engine in turn, so adding, removing or reordering one changes the samples of those after it.
  std::mt19937_64 engine(20240611);
  for (double p : {0.5, 0.9, 0.999, 0.99999}) {
    for (bool tiesplit : {true, false}) {
      qor::logarithmic_distribution<std::uint64_t> d(p);
      qor::preston_octaves o(tiesplit);
      for (int i = 0; i < 5000; ++i) {
        o.add(d(engine));
      }
      const auto f = qor::fit_logarithmic_classes(o);
      ASSERT_TRUE(f.has_value());
      EXPECT_LT(std::fabs(f->p - p), 5.0 * f->standard_error) << p << " " << tiesplit;
      EXPECT_GT(f->p_value, 1e-6) << p << " " << tiesplit << " chi " << f->chi_square;
      EXPECT_GT(f->degrees_of_freedom, 0U);
      // The expected counts must account for all 5000 species: those in the classes, and elsewhere
      // those past the last octave together with the half share noted below.
      double total = f->expected_species_elsewhere();
      for (std::size_t j = 0; j < f->classes.class_count; ++j) {
        total += f->expected_species(j);
      }
      // With ties split the last octave gives half its last value away.
      EXPECT_NEAR(total, 5000.0, 1e-9 * 5000.0);
    }
  }
}

TEST(LogarithmicClassFit, BciOctavesAgainstTheFitOfTheAbundances) {
  const auto cases = read_vegan_table();
  const auto& bci = cases.at(0);
  // The case is taken by position, so a reordered table stops here instead of testing other data.
  ASSERT_EQ(bci.name, "bci");
  const auto raw = qor::fit_logarithmic(bci.abundances.begin(), bci.abundances.end());
  ASSERT_TRUE(raw.has_value());
  for (bool tiesplit : {true, false}) {
    const auto o = qor::make_preston_octaves(bci.abundances.begin(), bci.abundances.end(), tiesplit);
    const auto f = qor::fit_logarithmic_classes(o);
    ASSERT_TRUE(f.has_value());
    // The split halves must add up again to the whole number of species.
    EXPECT_EQ(f->species, 225.0);
    // The octaves lose the abundances within each octave: the class fit is
    // within a standard error of the raw one.
    EXPECT_LT(std::fabs(f->fisher_alpha - raw->fisher_alpha), raw->fisher_alpha_standard_error) << tiesplit;
    EXPECT_LT(std::fabs(f->p - raw->p), f->standard_error) << tiesplit;
    RecordProperty(tiesplit ? "alpha_tiesplit" : "alpha_whole", std::to_string(f->fisher_alpha));
  }
  RecordProperty("alpha_raw", std::to_string(raw->fisher_alpha));
}

TEST(LogarithmicClassFit, EdgeCases) {
  const std::uint64_t open = qor::open_edge;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct row {
    const char* name;
    std::vector<std::uint64_t> edges;
    std::vector<double> species;
    double share;
    bool fits;
  };
  // The refused rows are malformed, or have no maximum to find: a single class holding everything
  // has probability 1 at any p, and with only the open class from 2 filled the likelihood keeps
  // rising towards p = 1. The rows that fit are those where it rises towards p = 0.
  const row rows[] = {
      {"no class", {1}, {}, 0.0, false},
      {"no species", {1, 2, open}, {0, 0}, 0.0, false},
      {"negative count", {1, 2, open}, {3, -1}, 0.0, false},
      {"NaN count", {1, 2, open}, {3, nan}, 0.0, false},
      {"infinite count", {1, 2, open}, {3, std::numeric_limits<double>::infinity()}, 0.0, false},
      {"edge 0", {0, 2, open}, {3, 1}, 0.0, false},
      {"edges not increasing", {1, 3, 3, open}, {3, 1, 1}, 0.0, false},
      {"edges falling", {1, 4, 2}, {3, 1}, 0.0, false},
      {"share above 1", {1, 2, open}, {3, 1}, 1.5, false},
      {"one class, everything", {1, open}, {7}, 0.0, false},
      {"only the open class", {1, 2, open}, {0, 7}, 0.0, false},
      {"one closed class from 1", {1, 5}, {7}, 0.0, true},
      {"all in class 1", {1, 2, open}, {9, 0}, 0.0, true},
      {"all ones as octaves", {1, 2, 3}, {4.5, 4.5}, 0.5, true},
  };
  for (const auto& r : rows) {
    // In the row with no class the species vector is empty, so data() may be null and only the
    // count of 0 tells the fit not to read it.
    const auto f = qor::fit_logarithmic_classes(r.edges.data(), r.species.data(), r.species.size(), r.share);
    ASSERT_EQ(f.has_value(), r.fits) << r.name;
    if (f) {
      // The likelihood is highest at p -> 0, as for a sample of ones.
      EXPECT_EQ(f->p, 0.0) << r.name;
      EXPECT_EQ(f->one_minus_p, 1.0);
      EXPECT_EQ(f->standard_error, 0.0);
      EXPECT_EQ(f->fisher_alpha, std::numeric_limits<double>::infinity());
      // With the estimate at the edge the interval is one-sided: it starts at 0 and still needs a
      // positive upper bound, although the standard error is 0.
      EXPECT_EQ(f->interval(0.95).p_lower, 0.0);
      EXPECT_GT(f->interval(0.95).p_upper, 0.0);
    }
  }
}

}  // namespace
