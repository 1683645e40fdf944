// The logarithmic distribution's quantiles of both tails, of a level and of
// its logarithm, exact against the library's own tails and their logarithms
// (qor/detail/logarithmic_tails.hpp, logarithmic_logcdf.hpp).  Newton's
// steps on log T in a real k run in double, as they need only locate a
// root; the tails decide at an integer where the root leaves the answer
// open.
#ifndef QOR_DETAIL_LOGARITHMIC_QUANTILES_HPP
#define QOR_DETAIL_LOGARITHMIC_QUANTILES_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>
#include <limits>

#include "qor/detail/logarithmic_common.hpp"
#include "qor/detail/logarithmic_logcdf.hpp"
#include "qor/detail/logarithmic_tails.hpp"

namespace qor::detail::logarithmic {

// The quantiles invert the library's own tails, as doubles: quantile(u) is
// the smallest k with cdf(k) >= u and quantile_sf(s) the smallest k with
// sf(k) <= s, where cdf and sf are the doubles that the tail functions
// return.  Both tails are monotone in k where a quantile relies on it (every
// route of the cdf and the sf, their switches at k = 15/16, y = 1, k = 2^53
// included), except where P(k) falls below the cdf's rounding: there (k L
// beyond about 10^15, 64-bit k only) the double cdf of the head-sum route
// (y <= 1) wobbles by an ulp, and falls by one across y = 1, and the search
// returns a k with cdf(k - 1) < u <= cdf(k), near the smallest.

// The relative error of the slope of log T that Newton's steps take
// (reciprocal_terms), which moves an iterate by that share of its step.
constexpr double slope_error = 0x1p-20;

// The tails' relative error that a quantile allows for when it settles an
// answer without evaluating them: the cdf and the sf are within 8 ulps
// (2^-49 of their value); 2^-46 leaves a factor of 8.
constexpr double tail_error = 0x1p-46;

// The cost of a quantile's search, for the tests that hold it: Newton's
// steps on log T in a real k, and the evaluations of the library's tail (or
// of its logarithm) at an integer, lookups below 16 included, each of which
// costs about a call of the tail function.  A quantile counts into one where
// it is given a `counted`; the default, `uncounted`, costs nothing.
struct search_cost {
  int newton_steps = 0;
  int tail_evaluations = 0;
};
struct uncounted {
  void newton_step() const noexcept {}
  void tail_evaluation() const noexcept {}
};
struct counted {
  search_cost* cost;
  void newton_step() const noexcept { ++cost->newton_steps; }
  void tail_evaluation() const noexcept { ++cost->tail_evaluations; }
};

// For p >= 1/2 with the tails below 16 at hand (qor::logarithmic_evaluator),
// an answer below 16 is found among them by bisection, where Newton's
// steps in a real a would sum the head anew each time: the smallest k <= 15
// for which `holds_at(k)` is true, or 0 when it is false at 15 or when the
// tails are not at hand.  holds_at tests the looked-up tail that the tail
// functions return there, without calling them: a long double argument
// passed to a function that is not inlined goes through an 80-bit store
// and load, which this machine's store forwarding does not serve.
template <class HoldsAt, class C>
int smallest_below_sixteen(HoldsAt holds_at, const C& c, real kmax) noexcept {
  if constexpr (C::tails_below_sixteen_at_hand) {
    if (c.p >= 0.5 && kmax >= 16.0L && holds_at(15)) {
      int false_at = 0;
      int true_at = 15;
      while (true_at - false_at > 1) {
        const int middle = (false_at + true_at) / 2;
        (holds_at(middle) ? true_at : false_at) = middle;
      }
      return true_at;
    }
  }
  return 0;
}

// The smallest k in [1, kmax] for which `holds` (the library's tail
// against the level, monotone in k) is true, or kmax when there is none.
// `target` is e^estimate, or near it, as the caller has it without the
// logarithm (for a start that need not wait for it).
// Newton's method on the convex, decreasing log T(a) in the real a = k + 1,
// T = L P(X > k), all in double from a start near the root of
// log T = estimate.  `tolerance(a)` bounds |log T - estimate| within which
// the library's tail at a root a, through its own error, may decide either
// way; with Newton's own uncertainty and the slope it gives the window of a
// around the root where `holds` must be asked.  A window free of integers
// settles the answer unasked, one with an integer asks there once.  A wider
// window (levels within a few ulps of 1, subnormal levels, k beyond 2^52)
// is placed by `place(k, slope)` from one evaluation of the library's tail
// in long double at k: the first k where the tail has fallen past the
// threshold at which it rounds to the level, within an integer, as far as
// the long double tail shows it (along_slope, or placed_at_rounding where
// the tail is subnormal).  From there (or from the root where Newton has
// not converged) steps that double bracket the answer, checked by `holds`,
// and bisection closes the bracket, so the cost stays logarithmic in kmax
// whatever the guess.
template <class Holds, class Tolerance, class Place, class C, class Count>
real smallest_k_with_tail_log_at_most(double estimate, double target, Tolerance tolerance_at, Holds holds,
                                      Place place, const C& c, real kmax, Count count) noexcept {
  const double p = c.p;
  const double eps = c.eps();
  // Start: T(a) is near E1(eps a) when p is near 1, near p^a / ((1 - p) a)
  // when p is small; both are solved roughly for a.
  double a;
  if (p >= 0.5) {
    double y;
    if (estimate > -1.0) {
      // E1(y) = -gamma - log y + Ein(y), Ein(y) = y - y^2 / 4 + ...: one
      // step of y = exp(-gamma - T + Ein(y)) leaves y within y^2 of the
      // root, which Newton's first step then settles for y below 1/100.
      // Up to T = 1/e (y near 0.7), where the form below, which puts the
      // root near 0 as T nears 1, is further off.
      y = std::exp(-static_cast<double>(euler_gamma) - target);
      y *= std::exp(y * (1.0 - 0.25 * y));
    } else {
      y = -estimate;
      for (int i = 0; i < 3; ++i) {
        y = -estimate - std::log(y + 1.0);
      }
    }
    a = y / eps;
  } else {
    const double rhs = -estimate + c.L();
    a = rhs / eps;
    for (int i = 0; i < 3; ++i) {
      a = (rhs - std::log(a > 1.0 ? a : 1.0)) / eps;
    }
  }
  const double lo = 2.0;
  const auto hi = static_cast<double>(kmax + 1.0L);
  double width = -1.0;  // half the window of a where `holds` must be asked
  double slope = 0.0;   // of log T at the last iterate
  for (int i = 0; i < 60; ++i) {
    a = a < lo ? lo : (a > hi ? hi : a);
    count.newton_step();
    const log_tail_value tv = log_tail_and_slope(a, p, eps);
    const double g = tv.log_tail - estimate;
    const double step = g / tv.slope;  // slope < 0
    slope = tv.slope;
    // The error of g in double: Phi to about 2^-47 where its E1 series
    // cancels, the other terms to 2^-52 of their size.
    const double rounding = 0x1p-44 * (1.0 + tv.magnitude + std::fabs(estimate));
    const double tolerance = tolerance_at(a);
    if ((!(a < hi) && step < 0.0) || (!(a > lo) && step > 0.0)) {
      // At a bound with the root beyond it: clearly so, or for the tails to
      // decide.
      if (std::fabs(g) > 2.0 * (rounding + tolerance)) {
        return a > lo ? kmax : 1.0L;
      }
      width = 2.0 * (rounding + tolerance) / std::fabs(tv.slope);
      break;
    }
    a -= step;
    const double spread = 2.0 * (rounding + tolerance) / std::fabs(tv.slope);
    if (std::fabs(step) < 0.25 || (std::fabs(step) < spread && step * step < 0.0625 * a) ||
        step * step < 0.015625 * a) {
      // log T is convex with |(log T)'' / (log T)'| <= 2 / a, so the new
      // iterate is within step^2 / a of the root, and the slope's error
      // moves it by slope_error of the step; the arithmetic in double
      // adds its error, and the tails' error their share, both carried
      // through the slope (twice, for its change across the window).  A
      // step within sqrt(a) / 8 leaves the iterate within 1/64 of the
      // root, a window that seldom holds an integer, and saves the step
      // that would only confirm it.  A window wider than the step is
      // placed from the long double tail, whose straight extrapolation
      // from within sqrt(a) / 4 is off by less than a quarter.
      width = step * step / a + spread + slope_error * std::fabs(step);
      break;
    }
    if (std::fabs(g) < 4.0 * rounding) {
      // Beyond 2^52 a double's a cannot come within a step of the root:
      // g is rounding, and the root within the step.
      width = std::fabs(step) + spread;
      break;
    }
  }
  // holds(k) or k = kmax, the answer when nothing holds; false below 1.
  const auto settles = [&](real k) {
    if (k >= kmax) {
      return true;
    }
    count.tail_evaluation();
    return holds(k);
  };
  real above;  // settles(above) is false, or above = 0
  real below;  // settles(below) is true
  if (width >= 0.0 && width < 0.5 && a < 0x1p52) {
    const double x = a - 1.0;
    // Integers below x - width are certainly false, above x + width true.
    const auto first = static_cast<real>(std::ceil(x - width));
    const auto last = static_cast<real>(std::floor(x + width));
    above = first - 1.0L;
    below = last + 1.0L;
  } else {
    const auto clamped = [kmax](real j) { return !(j >= 1.0L) ? 1.0L : (j > kmax ? kmax : j); };
    real k = clamped(static_cast<real>(std::ceil(a - 1.0)));
    if (width >= 0.0 && slope < 0.0) {
      // log T is straight to 2^-40 over the window, whose width the
      // tail's rounding sets, not its curvature.
      count.tail_evaluation();
      k = clamped(place(k, slope));
    }
    real stride = 1.0L;
    if (settles(k)) {
      below = k;
      above = k - stride;
      while (above >= 1.0L && settles(above)) {
        below = above;
        stride *= 2.0L;
        above = k - stride;
      }
    } else {
      above = k;
      below = k + stride;
      while (below < kmax && !settles(below)) {
        above = below;
        stride *= 2.0L;
        below = k + stride;
      }
    }
  }
  above = above < 0.0L ? 0.0L : (above > kmax ? kmax : above);
  below = below < 1.0L ? 1.0L : (below > kmax ? kmax : below);
  while (below - above > 1.0L) {
    const real middle = std::floor(0.5L * (above + below));
    (settles(middle) ? below : above) = middle;
  }
  return below;
}

// A quantile's arguments: p in (0, 1) and a level in [0, 1], quietly.
inline bool valid_quantile(double level, double p) noexcept {
  return valid_p(p) && std::isgreaterequal(level, 0.0) && std::islessequal(level, 1.0);
}

// log(x / y) for the offsets of a tail from its target, near 0: x / y - 1
// is exact to 2^-64 and the double log1p keeps its relative precision.
inline real log_ratio(real x, real y) noexcept {
  return static_cast<real>(std::log1p(static_cast<double>(x / y - 1.0L)));
}

// A relative error of the tail at the root as the tolerance of log T:
// |log(1 + x)| <= 2 |x| for |x| <= 1/4; beyond, the tail decides.
inline double log_tolerance(double relative) noexcept {
  return relative < 0.25 ? 2.0 * relative : std::numeric_limits<double>::infinity();
}

// The first k from `from` on where a log ratio of the tail over its
// target, `off` at from, falls below 0 along Newton's slope; from itself
// where the ratio is not finite.
inline real along_slope(real from, real off, double slope) noexcept {
  return std::isfinite(off) ? from + std::ceil(off / static_cast<real>(-slope)) : from;
}

// Where a long double tail rounds to a double at most x: below the
// midpoint of x and the double above it, or at the midpoint for an even x
// (the tie goes to the even neighbour).  Exact in long double, 2^-1075 for
// the smallest subnormal included.
struct rounding_threshold {
  real midpoint;
  bool even;
};
inline rounding_threshold rounding_threshold_of(double x) noexcept {
  const double next = std::nextafter(x, std::numeric_limits<double>::infinity());
  return {static_cast<real>(x) + 0.5L * static_cast<real>(next - x), (bits_of(x) & 1U) == 0};
}

// The start of the search for the smallest k whose long double tail
// sf_at(k) is below a threshold that it is near at `from` (the double sf,
// or -logcdf, at most the level).  Below k = 2^53 the tail is p^k (p / L)
// Phi(k + 1) with p^k the double pow, which in the subnormals is a whole
// number n of 2^-1074 over a run of about 1 / (n eps) values of k: the
// long double tail is a staircase there, whose steps (up to 5 10^7 k at
// p = 1 - 10^-12) no straight extrapolation crosses.  With R = (p / L)
// Phi, from the tail at `from`, the largest n whose product with R stays
// below the threshold is N, and p^k rounds to n units or fewer from where
// p^k = (n + 1/2) 2^-1074 on: k = (1074 log 2 - log(n + 1/2)) / eps, eps
// to 2^-63 near p = 1 (the double log of n + 1/2 < 2^52, within 2^-48
// absolutely, moves it by under 2^-48 / eps, below 0.05 for the
// eps >= 744 / 2^53 that leaves k below 2^53).  Within a run R falls, by
// 1/a of itself a step, only 1/y of a unit over the whole run, but where
// n R lies that little above the threshold at the run's start, the answer
// is inside the run, where n R crosses it (3.6 10^7 k into the run of
// 33053 units at s = 2^-1074, p = 0x1.ffffffffffca3p-1, which a search
// from the run's start took 54 evaluations of the tail to find): the
// answer is the later of the run's start and that crossing, for n = N, or
// for n = N + 1 where its crossing comes before the run of N.  Elsewhere
// the long double tail is followed along Newton's slope: for a normal p^k
// it is smooth to 2^-53 of itself, and for eps >= 2^-7 a run is short:
// n >= 1 / R >= L a (1 - p) / p with y = eps a near 744 puts n eps above
// 26, so p^k's rounding, 1 / (2 n) of it, moves the crossing by under 1/50
// of a step in k.
constexpr double staircase_below_eps = 0x1p-7;

// d log R / dk = (d log Phi / dy) eps at y = eps a beyond 708, where p^k is
// subnormal: with Phi = e^y E1(y) + C(a), C / Phi near eps / 2 and nearly
// constant, it is (1 / a) (-1 + 1/y - 3/y^2 + 13/y^3 - 71/y^4 + 461/y^5)
// from E1's asymptotic series, within 10^-13 of itself there.
inline double log_rest_slope(double a, double eps) noexcept {
  const double t = 1.0 / (eps * a);
  return (-1.0 + t * (1.0 + t * (-3.0 + t * (13.0 + t * (-71.0 + t * 461.0))))) / a;
}

template <class C>
real placed_at_rounding(real from, double slope, const rounding_threshold& threshold, const C& c) noexcept {
  const real tail = sf_at(from, c);
  if (c.eps() < staircase_below_eps && from < exact_in_double && threshold.midpoint < 0x1p-1022L) {
    const double power = std::pow(c.p, static_cast<double>(from));
    if (power > 0.0 && power < 0x1p-1022) {
      const real rest = tail / static_cast<real>(power);
      const real units = threshold.midpoint * 0x1p1074L / rest;
      // The most units whose product with R stays below the midpoint, or
      // reaches it for an even level (n + 1 >= units, equal at a tie).
      real n = std::ceil(units) - 1.0L;
      if (threshold.even && !(n + 1.0L > units)) {
        n = units;
      }
      if (n >= 0.0L && n < 0x1p52L) {
        constexpr real log_two = 0xb.17217f7d1cf79acp-4L;
        const real eps = c.eps_near_one();
        const auto run_of = [eps](real units_in_run) {
          return std::floor((1074.0L * log_two -
                             static_cast<real>(std::log(static_cast<double>(units_in_run) + 0.5))) /
                            eps) +
                 1.0L;
        };
        // Where n R(k) falls to the midpoint: log(n R(from) / midpoint) =
        // log(n / units) over the slope of log R, the first k beyond it.
        const double to_k = 1.0 / -log_rest_slope(static_cast<double>(from + 1.0L), static_cast<double>(eps));
        const auto crossing_of = [from, units, to_k](real units_in_run) {
          const auto off = static_cast<double>((units_in_run - units) / units);
          return from + std::floor(static_cast<real>(std::log1p(off) * to_k)) + 1.0L;
        };
        const real run = run_of(n);
        const real within = crossing_of(n);
        const real within_above = crossing_of(n + 1.0L);
        if (n + 1.0L < 0x1p52L && within_above < run) {
          const real run_above = run_of(n + 1.0L);
          return within_above > run_above ? within_above : run_above;
        }
        return within > run ? within : run;
      }
    }
  }
  return along_slope(from, log_ratio(tail, threshold.midpoint), slope);
}

// log of a rounding threshold for Newton's estimate: log x plus the half
// ulp's share, which for a subnormal x = n 2^-1074 is log1p(1 / (2 n)),
// up to log 1.5.
inline double log_of_threshold(double x) noexcept {
  const double next = std::nextafter(x, std::numeric_limits<double>::infinity());
  return std::log(x) + std::log1p(0.5 * ((next - x) / x));
}

// The smallest k >= 1 with sf(k) <= s, the sf as the library rounds it.
// The sf is within tail_error of its value; below 2^-1022 it loses its
// relative precision only through p^k, a subnormal double within 2^-1075,
// times (p / L) Phi(a) <= 1 there, and its own rounding: 2^-1068 covers
// both.
template <class C, class Count = uncounted>
real quantile_sf_at(double s, const C& c, real kmax, Count count = {}) noexcept {
  const double p = c.p;
  if (!valid_quantile(s, p)) {
    return 0.0L;
  }
  if (!std::isgreater(s, 0.0)) {
    return kmax;
  }
  // Below 2^-1022 the half ulp of s is a share of s that moves the root,
  // up to log 1.5 at 2^-1074 (4 10^11 values of k at p = 1 - 10^-12):
  // Newton's steps aim at the threshold, where the sf rounds to s, so that
  // the staircase's R is taken beside the answer (for eps >= 2^-7 the root
  // moves by at most 52 k, which the straight extrapolation follows).
  const bool subnormal = s < 0x1p-1022 && c.eps() < staircase_below_eps;
  const double estimate = (subnormal ? log_of_threshold(s) : std::log(s)) + c.log_L();
  // From s = 2^-960 on the second term is below half an ulp of the first and
  // the sum is tail_error; it is not formed there, as its subnormal
  // quotient would cost a microcode assist on every call.
  const double tolerance = log_tolerance(s < 0x1p-960 ? tail_error + 0x1p-1068 / s : tail_error);
  const auto holds = [s, &c](real k) { return static_cast<double>(sf_at(k, c)) <= s; };
  // The threshold is formed only where the search places its start.
  const auto place = [s, &c](real k, double slope) {
    return placed_at_rounding(k, slope, rounding_threshold_of(s), c);
  };
  // sf_at below 16 for p >= 1/2, looked up.
  const auto holds_at = [s, &c, count](int k) {
    count.tail_evaluation();
    return static_cast<double>(k < 2 ? c.beyond_one() : sf_below_sixteen(k, c)) <= s;
  };
  if (const int below_sixteen = smallest_below_sixteen(holds_at, c, kmax)) {
    return static_cast<real>(below_sixteen);
  }
  return smallest_k_with_tail_log_at_most(
      estimate, s * c.L(), [tolerance](double) { return tolerance; }, holds, place, c, kmax, count);
}
inline real quantile_sf(double s, double p, real kmax) noexcept { return quantile_sf_at(s, per_p{p}, kmax); }

// The smallest k with cdf(k) >= u, the cdf as the library rounds it.  The
// cdf is 1 - P(X > k) in long double where the upper tail is below 1/2,
// except for p >= 1/2 below k = 16 or where y = eps (k + 1) <= 1, where it
// sums its head.  Rounded, it reaches u where its long double value reaches
// the midpoint of u and the double below it: for u >= 1/2 the target of
// the upper tail is 1 - u plus half that gap, exact in double, which near
// u = 1 moves the root by up to log 1.5 in log T, and the long double
// rounding of 1 - P(X > k) moves it by half a long double ulp more.  Where
// the cdf is 1 - P(X > k) that target is known exactly and only the tail's
// error (tail_error) is left to allow for; where it sums its head, the
// long double rounding (a quarter of its epsilon; twice that allowed) and
// tail_error of the head itself.
template <class C, class Count = uncounted>
real quantile_at(double u, const C& c, real kmax, Count count = {}) noexcept {
  const double p = c.p;
  if (!valid_quantile(u, p)) {
    return 0.0L;
  }
  if (!std::isless(u, 1.0)) {
    return kmax;
  }
  const double upper = u >= 0.5 ? (1.0 - u) + 0.5 * (u - std::nextafter(u, 0.0)) : 1.0 - u;
  // 1 - P(X > k) rounds to long double and then to double: to u or above
  // where it reaches the midpoint m (a long double) and the tie at m goes
  // to u, that is for an even u from half a long double ulp below m on,
  // for an odd u from half an ulp above it.
  const real half_ulp = (bits_of(u) & 1U) == 0 ? 0.25L * std::numeric_limits<real>::epsilon()
                                               : -0.25L * std::numeric_limits<real>::epsilon();
  const real beside_rounding = static_cast<real>(upper) + half_ulp;
  // Where the cdf is 1 - P(X > k), it reaches u where the upper tail falls
  // to beside_rounding, which for u >= 1/2 is the target, as a double
  // (within 2^-53 of itself; exactly so near u = 1, where half a long
  // double ulp is the largest share of it), and for u < 1/2 within 2^-54
  // of 1 - u: the tails' error is all the root allows for.  Where the cdf
  // sums its head, its long double rounding (2^-65 against the upper tail)
  // and its error relative to itself are allowed for besides.
  const double estimate =
      (u >= 0.5 ? std::log(static_cast<double>(beside_rounding)) : std::log1p(-u)) + c.log_L();
  const double eps = c.eps();
  const double rounding = 0.5 * static_cast<double>(std::numeric_limits<real>::epsilon()) / upper;
  const auto tolerance_at = [=](double a) {
    const bool head = p >= 0.5 && (a < 17.5 || eps * a <= 1.0625);
    return log_tolerance(tail_error + (head ? rounding + tail_error * u / upper : 0.0));
  };
  const auto holds = [u, &c](real k) { return static_cast<double>(cdf_at(k, c)) >= u; };
  const auto place = [beside_rounding, &c](real k, double slope) {
    return along_slope(k, log_ratio(sf_at(k, c), beside_rounding), slope);
  };
  // cdf_at below 16 for p >= 1/2, looked up.
  const auto holds_at = [u, &c, count](int k) {
    count.tail_evaluation();
    return static_cast<double>(cdf_below_sixteen(k, c)) >= u;
  };
  if (const int below_sixteen = smallest_below_sixteen(holds_at, c, kmax)) {
    return static_cast<real>(below_sixteen);
  }
  const double target = (u >= 0.5 ? static_cast<double>(beside_rounding) : 1.0 - u) * c.L();
  return smallest_k_with_tail_log_at_most(estimate, target, tolerance_at, holds, place, c, kmax, count);
}
inline real quantile(double u, double p, real kmax) noexcept { return quantile_at(u, per_p{p}, kmax); }

// The quantiles of a log level: the smallest k with logcdf(k) >= log_u and
// the smallest k >= 1 with logsf(k) <= log_s, the logarithms as the library
// rounds them.  They run the search above with the logarithms deciding, so
// that a level far below the doubles (log_s = -2000) or within 10^-300 of
// 0 (log_u = -10^-300) keeps its own precision, which its exponential
// would lose.  Their edges are those of the levels e^log_u and e^log_s:
// log_u = -infinity gives 1 and 0 the largest value, log_s = 0 gives 1 and
// -infinity the largest value; NaN or a level above 0 is 0.
inline bool valid_log_quantile(double log_level, double p) noexcept {
  return valid_p(p) && std::islessequal(log_level, 0.0);
}

// For the evaluator's answers below 16 (p >= 1/2): whether the logarithm of
// a tail, as logsf or logcdf rounds it, reaches a log level is told, for
// most k, from the looked-up upper tail at k against the level's own
// upper tail (e^log_s, or 1 - u): 1 where the tail is above the level by
// more than 2^-40 of it, -1 where below, 0 where the logarithm must
// decide.  Both logarithms come from the tails below 16, or from the head
// of which they are the complement, within 2^-50 of the upper tail, which
// is above 10^-6 there; the level's tail is within 2^-52 of itself where
// it is near one of them (a subnormal e^log_s is far below all).
inline int side_of_level(real tail, double level) noexcept {
  const auto x = static_cast<real>(level);
  if (tail > x * (1.0L + 0x1p-40L)) {
    return 1;
  }
  return tail < x * (1.0L - 0x1p-40L) ? -1 : 0;
}
template <class C>
real upper_tail_below_sixteen(int k, const C& c) noexcept {
  return k < 2 ? c.beyond_one() : sf_below_sixteen(k, c);
}

// The smallest k >= 1 with logsf(k) <= log_s.  log T at the root is log_s
// + log L; logsf is within 4 ulps of itself (2^-50 of |log_s| near the
// root, an absolute error in log T), and tail_error of |log_s| leaves a
// factor of 16 for it and the rounding of logsf to double (Newton's own
// allowance for its rounding, 2^-44 of |log T|, mostly covers both).
template <class C, class Count = uncounted>
real quantile_logsf_at(double log_s, const C& c, real kmax, Count count = {}) noexcept {
  const double p = c.p;
  if (!valid_log_quantile(log_s, p)) {
    return 0.0L;
  }
  if (!std::isless(log_s, 0.0)) {
    return 1.0L;  // logsf(1) < 0 = log 1
  }
  if (!std::isgreater(log_s, -std::numeric_limits<double>::infinity())) {
    return kmax;
  }
  const double estimate = log_s + c.log_L();
  const double tolerance = tail_error * std::fabs(log_s);
  const auto holds = [log_s, &c](real k) { return static_cast<double>(logsf_at(k, c)) <= log_s; };
  // logsf rounds to log_s or below where its long double value is below
  // the midpoint of log_s and the double above it: beyond k = 2^53 (and
  // near it, with p within 10^-13 of 1) the double logsf stays on one
  // value over hundreds of k (at 744, its ulp 2^-43 against eps = 2^-52 a
  // step), and the answer is where the long double logsf crosses it.
  const auto place = [log_s, &c](real k, double slope) {
    const real midpoint =
        static_cast<real>(log_s) + 0.5L * static_cast<real>(std::nextafter(log_s, 0.0) - log_s);
    return along_slope(k, logsf_at(k, c) - midpoint, slope);
  };
  // Below 16 for p >= 1/2, the looked-up tails against e^log_s, and logsf
  // where they are close.
  double level = 0.0;
  if constexpr (C::tails_below_sixteen_at_hand) {
    if (p >= 0.5) {
      level = std::exp(log_s);
    }
  }
  const auto holds_at = [log_s, level, &c, count](int k) {
    count.tail_evaluation();
    const int side = side_of_level(upper_tail_below_sixteen(k, c), level);
    return side != 0 ? side < 0 : static_cast<double>(logsf_at(static_cast<real>(k), c)) <= log_s;
  };
  if (const int below_sixteen = smallest_below_sixteen(holds_at, c, kmax)) {
    return static_cast<real>(below_sixteen);
  }
  // The start from E1's series asks for T itself only above estimate = -1.
  const double target = estimate > -1.0 ? std::exp(estimate) : 0.0;
  return smallest_k_with_tail_log_at_most(
      estimate, target, [tolerance](double) { return tolerance; }, holds, place, c, kmax, count);
}
inline real quantile_logsf(double log_s, double p, real kmax) noexcept {
  return quantile_logsf_at(log_s, per_p{p}, kmax);
}

// The smallest k with logcdf(k) >= log_u.  The upper tail's target is
// t = 1 - u = -expm1(log_u), within an ulp of itself, however near 0
// log_u lies.  Where P(X > k) < 1/2, logcdf is log1p(-P(X > k)), within
// 4 ulps, which is 1.45 times that share of the sf at most; elsewhere it
// is log P(X <= k), P(X <= k) <= 1/2, within 4 ulps, 2^-50 |log u| of u
// and at most u |log u| / t <= log 2 times that of t.  Both are within
// tail_error of the upper tail, as for quantile_sf; and where t is below
// 2^-960 logcdf is -P(X > k) rounded near the subnormals, as the sf is,
// and 2^-1068 / t covers it.
template <class C, class Count = uncounted>
real quantile_logcdf_at(double log_u, const C& c, real kmax, Count count = {}) noexcept {
  const double p = c.p;
  if (!valid_log_quantile(log_u, p)) {
    return 0.0L;
  }
  if (!std::isless(log_u, 0.0)) {
    return kmax;  // no k has P(X <= k) = 1
  }
  if (!std::isgreater(log_u, -std::numeric_limits<double>::infinity())) {
    return 1.0L;
  }
  const double upper = -std::expm1(log_u);
  // Below 2^-1022 logcdf is -P(X > k) rounded as the sf is (log1p_carried
  // of a subnormal is its double, the remainder rounding to 0), and upper
  // is -log_u: the root is where the sf rounds to upper, as for quantile_sf.
  const bool subnormal = upper < 0x1p-1022;
  const double estimate =
      (subnormal && c.eps() < staircase_below_eps ? log_of_threshold(upper) : std::log(upper)) + c.log_L();
  const double tolerance = log_tolerance(upper < 0x1p-960 ? tail_error + 0x1p-1068 / upper : tail_error);
  const auto holds = [log_u, &c](real k) { return static_cast<double>(logcdf_at(k, c)) >= log_u; };
  const auto place = [subnormal, upper, &c](real k, double slope) {
    return placed_at_rounding(
        k, slope,
        subnormal ? rounding_threshold_of(upper) : rounding_threshold{static_cast<real>(upper), false}, c);
  };
  const auto holds_at = [log_u, upper, &c, count](int k) {
    count.tail_evaluation();
    const int side = side_of_level(upper_tail_below_sixteen(k, c), upper);
    return side != 0 ? side < 0 : static_cast<double>(logcdf_at(static_cast<real>(k), c)) >= log_u;
  };
  if (const int below_sixteen = smallest_below_sixteen(holds_at, c, kmax)) {
    return static_cast<real>(below_sixteen);
  }
  return smallest_k_with_tail_log_at_most(
      estimate, upper * c.L(), [tolerance](double) { return tolerance; }, holds, place, c, kmax, count);
}
inline real quantile_logcdf(double log_u, double p, real kmax) noexcept {
  return quantile_logcdf_at(log_u, per_p{p}, kmax);
}

}  // namespace qor::detail::logarithmic

#endif  // QOR_DETAIL_LOGARITHMIC_QUANTILES_HPP
