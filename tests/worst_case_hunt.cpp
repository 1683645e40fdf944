// The worst errors of the distribution's functions, hunted: from every
// route boundary of the implementation (in p, in k, in y = eps (k + 1), in
// the level of the upper tail where logsf changes its way, in the fit's
// mean; for the accurate probability the steps of its table of L, the
// binades of 1 - p, k - 1 = 2^53 where its pow changes, and the k where P(k)
// turns subnormal), a hill-climb on the error against the quad-precision
// references of support/, plus random starts across the range.
// It prints the worst error of each function, with its argument in hex, to
// be checked against the bounds and kept as regression rows in the tests.
//
//   qor_worst_case_hunt [steps per climb, default 100] [seed, default 1] [threads, default 8] [function]
//
// With a function's name, only that function is hunted.
//
//   qor_worst_case_hunt screen [p per route, default 10^8] [threads, default 8] [seed, default 1]
//                              [threshold in ulps, default 1.5] [k per p, default 200000]
//                              [route 1-4, default all]
//
// The screen, for the routes whose error is a few roundings of double
// functions of p and of p^k, which a climb meets only by chance (an error
// of 4 needs three roundings near their half ulp, of the same sign, at a
// result whose mantissa is near 2): first the doubles L = -log(1 - p),
// eps = -log p that a route takes are screened over many p for their
// rounding errors, exact in quad; then, for the p of the largest, every k
// of the route is scanned with the rounding of the double p^k (exact in
// quad) added, and the error predicted in ulps of the result; the
// reference is called only where the prediction passes the threshold.
// Every k of the route, or as many as asked for, evenly spread.  A route
// that takes no double function of p in double (its roundings carried)
// draws p for the k it scans, count / (k per p) of them.  The routes: 1
// the tails below p = 1/2 (L and p^k in double), 2 the tails beyond
// y = 32 for p >= 1/2 (p^k), 3 logsf for 1/4 < y < 2^16 (eps), 4 the
// accurate probability (p^(k - 1)).
//
//   qor_worst_case_hunt at FUNCTION K P
//
// The error of one function at one point (P a hex float or decimal; the
// mean for the fit; K ignored for the functions of p), to check a point
// that the hunt or another reported.
//
// Not a test: the references near p = 1 are quadratures of about a
// thousand quad-precision exponentials, and a full run takes minutes.
#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "qor/logarithmic_distribution.hpp"
#include "qor_randist.h"
#include "support/logarithmic_pdf_reference.hpp"
#include "support/logarithmic_reference.hpp"

