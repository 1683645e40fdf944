// qor::fit_logarithmic_classes: the maximum-likelihood fit of the
// logarithmic distribution to species counted in classes of abundance.
//
//   const std::uint64_t edges[] = {1, 2, 3, 5, 9, qor::open_edge};  // 1, 2, 3-4, 5-8, 9+
//   const double species[] = {20, 9.5, 11, 6, 14};
//   if (auto fit = qor::fit_logarithmic_classes({edges, species, 5})) {
//     fit->p;  fit->fisher_alpha;  fit->chi_square;  fit->expected_species(0);
//     auto ci = fit->interval(0.95);
//   }
//   // Preston's octaves (qor/preston_octaves.hpp), ties split as vegan does:
//   auto octaves = qor::make_preston_octaves(abundances.begin(), abundances.end());
//   auto fit = qor::fit_logarithmic_classes(octaves);
//
// Class j holds the abundances edge_j .. edge_{j+1} - 1 (edges increasing,
// from 1; the last edge open_edge = 2^64 - 1 makes the last class open, to
// infinity).  With a share s (0 by default), the last abundance of every
// class counts s in the next class and 1 - s in its own: s = 1/2 is
// Preston's octaves with the species on a boundary split half and half, as
// vegan's as.preston does by default.  Class j's probability is then
//   P_j = s P(edge_j - 1) + P(edge_j <= X <= b - 1) + (1 - s) P(b),
// b = edge_{j+1} - 1 (P(X >= edge_j) for an open class), the sum over k of
// P(k) times the share of k that class j receives; the first term is absent
// where edge_j = 1.  What the classes leave out (below edge_0, above a
// closed last class) is a class of its own with no species.  With c_j
// species in class j, n = sum c_j (fractional counts allowed), the
// log-likelihood is the multinomial's
//   l(p) = sum c_j log P_j(p).
//
// The score.  d P(k) / dp = P(k) (k / p - 1 / ((1 - p) L)) with
// L = -log(1 - p), and k P(k) / p = p^(k-1) / L, so that
//   d P_j / dp = (G_j - P_j) / ((1 - p) L),
// where G_j is class j's probability under the geometric distribution
// p^(k-1) (1 - p) with the same shares (for an upper tail this is
// d P(X > k) / dp = (p^k - P(X > k)) / ((1 - p) L)).  The estimate solves
// sum c_j G_j / P_j = n.  At p -> 0 every P_j tends to the class's share of
// k = 1; where every species is in a class that holds some of k = 1, the
// score there is sum c_j (w_j(2) - w_j(1)) / (2 w_j(1)) in the shares w_j(k)
// of k = 1, 2, and where that is <= 0 the estimate is p = 0, as for a sample
// of ones (alpha infinite).  Otherwise the root is bracketed in the doubles
// of (0, 1) and found by bisection on their bits (the likelihood is taken
// unimodal, as it is for the classes tried): the double p on either side of
// the sign change whose score is smaller, with 1 - p exact where p >= 1/2.
// A class with species whose probability underflows means p is too small.
// If the score is still positive at the largest double below 1 the
// likelihood rises to p = 1 (all species in an open class, or a mean beyond
// about 2^48) and there is no fit.
//
// The probabilities are computed in long double from the distribution's
// accurate tails, never as 1 minus a rounded tail: a class of fewer than 16
// values is summed from P(k), one of fewer than 4096 values and narrower
// than 1/256 of its first value a as
// P(a) a sum_i p^i / (a + i) with the powers by recurrence (about 1e-16
// relative at 4096 terms); a wider one is the difference of the upper tails
// where its upper tail P(X >= edge_j) is at most 1/2, else of the lower
// tails (each below 1/2), so that a class far out keeps its relative
// precision.  The 11 bits that long double carries beyond double absorb the
// cancellation of that difference while the class holds more than about
// 2^-11 of the smaller tail: for octaves (a class as wide as its first
// value), for classes wider than 1/256 of their first value, and for any
// class of 4096 values or more below k = 2^23; beyond, a class of w values
// at k holds about w / k of the tail at p near 1 and loses log2(k / w) - 11
// bits.
//
// The standard error of p is 1 / sqrt(I) with the expected information of
// the multinomial, I = n sum (d P_j / dp)^2 / P_j over the classes and what
// they leave out.  Fisher's alpha = n / L(p) with the delta method's
// standard error n SE(p) / ((1 - p) L^2); interval(level) gives the
// likelihood-ratio interval of p, 2 (l(p^) - l(p)) <= the chi-square(1)
// quantile, by bisection on the bits of doubles as fit_logarithmic's does,
// and alpha's as its image: level 0 gives the estimate, 1 all of [0, 1],
// NaN outside [0, 1].
//
// Pearson's chi-square compares the species in each class with n P_j, over
// the classes and what they leave out (observed 0), in order, after merging:
// from the first, neighbouring classes join until their expectation reaches
// 5, and a last group below 5 joins the one before.  Its degrees of freedom
// are the groups less 2 (the total and p); with fewer than 3 groups they are
// 0 and the p-value NaN.
//
// No fit (an empty optional) for no class, an edge below 1 or edges not
// increasing, a count negative, NaN or infinite, no species, a share outside
// [0, 1], a single class [1, infinity) (every p fits it alike), or a
// likelihood that rises to p = 1.  The fit keeps the caller's classes
// (pointers): interval() and expected_species() read them, so they must
// outlive those calls.  Nothing allocates or throws; a fit costs about 64
// evaluations of every class's probability, an interval about 128 more.
#ifndef QOR_LOGARITHMIC_CLASS_FIT_HPP
#define QOR_LOGARITHMIC_CLASS_FIT_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "qor/detail/chi_square.hpp"
#include "qor/detail/logarithmic_tails.hpp"
#include "qor/logarithmic_fit.hpp"
#include "qor/preston_octaves.hpp"

