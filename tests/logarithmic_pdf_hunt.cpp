// The accurate probability function's largest error, hunted: random points
// across k and p, then hill-climbing on the error from every boundary of its
// routes (in p: 2^-54 where 1 - p rounds to 1, 1/128 and each point where
// the table's index j changes, 1/2 and each 1 - 2^-n where the binade of
// 1 - p changes; in k: 1, 2, 2^53 + 1 and 2^53 + 2 where the pow changes,
// and the k where P(k) turns subnormal and where p^(k-1) underflows).
// Errors are in ulps of the exact value rounded to double (of 2^-1074 for a
// subnormal one) against quad precision.  Not a test: run by hand,
//
//   qor_pdf_hunt [evaluations per start, default 4000] [seed]
//
// and it prints the worst point of each family of starts and overall.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "qor/detail/logarithmic_pdf_accurate.hpp"
#include "support/logarithmic_pdf_reference.hpp"
#include "support/logarithmic_reference.hpp"

namespace {

struct point {
  std::uint64_t k;
  double p;
};

double error_at(const point& x) {
  const auto P = static_cast<double>(qor::detail::logarithmic::pdf(static_cast<long double>(x.k), x.p));
  return qor::testing::ulps_from(P, qor::testing::ref_pdf(x.k, x.p));
}

// The k near which P(k) = target for this p (P falls like p^k / k).
std::uint64_t k_where_pdf_is(double p, double log_target) {
  const double L = -std::log1p(-p);
  double k = 1.0;
  for (int i = 0; i < 60; ++i) {
    k = std::fmax(1.0, (log_target + std::log(k * L)) / std::log(p));
  }
  return k < 0x1p63 ? static_cast<std::uint64_t>(k) : std::uint64_t{1} << 63;
}

struct climber {
  std::mt19937_64 random;
  point best{1, 0.5};
  double worst = 0.0;

  explicit climber(std::uint64_t seed) : random(seed) {}

  point step(const point& x) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    point y = x;
    if (unit(random) < 0.6) {
      const double ulps = std::floor(std::exp2(unit(random) * 40.0));
      const double up = std::nextafter(y.p, 2.0) - y.p;
      y.p += (unit(random) < 0.5 ? -ulps : ulps) * up;
      if (!(y.p > 0.0 && y.p < 1.0)) {
        y.p = x.p;
      }
    }
    if (unit(random) < 0.6) {
      const double span = std::log2(static_cast<double>(y.k) + 1.0);
      const auto delta = static_cast<std::uint64_t>(std::exp2(unit(random) * span));
      if (unit(random) < 0.5) {
        y.k = y.k > delta ? y.k - delta : 1;
      } else {
        y.k = y.k + delta > y.k ? y.k + delta : y.k;
      }
    }
    return y;
  }

  // Climbs from x for n evaluations, keeping moves that do not lower the
  // error; returns the worst point met.
  point climb(point x, int n, double& worst_here) {
    double here = error_at(x);
    point top = x;
    worst_here = here;
    for (int i = 0; i < n; ++i) {
      const point y = step(x);
      const double e = error_at(y);
      if (e >= here) {
        x = y;
        here = e;
        if (e > worst_here) {
          worst_here = e;
          top = y;
        }
      }
    }
    return top;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 4000;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  climber c(seed);

  std::vector<std::pair<std::string, std::vector<double>>> families;
  std::vector<double> p_boundaries = {0x1p-54,   0x1p-53,   0x1.8p-54, 1.0 / 128, 0.5,
                                      0x1p-1074, 0x1p-1022, 1e-6,      0.01};
  for (int j = 32; j < 64; ++j) {
    p_boundaries.push_back(1.0 - (j + 0.5) / 64);   // j changes, 1 - p in [1/2, 1)
    p_boundaries.push_back(1.0 - (j + 0.5) / 128);  // and in [1/4, 1/2)
  }
  families.emplace_back("p: 2^-54, 1/128, the steps of j, 1/2, subnormal", p_boundaries);
  std::vector<double> binades;
  for (int m = 1; m <= 53; ++m) {
    binades.push_back(1.0 - std::ldexp(1.0, -m));
  }
  families.emplace_back("p: 1 - 2^-n, the binades of 1 - p", binades);

  point overall{1, 0.5};
  double overall_error = 0.0;
  const auto report = [&](const char* name, const point& x, double e) {
    std::printf("%-52s %.4f ulps at k = %" PRIu64 ", p = %a\n", name, e, x.k, x.p);
    if (e > overall_error) {
      overall_error = e;
      overall = x;
    }
  };

  // Random points: p log-uniform near 0 (down to subnormals) and near 1, and
  // uniform; k log-uniform to 2^32 and to 2^63.
  {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    point top{1, 0.5};
    double worst = 0.0;
    for (int i = 0; i < 50 * n; ++i) {
      const double u = unit(c.random);
      const double p = i % 3 == 0 ? std::exp2(-1074.0 * u) : i % 3 == 1 ? 1.0 - std::exp2(-53.0 * u) : u;
      if (!(p > 0.0 && p < 1.0)) {
        continue;
      }
      const point x{static_cast<std::uint64_t>(std::exp2(unit(c.random) * (i % 4 == 0 ? 63.0 : 32.0))), p};
      const double e = error_at(x);
      if (e > worst) {
        worst = e;
        top = x;
      }
    }
    report("random points", top, worst);
  }

  for (const auto& family : families) {
    point top{1, 0.5};
    double worst = 0.0;
    for (const double p0 : family.second) {
      for (const double side : {-1.0, 1.0}) {
        const double p = side < 0 ? std::nextafter(p0, 0.0) : p0;
        std::vector<std::uint64_t> ks = {1, 2, 3, 10, 1000};
        if (p > 0.5) {
          ks.push_back((std::uint64_t{1} << 53) + 1);
          ks.push_back((std::uint64_t{1} << 53) + 2);
        }
        ks.push_back(k_where_pdf_is(p, std::log(0x1p-1022)));
        ks.push_back(k_where_pdf_is(p, std::log(0x1p-1074)));
        for (const std::uint64_t k : ks) {
          double e = 0.0;
          const point x = c.climb({k, p}, n, e);
          if (e > worst) {
            worst = e;
            top = x;
          }
        }
      }
    }
    report(family.first.c_str(), top, worst);
  }
  report("overall", overall, overall_error);
  return 0;
}