namespace {

using qor::testing::quad;
using dist = qor::logarithmic_distribution<std::uint64_t>;

// The tests' measure: ulps of the exact value, or 1e-300 absolutely below it.
double error_of(double x, quad exact) {
  if (fabsq(exact) < static_cast<quad>(1e-300)) {
    return fabsq(static_cast<quad>(x) - exact) <= static_cast<quad>(1e-300)
               ? 0.0
               : std::numeric_limits<double>::infinity();
  }
  return qor::testing::ulps_from(x, exact);
}

struct point {
  std::uint64_t k;
  double p;  // the mean, for the fit
};

struct function {
  const char* name;
  double bound;
  bool of_k;  // a function of k and p, else of p (or of the mean)
  double (*error)(point);
  double worst = -1.0;
  point at{};
};

// The accurate probability in ulps of its exact value rounded to double,
// 2^-1074 for a subnormal one: its bound holds there too.
double pdf_error(point x) {
  return qor::testing::ulps_from(pdf(dist(x.p), x.k), qor::testing::ref_pdf(x.k, x.p));
}
double logpdf_error(point x) { return error_of(logpdf(dist(x.p), x.k), qor::testing::ref_logpdf(x.k, x.p)); }
double cdf_error(point x) { return error_of(cdf(dist(x.p), x.k), qor::testing::ref_cdf(x.k, x.p)); }
double sf_error(point x) { return error_of(sf(dist(x.p), x.k), qor::testing::ref_sf(x.k, x.p)); }
double logsf_error(point x) { return error_of(logsf(dist(x.p), x.k), qor::testing::ref_logsf(x.k, x.p)); }
double logcdf_error(point x) { return error_of(logcdf(dist(x.p), x.k), qor::testing::ref_logcdf(x.k, x.p)); }
double mean_error(point x) {
  return error_of(qor_ran_logarithmic_mean(x.p), qor::testing::ref_moments_of(x.p).mean);
}
double variance_error(point x) {
  return error_of(qor_ran_logarithmic_variance(x.p), qor::testing::ref_moments_of(x.p).variance);
}
double skewness_error(point x) {
  return error_of(qor_ran_logarithmic_skewness(x.p), qor::testing::ref_moments_of(x.p).skewness);
}
double kurtosis_error(point x) {
  return error_of(qor_ran_logarithmic_kurtosis_excess(x.p),
                  qor::testing::ref_moments_of(x.p).kurtosis_excess);
}
double entropy_error(point x) {
  return error_of(qor_ran_logarithmic_entropy(x.p), qor::testing::ref_entropy(x.p));
}
double fit_error(point x) { return error_of(qor_ran_logarithmic_fit(x.p), qor::testing::ref_fit(x.p)); }

constexpr std::uint64_t k_max = std::uint64_t{1} << 60;

// A neighbour of x: p moved by a random share 2^-u of the smaller of p and
// 1 - p (u up to 60, so from coarse moves down to single ulps), or by a few
// ulps; k moved by a random share of itself or by a few units.
point neighbour(point x, bool of_k, bool is_mean, std::mt19937_64& g) {
  std::uniform_int_distribution<int> coin(0, 3);
  std::uniform_int_distribution<int> share(1, 60);
  std::uniform_int_distribution<int> few(-4, 4);
  const int what = coin(g);
  if (of_k && what >= 2) {
    auto k = static_cast<double>(x.k);
    if (what == 2) {
      const double s = std::ldexp(k, -share(g));
      k += (coin(g) % 2 == 0 ? s : -s);
    } else {
      k += few(g);
    }
    k = std::round(k);
    x.k = k < 1.0 ? 1 : (k > static_cast<double>(k_max) ? k_max : static_cast<std::uint64_t>(k));
    return x;
  }
  double p = x.p;
  if (what % 2 == 0) {
    const double room = is_mean ? p - 1.0 : std::min(p, 1.0 - p);
    const double s = std::ldexp(room, -share(g));
    p += (coin(g) % 2 == 0 ? s : -s);
  } else {
    const int n = few(g);
    for (int i = 0; i < std::abs(n); ++i) {
      p = std::nextafter(p, n > 0 ? 2.0 : 0.0);
    }
  }
  if (is_mean) {
    x.p = p > 1.0 && p < 1e15 ? p : x.p;
  } else {
    x.p = p > 0.0 && p < 1.0 ? p : x.p;
  }
  return x;
}

struct climbed {
  double error;
  point at;
};
climbed climb(const function& f, point start, int steps, std::mt19937_64& g) {
  const bool is_mean = f.error == fit_error;
  point x = start;
  double e = f.error(x);
  for (int i = 0; i < steps; ++i) {
    const point y = neighbour(x, f.of_k, is_mean, g);
    const double ey = f.error(y);
    if (ey >= e) {
      x = y;
      e = ey;
    }
  }
  return {e, x};
}

// A climb to run: which function, from where.
struct start {
  std::size_t function;
  point from;
};

// p and its neighbours a few ulps either side.
void around(std::vector<double>& ps, double p) {
  double below = p;
  double above = p;
  ps.push_back(p);
  for (int i = 0; i < 1; ++i) {
    below = std::nextafter(below, 0.0);
    above = std::nextafter(above, 1.0);
    if (below > 0.0) {
      ps.push_back(below);
    }
    if (above < 1.0) {
      ps.push_back(above);
    }
  }
}

// The k near which P(k) = e^log_target for this p (P falls like p^k / k).
std::uint64_t k_where_pdf_is(double p, double log_target) {
  const double L = -std::log1p(-p);
  double k = 1.0;
  for (int i = 0; i < 60; ++i) {
    k = std::fmax(1.0, (log_target + std::log(k * L)) / std::log(p));
  }
  return k < static_cast<double>(k_max) ? static_cast<std::uint64_t>(k) : k_max;
}

// The smallest k with P(X > k) <= level, by bisection on the library's sf:
// a place to start from, which the climb then leaves as it likes.
std::uint64_t k_at_level(double p, double level) {
  const dist d(p);
  std::uint64_t below = 0;
  std::uint64_t above = k_max;
  if (sf(d, 1) <= level || sf(d, k_max) > level) {
    return 0;
  }
  while (above - below > 1) {
    const std::uint64_t middle = below + (above - below) / 2;
    (sf(d, middle) <= level ? above : below) = middle;
  }
  return above;
}

}  // namespace