namespace qor {

// The last edge of an open class: the class runs to infinity.
constexpr std::uint64_t open_edge = UINT64_MAX;

// Classes of abundance and their species, as the caller keeps them:
// class_count + 1 edges, class_count counts.
struct logarithmic_classes {
  const std::uint64_t* edges = nullptr;
  const double* species = nullptr;
  std::size_t class_count = 0;
  double share = 0.0;  // of each class's last abundance, counted in the next class
};

struct logarithmic_class_fit {
  logarithmic_classes classes;  // the caller's, as fitted
  double species = 0.0;         // n = sum of the counts
  double p = 0.0;
  double one_minus_p = 1.0;
  double standard_error = 0.0;  // of p; 0 at p = 0
  double log_likelihood = 0.0;  // sum c_j log P_j at p
  double fisher_alpha = 0.0;    // n / L(p); +infinity at p = 0
  double fisher_alpha_standard_error = 0.0;
  double chi_square = 0.0;            // Pearson's, over the merged classes
  std::size_t chi_square_groups = 0;  // classes after merging
  unsigned degrees_of_freedom = 0;    // groups - 2, or 0
  double p_value = 0.0;               // NaN when degrees_of_freedom is 0

  // The likelihood-ratio interval at `level` (0.95 by default).
  logarithmic_interval interval(double level = 0.95) const noexcept;
  // n P_j at the estimate, j < classes.class_count.
  double expected_species(std::size_t j) const noexcept;
  // n times the probability of what the classes leave out.
  double expected_species_elsewhere() const noexcept;
};

namespace detail::classes {

using logarithmic::real;

// Classes narrower than this are summed term by term.
constexpr std::uint64_t direct_width = 4096;

// One value of p, with what every class's probabilities need.
struct at_p {
  double p;
  double q;    // 1 - p, exact where p >= 1/2
  real log_p;  // log p, from 1 - p where p >= 1/2
  bool zero;   // p = 0: all mass at k = 1

  explicit at_p(double p_) noexcept
      : p(p_),
        q(1.0 - p_),
        log_p(p_ >= 0.5 ? std::log1p(-static_cast<real>(1.0 - p_)) : std::log(static_cast<real>(p_))),
        zero(!(p_ > 0.0)) {}

  real pmf(std::uint64_t k) const noexcept {
    if (zero) {
      return k == 1 ? 1.0L : 0.0L;
    }
    return logarithmic::pdf(static_cast<real>(k), p);
  }
  // P(X > k), k >= 0.
  real sf(std::uint64_t k) const noexcept {
    if (k == 0) {
      return 1.0L;
    }
    if (zero) {
      return 0.0L;
    }
    return logarithmic::sf(static_cast<real>(k), p);
  }
  real cdf(std::uint64_t k) const noexcept {
    if (k == 0) {
      return 0.0L;
    }
    if (zero) {
      return 1.0L;
    }
    return logarithmic::cdf(static_cast<real>(k), p);
  }
  // P(a <= X <= b), 1 <= a <= b; b = open_edge for P(X >= a).
  real range(std::uint64_t a, std::uint64_t b) const noexcept {
    if (b == open_edge) {
      return sf(a - 1);
    }
    if (b - a < 16) {
      real s = 0.0L;
      for (std::uint64_t k = a;; ++k) {
        s += pmf(k);
        if (k == b) {
          break;
        }
      }
      return s;
    }
    if (b - a < direct_width && (b - a + 1) * 256 < a) {
      // P(a) a sum_i p^i / (a + i), the powers by recurrence: where a class
      // is narrow beside its first value the tails nearly cancel.
      const real ratio = static_cast<real>(p);
      const real first = static_cast<real>(a);
      real power = 1.0L;
      real s = 0.0L;
      for (std::uint64_t i = 0; i <= b - a; ++i) {
        s += power / (first + static_cast<real>(i));
        power *= ratio;
      }
      return pmf(a) * first * s;
    }
    const real above = sf(a - 1);
    return above <= 0.5L ? above - sf(b) : cdf(b) - cdf(a - 1);
  }
  // The geometric p^(k-1) (1 - p) and its sums.
  real geometric(std::uint64_t k) const noexcept {
    if (zero) {
      return k == 1 ? 1.0L : 0.0L;
    }
    return std::exp(static_cast<real>(k - 1) * log_p) * static_cast<real>(q);
  }
  real geometric_range(std::uint64_t a, std::uint64_t b) const noexcept {
    if (zero) {
      return a == 1 ? 1.0L : 0.0L;
    }
    const real head = std::exp(static_cast<real>(a - 1) * log_p);
    if (b == open_edge) {
      return head;
    }
    return -head * std::expm1(static_cast<real>(b - a + 1) * log_p);
  }
};

// P and G of the abundances first .. end - 1 (end = open_edge: to infinity),
// the value first - 1 counted `in` (where first >= 2), the value end - 1
// counted 1 - `out` (a closed class).
struct class_probability {
  real P;
  real G;
};

inline class_probability probability(const at_p& x, std::uint64_t first, std::uint64_t end, double in,
                                     double out) noexcept {
  class_probability r{0.0L, 0.0L};
  if (first >= 2 && in > 0.0) {
    r.P += static_cast<real>(in) * x.pmf(first - 1);
    r.G += static_cast<real>(in) * x.geometric(first - 1);
  }
  if (end == open_edge) {
    r.P += x.range(first, open_edge);
    r.G += x.geometric_range(first, open_edge);
    return r;
  }
  const std::uint64_t last = end - 1;
  if (!(out > 0.0)) {
    r.P += x.range(first, last);
    r.G += x.geometric_range(first, last);
    return r;
  }
  if (last > first) {
    r.P += x.range(first, last - 1);
    r.G += x.geometric_range(first, last - 1);
  }
  r.P += static_cast<real>(1.0 - out) * x.pmf(last);
  r.G += static_cast<real>(1.0 - out) * x.geometric(last);
  return r;
}

inline class_probability of_class(const logarithmic_classes& c, const at_p& x, std::size_t j) noexcept {
  return probability(x, c.edges[j], c.edges[j + 1], c.share, c.share);
}

// What the classes leave out, below the first edge and above a closed last
// class.
inline class_probability below(const logarithmic_classes& c, const at_p& x) noexcept {
  if (c.edges[0] <= 1) {
    return {0.0L, 0.0L};
  }
  return probability(x, 1, c.edges[0], 0.0, c.share);
}
inline class_probability above(const logarithmic_classes& c, const at_p& x) noexcept {
  const std::uint64_t end = c.edges[c.class_count];
  if (end == open_edge) {
    return {0.0L, 0.0L};
  }
  return probability(x, end, open_edge, c.share, 0.0);
}

// The sign-carrying score sum c_j G_j / P_j - n; +infinity where a class with
// species has probability 0 (p too small for it).
inline real score(const logarithmic_classes& c, real n, double p) noexcept {
  const at_p x(p);
  real s = 0.0L;
  for (std::size_t j = 0; j < c.class_count; ++j) {
    if (!(c.species[j] > 0.0)) {
      continue;
    }
    const class_probability r = of_class(c, x, j);
    if (!(r.P > 0.0L)) {
      return std::numeric_limits<real>::infinity();
    }
    s += static_cast<real>(c.species[j]) * (r.G / r.P);
  }
  return s - n;
}

inline real log_likelihood(const logarithmic_classes& c, double p) noexcept {
  const at_p x(p);
  real l = 0.0L;
  for (std::size_t j = 0; j < c.class_count; ++j) {
    if (c.species[j] > 0.0) {
      l += static_cast<real>(c.species[j]) * std::log(of_class(c, x, j).P);
    }
  }
  return l;
}

constexpr double largest_below_one = 1.0 - 0x1p-53;
constexpr double smallest_normal = 0x1p-1022;

// The share of k = 1 and of k = 2 that class j receives.
inline void shares_of_one_and_two(const logarithmic_classes& c, std::size_t j, double& w1,
                                  double& w2) noexcept {
  const auto share_of = [&](std::uint64_t k) {
    const std::uint64_t first = c.edges[j];
    const std::uint64_t end = c.edges[j + 1];
    if (first >= 2 && k == first - 1) {
      return c.share;
    }
    if (k < first || (end != open_edge && k >= end)) {
      return 0.0;
    }
    if (end != open_edge && k == end - 1) {
      return 1.0 - c.share;
    }
    return 1.0;
  };
  w1 = share_of(1);
  w2 = share_of(2);
}

inline bool valid(const logarithmic_classes& c, real& n) noexcept {
  if (c.class_count == 0 || c.edges == nullptr || c.species == nullptr || c.edges[0] < 1 ||
      !(c.share >= 0.0 && c.share <= 1.0)) {
    return false;
  }
  n = 0.0L;
  for (std::size_t j = 0; j < c.class_count; ++j) {
    if (!(c.edges[j + 1] > c.edges[j]) || !(c.species[j] >= 0.0) || std::isinf(c.species[j])) {
      return false;
    }
    n += static_cast<real>(c.species[j]);
  }
  if (!(n > 0.0L)) {
    return false;
  }
  return !(c.class_count == 1 && c.edges[0] == 1 && c.edges[1] == open_edge);
}

}  // namespace detail::classes

inline double logarithmic_class_fit::expected_species(std::size_t j) const noexcept {
  if (j >= classes.class_count) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  const detail::classes::at_p x(p);
  return static_cast<double>(static_cast<long double>(species) * detail::classes::of_class(classes, x, j).P);
}

inline double logarithmic_class_fit::expected_species_elsewhere() const noexcept {
  const detail::classes::at_p x(p);
  return static_cast<double>(static_cast<long double>(species) *
                             (detail::classes::below(classes, x).P + detail::classes::above(classes, x).P));
}

inline logarithmic_interval logarithmic_class_fit::interval(double level) const noexcept {
  using detail::classes::real;
  logarithmic_interval r;
  r.level = level;
  const double c = detail::chi_square_1_quantile(level);
  if (std::isnan(c)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    r.p_lower = r.p_upper = r.one_minus_p_lower = r.one_minus_p_upper = nan;
    r.alpha_lower = r.alpha_upper = nan;
    return r;
  }
  double pl = p;
  double pu = p;
  if (std::isinf(c)) {
    pl = 0.0;
    pu = 1.0;
  } else if (c > 0.0) {
    const real l_hat = detail::classes::log_likelihood(classes, p);
    const real target = static_cast<real>(c) / 2.0L;
    const auto inside = [&](double x) {
      return l_hat - detail::classes::log_likelihood(classes, x) <= target;
    };
    if (p > 0.0) {
      pl = inside(detail::classes::smallest_normal)
               ? 0.0
               : detail::bisect_bits(p, detail::classes::smallest_normal, inside);
    }
    pu = inside(detail::classes::largest_below_one)
             ? 1.0
             : detail::bisect_bits(p, detail::classes::largest_below_one, inside);
  }
  constexpr double inf = std::numeric_limits<double>::infinity();
  const auto L = [](double x) { return -std::log1p(-static_cast<real>(x)); };
  const real n = static_cast<real>(species);
  r.p_lower = pl;
  r.p_upper = pu;
  r.one_minus_p_lower = 1.0 - pl;
  r.one_minus_p_upper = 1.0 - pu;
  r.alpha_lower = pu < 1.0 ? static_cast<double>(n / L(pu)) : 0.0;
  r.alpha_upper = pl > 0.0 ? static_cast<double>(n / L(pl)) : inf;
  // Every interval holds the estimate's alpha (the same bits at level 0).
  r.alpha_lower = std::fmin(r.alpha_lower, fisher_alpha);
  r.alpha_upper = std::fmax(r.alpha_upper, fisher_alpha);
  return r;
}

// Fits the classes; see the top of this header.
inline std::optional<logarithmic_class_fit> fit_logarithmic_classes(const logarithmic_classes& c) noexcept {
  using detail::classes::real;
  namespace dc = detail::classes;
  real n = 0.0L;
  if (!dc::valid(c, n)) {
    return std::nullopt;
  }
  logarithmic_class_fit f;
  f.classes = c;
  f.species = static_cast<double>(n);
  // At p -> 0: a class with species and none of k = 1 puts the root above 0.
  bool root_above_zero = false;
  real score_at_zero = 0.0L;
  for (std::size_t j = 0; j < c.class_count && !root_above_zero; ++j) {
    if (!(c.species[j] > 0.0)) {
      continue;
    }
    double w1 = 0.0;
    double w2 = 0.0;
    dc::shares_of_one_and_two(c, j, w1, w2);
    if (!(w1 > 0.0)) {
      root_above_zero = true;
    } else {
      score_at_zero +=
          static_cast<real>(c.species[j]) * static_cast<real>(w2 - w1) / static_cast<real>(2.0 * w1);
    }
  }
  double p = 0.0;
  if (root_above_zero || score_at_zero > 0.0L) {
    if (dc::score(c, n, dc::largest_below_one) > 0.0L) {
      return std::nullopt;  // the likelihood rises to p = 1
    }
    const auto rising = [&](double x) { return dc::score(c, n, x) > 0.0L; };
    double below = dc::smallest_normal;
    if (!rising(below)) {
      p = below;
    } else {
      below = detail::bisect_bits(below, dc::largest_below_one, rising);
      const double next = std::nextafter(below, 1.0);
      p = std::fabs(dc::score(c, n, below)) <= std::fabs(dc::score(c, n, next)) ? below : next;
    }
  }
  f.p = p;
  f.one_minus_p = 1.0 - p;
  const dc::at_p x(p);
  f.log_likelihood = static_cast<double>(dc::log_likelihood(c, p)) + 0.0;
  constexpr double inf = std::numeric_limits<double>::infinity();
  const real L = -std::log1p(-static_cast<real>(p));
  // Information, and Pearson's statistic over the merged classes.
  real information = 0.0L;  // sum (G_j - P_j)^2 / P_j
  real chi = 0.0L;
  real group_observed = 0.0L;
  real group_expected = 0.0L;
  real last_observed = 0.0L;  // the last closed group, which a short tail joins
  real last_expected = 0.0L;
  std::size_t groups = 0;
  const auto take = [&](real observed, const dc::class_probability& r) {
    if (r.P > 0.0L) {
      const real d = r.G - r.P;
      information += d * d / r.P;
    }
    group_observed += observed;
    group_expected += n * r.P;
    if (group_expected >= 5.0L) {
      if (groups > 0) {
        const real e = last_expected;
        chi += (last_observed - e) * (last_observed - e) / e;
      }
      last_observed = group_observed;
      last_expected = group_expected;
      ++groups;
      group_observed = group_expected = 0.0L;
    }
  };
  take(0.0L, dc::below(c, x));
  for (std::size_t j = 0; j < c.class_count; ++j) {
    take(static_cast<real>(c.species[j]), dc::of_class(c, x, j));
  }
  take(0.0L, dc::above(c, x));
  if (group_expected > 0.0L || group_observed > 0.0L) {
    if (groups > 0) {
      last_observed += group_observed;
      last_expected += group_expected;
    } else {
      last_observed = group_observed;
      last_expected = group_expected;
      groups = 1;
    }
  }
  if (groups > 0 && last_expected > 0.0L) {
    chi += (last_observed - last_expected) * (last_observed - last_expected) / last_expected;
  }
  f.chi_square = static_cast<double>(chi);
  f.chi_square_groups = groups;
  f.degrees_of_freedom = groups >= 3 ? static_cast<unsigned>(groups - 2) : 0U;
  f.p_value = f.degrees_of_freedom > 0 ? detail::chi_square_survival(f.chi_square, f.degrees_of_freedom)
                                       : std::numeric_limits<double>::quiet_NaN();
  if (!(p > 0.0)) {
    f.standard_error = 0.0;
    f.fisher_alpha = inf;
    f.fisher_alpha_standard_error = inf;
    return f;
  }
  // SE(p) = (1 - p) L / sqrt(n sum (G_j - P_j)^2 / P_j).
  const real se = static_cast<real>(f.one_minus_p) * L / std::sqrt(n * information);
  f.standard_error = static_cast<double>(se);
  f.fisher_alpha = static_cast<double>(n / L);
  f.fisher_alpha_standard_error = static_cast<double>(n * se / (static_cast<real>(f.one_minus_p) * L * L));
  return f;
}

// Fits the classes given by their edges and counts (class_count + 1 edges).
inline std::optional<logarithmic_class_fit> fit_logarithmic_classes(const std::uint64_t* edges,
                                                                    const double* species,
                                                                    std::size_t class_count,
                                                                    double share = 0.0) noexcept {
  return fit_logarithmic_classes(logarithmic_classes{edges, species, class_count, share});
}

// The classes of Preston's octaves 0 .. octaves() - 1, ties split or not as
// they were counted.  The classes point into `octaves`.
inline logarithmic_classes classes_of(const preston_octaves& octaves) noexcept {
  return logarithmic_classes{preston_octave_edges.value, octaves.species, octaves.octaves(),
                             octaves.class_share()};
}

// Fits Preston's octaves; no fit for invalid octaves.  The fit points into
// `octaves`, which must outlive its interval() and expected_species().
inline std::optional<logarithmic_class_fit> fit_logarithmic_classes(const preston_octaves& octaves) noexcept {
  if (!octaves.valid) {
    return std::nullopt;
  }
  return fit_logarithmic_classes(classes_of(octaves));
}

}  // namespace qor

#endif  // QOR_LOGARITHMIC_CLASS_FIT_HPP