namespace {

// The screen.  Relative rounding errors in units of 2^-53, exact in quad.
double units_of(double value, quad exact) {
  return static_cast<double>((static_cast<quad>(value) - exact) / exact * static_cast<quad>(0x1p53));
}
double rounding_of_L(double p) { return units_of(-std::log1p(-p), -log1pq(-static_cast<quad>(p))); }
double rounding_of_eps(double p) {
  const double eps = p >= 0.5 ? -std::log1p(p - 1.0) : -std::log(p);
  return units_of(eps, -logq(static_cast<quad>(p)));
}
double rounding_of_power(double p, std::uint64_t k) {
  return units_of(std::pow(p, static_cast<double>(k)), powq(static_cast<quad>(p), static_cast<quad>(k)));
}
// An error of u units of 2^-53 in ulps of x: the ulp of x is 2^-52 of its
// binade's start, so u units are u m / 2 ulps, m in [1, 2) the mantissa.
double ulps_of_units(double u, double x) {
  int e = 0;
  const double m = 2.0 * std::frexp(std::fabs(x), &e);
  return std::fabs(u) * m / 2.0;
}

// A route of the screen: the range of p it is screened over (log-uniform
// from lo to hi), the score of a p (its functions' roundings that the route
// takes in double), its k for a p, and the predicted error at (k, p) in
// ulps of the function's result, given the p's score.
struct route {
  const char* name;
  double lo, hi;
  double (*score)(double p);
  std::uint64_t (*first_k)(double p);
  std::uint64_t (*last_k)(double p);
  double (*predict)(std::uint64_t k, double p, double score);
  std::vector<std::size_t> functions;  // indices into the hunt's functions
};

// p < 1/2, k >= 2: P(X > k) = p^k (p / L) Phi(a), p^k and L in double,
// Phi summed directly in long double; logcdf takes it below a tail of 1/2
// as -s (1 + s / 2 + ...) or log1p.  Predicted: the two roundings, and the
// result's own half ulp, in ulps of the sf and of logcdf, whichever is
// more: the same relative error is up to twice as many ulps of the one
// whose mantissa is the larger (logcdf 3.15 ulps at k = 9,
// p = 0x1.96be49f8ed1a1p-2, where the sf's ulps predicted 1.6), and
// logcdf = log1p(-s) takes the sf's relative error times
// s / ((1 - s) |log(1 - s)|), up to 1.45 at s = 1/2.
double score_below_half(double p) { return rounding_of_L(p); }
std::uint64_t two(double) { return 2; }
std::uint64_t where_the_tail_underflows(double p) {
  const double k = 700.0 / -std::log(p);
  return k < 4294967295.0 ? static_cast<std::uint64_t>(k) : 4294967295U;
}
double predict_power_and(std::uint64_t k, double p, double score) {
  const double power = rounding_of_power(p, k);
  const double s = qor_ran_logarithmic_sf(static_cast<unsigned>(k), p);
  const double logcdf = qor_ran_logarithmic_logcdf(static_cast<unsigned>(k), p);
  const double through_log = logcdf < 0.0 ? s / ((1.0 - s) * -logcdf) : 1.0;
  return std::max(ulps_of_units(power + score, s), ulps_of_units((power + score) * through_log, logcdf)) +
         0.5;
}

// p >= 1/2 beyond y = eps (k + 1) = 32: p^k in double (below, its rounding
// is carried), eps and L carried.  No function of p is left in double, so
// the p are drawn, not screened (score 0); predicted: p^k's rounding with
// Phi's own, up to a quarter unit (its polynomial's terms in double), of
// the same sign.
double no_score(double) { return 0.0; }
double predict_power_and_phi(std::uint64_t k, double p, double) {
  const double power = rounding_of_power(p, k);
  return ulps_of_units(std::fabs(power) + 0.25, qor_ran_logarithmic_sf(static_cast<unsigned>(k), p)) + 0.5;
}
std::uint64_t where_y_is_32(double p) {
  const double k = std::ceil(32.0 / -std::log(p));
  return k > 16.0 ? static_cast<std::uint64_t>(k) : 16;
}

// The accurate probability, p^(k - 1) (p / (k L)) with L to a few 2^-64
// and the product in long double: p^(k - 1) from the double pow is the
// one rounding that passes, besides the result's own.
std::uint64_t one(double) { return 1; }
std::uint64_t where_the_pdf_underflows(double p) {
  const double k = 744.0 / -std::log(p);
  return k < 4294967295.0 ? static_cast<std::uint64_t>(k) : 4294967295U;
}
double predict_pdf(std::uint64_t k, double p, double) {
  const double power = k > 1 ? rounding_of_power(p, k - 1) : 0.0;
  return ulps_of_units(power, qor_ran_logarithmic_pdf_accurate(static_cast<unsigned>(k), p)) + 0.5;
}

// p >= 1/2, 1/4 < y < 2^16: log P(X > k) = -y + log(Phi / L), y = eps a with
// eps in double, whose rounding moves the result by eps's units times
// y / |log P(X > k)|.
double score_eps(double p) { return rounding_of_eps(p); }
std::uint64_t where_y_is_a_quarter(double p) {
  const double k = std::ceil(0.25 / -std::log(p));
  return k > 16.0 ? static_cast<std::uint64_t>(k) : 16;
}
std::uint64_t where_y_is_2_16(double p) {
  const double k = std::floor(65536.0 / -std::log(p)) - 2.0;
  return k < 4294967295.0 ? static_cast<std::uint64_t>(k) : 4294967295U;
}
double predict_logsf(std::uint64_t k, double p, double score) {
  const double y = -std::log(p) * static_cast<double>(k + 1);
  const double logsf = qor_ran_logarithmic_logsf(static_cast<unsigned>(k), p);
  return ulps_of_units(score * y / logsf, logsf) + 0.5;
}

struct screened {
  double score;
  double p;
};

int screen(std::vector<function>& functions, std::uint64_t count, int threads, std::uint64_t seed,
           double threshold, std::uint64_t ks_per_p, int only_route) {
  const auto index = [&](const char* name) {
    for (std::size_t i = 0; i < functions.size(); ++i) {
      if (std::string(functions[i].name) == name) {
        return i;
      }
    }
    return functions.size();
  };
  // The routes, numbered from 1 in this order for the last argument.
  const std::vector<route> routes = {
      {"below p = 1/2: p^k and L in double",
       0x1p-30,
       0.5,
       score_below_half,
       two,
       where_the_tail_underflows,
       predict_power_and,
       {index("sf"), index("logcdf")}},
      {"p >= 1/2 beyond y = 32: p^k in double",
       0.5,
       1.0 - 0x1p-30,
       no_score,
       where_y_is_32,
       where_the_tail_underflows,
       predict_power_and_phi,
       {index("sf"), index("logcdf"), index("cdf")}},
      {"p >= 1/2, 1/4 < y < 2^16: logsf with eps in double",
       0.5,
       1.0 - 0x1p-30,
       score_eps,
       where_y_is_a_quarter,
       where_y_is_2_16,
       predict_logsf,
       {index("logsf")}},
      {"the accurate probability: p^(k - 1) in double",
       0x1p-30,
       1.0 - 0x1p-30,
       no_score,
       one,
       where_the_pdf_underflows,
       predict_pdf,
       {index("pdf_accurate")}},
  };
  constexpr std::size_t kept = 24;  // p kept per route for the scan in k
  constexpr std::uint64_t chunk = 1U << 20;
  int over = 0;
  for (std::size_t ri = 0; ri < routes.size(); ++ri) {
    const route& r = routes[ri];
    if (only_route > 0 && static_cast<std::size_t>(only_route) != ri + 1) {
      continue;
    }
    // Stage 1: the p, in chunks of their own generator each, so that the
    // result does not depend on the number of threads.
    std::vector<screened> best;
    std::mutex merge;
    std::atomic<std::uint64_t> next{0};
    std::vector<std::thread> pool;
    const double log_lo = std::log(r.lo);
    const double log_hi = std::log(r.hi);
    const bool near_one = r.lo >= 0.5;
    // Nothing to screen: as many p drawn as the k scanned for each leave
    // the count of predictions, and all kept.
    const bool screened_p = r.score != no_score;
    const std::uint64_t draws = screened_p ? count : std::max<std::uint64_t>(kept, count / ks_per_p);
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&] {
        std::vector<screened> own;
        for (std::uint64_t c = next++; c * chunk < draws; c = next++) {
          std::mt19937_64 g(seed * 7919U + c);
          std::uniform_real_distribution<double> unit(0.0, 1.0);
          for (std::uint64_t i = 0; i < chunk && c * chunk + i < draws; ++i) {
            // Near 1 log-uniform in 1 - p, else in p.
            const double u = unit(g);
            const double p =
                near_one
                    ? 1.0 - std::exp(std::log(1.0 - r.hi) + u * (std::log(1.0 - r.lo) - std::log(1.0 - r.hi)))
                    : std::exp(log_lo + u * (log_hi - log_lo));
            if (!(p >= r.lo && p < r.hi)) {
              continue;
            }
            const double sc = r.score(p);
            if (!screened_p) {
              own.push_back({sc, p});
            } else if (own.size() < kept || std::fabs(sc) > std::fabs(own.front().score)) {
              own.push_back({sc, p});
              std::push_heap(own.begin(), own.end(), [](const screened& a, const screened& b) {
                return std::fabs(a.score) > std::fabs(b.score);
              });
              if (own.size() > kept) {
                std::pop_heap(own.begin(), own.end(), [](const screened& a, const screened& b) {
                  return std::fabs(a.score) > std::fabs(b.score);
                });
                own.pop_back();
              }
            }
          }
        }
        const std::lock_guard<std::mutex> lock(merge);
        best.insert(best.end(), own.begin(), own.end());
      });
    }
    for (auto& t : pool) {
      t.join();
    }
    std::sort(best.begin(), best.end(),
              [](const screened& a, const screened& b) { return std::fabs(a.score) > std::fabs(b.score); });
    if (screened_p && best.size() > kept) {
      best.resize(kept);
    }
    // Stage 2: each kept p, its k scanned (every k, or ks_per_p of them
    // evenly spread), the reference only where the prediction passes.
    std::atomic<std::size_t> next_p{0};
    std::atomic<std::uint64_t> predicted{0};
    std::atomic<std::uint64_t> called{0};
    std::vector<function> found = functions;
    pool.clear();
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&] {
        for (std::size_t i = next_p++; i < best.size(); i = next_p++) {
          const double p = best[i].p;
          const std::uint64_t first = r.first_k(p);
          const std::uint64_t last = std::min<std::uint64_t>(r.last_k(p), 4294967295U);
          if (last < first) {
            continue;
          }
          const std::uint64_t span = last - first + 1;
          const std::uint64_t step = span > ks_per_p ? span / ks_per_p : 1;
          for (std::uint64_t k = first; k <= last; k += step) {
            ++predicted;
            if (r.predict(k, p, best[i].score) < threshold) {
              continue;
            }
            ++called;
            for (const std::size_t f : r.functions) {
              const double e = functions[f].error({k, p});
              const std::lock_guard<std::mutex> lock(merge);
              if (e > found[f].worst) {
                found[f].worst = e;
                found[f].at = {k, p};
              }
            }
          }
        }
      });
    }
    for (auto& t : pool) {
      t.join();
    }
    std::printf("%s: %" PRIu64
                " p screened, the largest |rounding| %.3f units of 2^-53 at p = %a; "
                "%" PRIu64 " (k, p) predicted, %" PRIu64 " referred\n",
                r.name, draws, best.empty() ? 0.0 : std::fabs(best.front().score),
                best.empty() ? 0.0 : best.front().p, predicted.load(), called.load());
    for (const std::size_t f : r.functions) {
      if (found[f].worst >= 0.0) {
        std::printf("  %-16s %6.2f ulps (bound %g) at k = %" PRIu64 ", p = %a\n", found[f].name,
                    found[f].worst, found[f].bound, found[f].at.k, found[f].at.p);
        over += found[f].worst > found[f].bound ? 1 : 0;
      }
    }
    std::fflush(stdout);
  }
  return over == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "screen") {
    std::vector<function> functions = {
        {"pdf_accurate", 2.0, true, pdf_error},
        {"cdf", 8.0, true, cdf_error},
        {"sf", 8.0, true, sf_error},
        {"logsf", 4.0, true, logsf_error},
        {"logcdf", 4.0, true, logcdf_error},
    };
    const auto count = argc > 2 ? static_cast<std::uint64_t>(std::strtod(argv[2], nullptr)) : 100000000U;
    const int threads = argc > 3 ? std::atoi(argv[3]) : 8;
    const std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;
    const double threshold = argc > 5 ? std::strtod(argv[5], nullptr) : 1.5;
    const auto ks = argc > 6 ? static_cast<std::uint64_t>(std::strtod(argv[6], nullptr)) : 200000U;
    const int only_route = argc > 7 ? std::atoi(argv[7]) : 0;
    return screen(functions, count, threads, seed, threshold, ks, only_route);
  }
  const int steps = argc > 1 ? std::atoi(argv[1]) : 100;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  const int threads = argc > 3 ? std::atoi(argv[3]) : 8;
  std::mt19937_64 g(seed);
  std::vector<start> starts;

  std::vector<function> functions = {
      {"pdf_accurate", 2.0, true, pdf_error},
      {"logpdf", 4.0, true, logpdf_error},
      {"cdf", 8.0, true, cdf_error},
      {"sf", 8.0, true, sf_error},
      {"logsf", 4.0, true, logsf_error},
      {"logcdf", 4.0, true, logcdf_error},
      {"mean", 4.0, false, mean_error},
      {"variance", 4.0, false, variance_error},
      {"skewness", 8.0, false, skewness_error},
      {"kurtosis_excess", 8.0, false, kurtosis_error},
      {"entropy", 8.0, false, entropy_error},
      {"fit", 4.0, false, fit_error},
  };

  if (argc == 5 && std::string(argv[1]) == "at") {
    const point x{std::strtoull(argv[3], nullptr, 10), std::strtod(argv[4], nullptr)};
    for (const auto& f : functions) {
      if (f.name == std::string(argv[2])) {
        std::printf("%s %.3f ulps (bound %g) at k = %" PRIu64 ", p = %a\n", f.name, f.error(x), f.bound, x.k,
                    x.p);
        return 0;
      }
    }
    std::fprintf(stderr, "no function %s\n", argv[2]);
    return 2;
  }

  // The boundaries in p: the long double tail below 2^-1000, the series of
  // L - p below 1/16, the direct sums below 1/2, the entropy's series of
  // E_s up to y = 16 eps = 6, the binades of eps that choose the degrees at
  // 16, and p near 1 and near 0 where the cancellations grow; the binades
  // of p from 2^-12 to 1/16, where the series of log(L / p) changes its
  // length.
  std::vector<double> ps;
  for (const double p : {0x1p-1074,
                         0x1p-1000,
                         1e-300,
                         0x1p-60,
                         0x1p-58,
                         0x1p-29,
                         0x1p-12,
                         0x1p-8,
                         0x1p-7,
                         0x1p-6,
                         0x1p-5,
                         0x1p-25,
                         1e-10,
                         1e-5,
                         0.01,
                         0.0625,
                         0.1,
                         0.3,
                         0.5,
                         std::exp(-0.375),
                         std::exp(-0.25),
                         std::exp(-0.125),
                         0.7,
                         0.75,
                         0.85,
                         0.9,
                         0.99,
                         0.999,
                         0.999999,
                         1.0 - 1e-9,
                         1.0 - 1e-12,
                         1.0 - 0x1p-46,
                         1.0 - 0x1p-52,
                         1.0 - 0x1p-53}) {
    around(ps, p);
  }
  // Random starts: log-uniform p near 0 and near 1.
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 20; ++i) {
    ps.push_back(std::exp2(-1074.0 * unit(g) * unit(g)));
    ps.push_back(1.0 - std::exp2(-1.0 - 52.0 * unit(g)));
  }

  // Functions of p.
  for (std::size_t i = 0; i < functions.size(); ++i) {
    if (functions[i].of_k || functions[i].error == fit_error) {
      continue;
    }
    for (const double p : ps) {
      starts.push_back({i, {0, p}});
    }
  }

  // The fit: its series below t = 1/16 (mean 1.0322), its start's switch at
  // mean 1.5, means near 1 and the largest, and the means of the ps.
  {
    std::vector<double> means = {1.0 + 0x1p-52, 1.0 + 1e-9, 1.001, 1.015, 1.03, 1.0322, 1.035,
                                 1.5,           2.0,        10.0,  1e6,   1e14, 4.8e14, 9.99e14};
    for (const double p : ps) {
      const double m = qor_ran_logarithmic_mean(p);
      if (m > 1.0 && m < 1e15) {
        means.push_back(m);
      }
    }
    for (const double m : means) {
      starts.push_back({functions.size() - 1, {0, m}});
    }
  }

  // Functions of k and p: for each p the boundaries in k (2, 16, 2^32, 2^53)
  // and the k where y = eps (k + 1) crosses 1/64 (logsf from Phi near 0), 1
  // (the cdf's head) and 2 (E1's
  // series), where P(X > k) crosses the levels at which logsf changes its
  // way (3/8, 1/e, e^-1/2, 0.6) and logcdf its (1/2), and random k.
  for (const double p : ps) {
    const double eps = -std::log(p);
    std::vector<std::uint64_t> ks = {1, 2, 3, 15, 16, 17, 1000, 4294967295U, std::uint64_t{1} << 53};
    for (const double y : {0x1p-6, 1.0, 2.0, 4.0, 6.0}) {
      const double k = y / eps - 1.0;
      if (k >= 1.0 && k < static_cast<double>(k_max)) {
        ks.push_back(static_cast<std::uint64_t>(k));
      }
    }
    for (const double level : {0.375, 1.0 / M_E, std::exp(-0.5), 0.5, 0.6, 0.05}) {
      if (const std::uint64_t k = k_at_level(p, level)) {
        ks.push_back(k);
        ks.push_back(k - 1);
      }
    }
    ks.push_back(1 + static_cast<std::uint64_t>(std::exp2(32.0 * unit(g))));
    for (const std::uint64_t k : ks) {
      for (std::size_t i = 0; i < functions.size(); ++i) {
        if (functions[i].of_k) {
          starts.push_back({i, {k, p}});
        }
      }
    }
  }

  // The accurate probability's own boundaries, on both sides: in p 2^-54,
  // where 1 - p rounds to 1, 1/128 and each step of the table's index j
  // (1 - p = (j + 1/2) / 64 and / 128), 1/2, the subnormals and each
  // 1 - 2^-n, where the binade of 1 - p changes; in k 2^53 + 1 and + 2,
  // where the pow changes, and the k where P(k) turns subnormal and where it
  // underflows.
  {
    std::vector<double> pdf_ps = {0x1p-54,   0x1p-53,   0x1.8p-54, 1.0 / 128, 0.5,
                                  0x1p-1074, 0x1p-1022, 1e-6,      0.01};
    for (int j = 32; j < 64; ++j) {
      pdf_ps.push_back(1.0 - (j + 0.5) / 64);
      pdf_ps.push_back(1.0 - (j + 0.5) / 128);
    }
    for (int m = 1; m <= 53; ++m) {
      pdf_ps.push_back(1.0 - std::ldexp(1.0, -m));
    }
    for (const double p0 : pdf_ps) {
      for (const double p : {std::nextafter(p0, 0.0), p0}) {
        std::vector<std::uint64_t> ks = {1, 2, 3, 10, 1000};
        if (p > 0.5) {
          ks.push_back((std::uint64_t{1} << 53) + 1);
          ks.push_back((std::uint64_t{1} << 53) + 2);
        }
        ks.push_back(k_where_pdf_is(p, std::log(0x1p-1022)));
        ks.push_back(k_where_pdf_is(p, std::log(0x1p-1074)));
        for (const std::uint64_t k : ks) {
          starts.push_back({0, {k, p}});  // functions[0] is the accurate probability
        }
      }
    }
  }

  // And the worst points found by earlier hunts, for every function of k.
  for (const point x : {point{421388970, 0x1.fffffffffffaep-1}, point{24371390, 0x1.fffffd804a0bep-1}}) {
    for (std::size_t i = 0; i < functions.size(); ++i) {
      if (functions[i].of_k) {
        starts.push_back({i, x});
      }
    }
  }

  if (argc > 4) {
    const std::string only = argv[4];
    starts.erase(std::remove_if(starts.begin(), starts.end(),
                                [&](const start& x) { return functions[x.function].name != only; }),
                 starts.end());
  }

  // The climbs in parallel, each with a generator of its own, so that the
  // result does not depend on the number of threads.
  std::atomic<std::size_t> next{0};
  std::mutex merge;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (std::size_t i = next++; i < starts.size(); i = next++) {
        std::mt19937_64 own(seed * 1000003U + i);
        function& f = functions[starts[i].function];
        const climbed c = climb(f, starts[i].from, steps, own);
        const std::lock_guard<std::mutex> lock(merge);
        if (c.error > f.worst) {
          f.worst = c.error;
          f.at = c.at;
        }
      }
    });
  }
  for (auto& t : pool) {
    t.join();
  }

  int over = 0;
  for (const auto& f : functions) {
    if (f.worst < 0.0) {
      continue;
    }
    if (f.of_k) {
      std::printf("%-16s %6.2f ulps (bound %g) at k = %" PRIu64 ", p = %a\n", f.name, f.worst, f.bound,
                  f.at.k, f.at.p);
    } else {
      std::printf("%-16s %6.2f ulps (bound %g) at %s = %a\n", f.name, f.worst, f.bound,
                  f.error == fit_error ? "mean" : "p", f.at.p);
    }
    over += f.worst > f.bound ? 1 : 0;
  }
  return over == 0 ? 0 : 1;
}
