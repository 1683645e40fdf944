// Reference values of the logarithmic distribution in quad precision
// (GCC's __float128, 113 bits), by routes independent of the library's:
// direct sums where they converge within a bounded number of terms, and
// double-exponential quadrature of integral representations elsewhere.
//
//   Phi(a) = sum_{i>=0} p^i / (a + i) = int_0^inf e^(-a s) / (1 - p e^(-s)) ds,
//   G = sum_{k>=1} p^k log(k) / k = int_0^inf (e^(-t) L + log(1 - p e^(-t))) / t dt
//
// (the second from Frullani's log k = int_0^inf (e^(-t) - e^(-k t)) / t dt).
#ifndef QOR_TESTS_LOGARITHMIC_REFERENCE_HPP
#define QOR_TESTS_LOGARITHMIC_REFERENCE_HPP

#include <quadmath.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace qor::testing {

using quad = __float128;

// Distance of x from the exact value, in ulps of the double nearest it.
inline double ulps_from(double x, quad exact) {
  const double nearest = static_cast<double>(exact);
  if (std::isinf(nearest)) {
    return x == nearest ? 0.0 : std::numeric_limits<double>::infinity();
  }
  const double ulp =
      std::nextafter(std::fabs(nearest), std::numeric_limits<double>::infinity()) - std::fabs(nearest);
  return static_cast<double>(fabsq(static_cast<quad>(x) - exact) / static_cast<quad>(ulp));
}

// int_0^inf f(s) ds as the trapezoidal rule in x = log s over [x_lo, x_hi],
// for f analytic near the positive axis and negligible outside that range.
// The rule converges like exp(-2 pi d / h) for an integrand analytic in the
// strip |Im x| < d; here d = pi/2 (e^(-a s) grows past Im x = pi/2, a pole
// at s < 0 sits at Im x = pi), so h = 1/8 gives about 1e-34.
template <class F>
quad log_trapezoid_integral(F f, quad x_lo, quad x_hi) {
  const quad h = static_cast<quad>(1) / 8;
  quad sum = 0;
  for (quad x = x_lo; x <= x_hi; x += h) {
    const quad s = expq(x);
    sum += s * f(s);
  }
  return h * sum;
}

inline quad ref_L(double p) { return -log1pq(-static_cast<quad>(p)); }

// L - p, by its series below 1/2, where the difference cancels.
inline quad ref_L_minus_p(double p) {
  const auto q = static_cast<quad>(p);
  if (p >= 0.5) {
    return ref_L(p) - q;
  }
  quad sum = 0;
  quad power = q;
  for (int j = 2; j < 400; ++j) {
    power *= q;
    const quad term = power / j;
    sum += term;
    if (term < sum * static_cast<quad>(1e-40)) {
      break;
    }
  }
  return sum;
}

// Phi(a) for a >= 1.
inline quad ref_phi(quad a, double p) {
  const auto q = static_cast<quad>(p);
  const quad eps = -logq(q);
  if (eps > static_cast<quad>(0.05)) {  // direct, fewer than 2000 terms
    quad sum = 0;
    quad power = 1;
    for (int i = 0; i < 4000; ++i) {
      const quad term = power / (a + i);
      sum += term;
      if (term < sum * static_cast<quad>(1e-40)) {
        break;
      }
      power *= q;
    }
    return sum;
  }
  // 1 - p e^(-s) = (1 - p) - p expm1(-s), without cancellation; the
  // integrand is about 1 / (eps + s) below s = 1 / a and falls like
  // e^(-a s) above.
  return log_trapezoid_integral([&](quad s) { return expq(-a * s) / ((1 - q) - q * expm1q(-s)); },
                                logq(eps) - 85, logq(90 / a));
}

// log P(X > k), P(X > k) and P(X <= k).
inline quad ref_logsf(std::uint64_t k, double p) {
  const quad a = static_cast<quad>(k) + 1;
  return a * logq(static_cast<quad>(p)) + logq(ref_phi(a, p)) - logq(ref_L(p));
}
inline quad ref_sf(std::uint64_t k, double p) { return expq(ref_logsf(k, p)); }
inline quad ref_cdf(std::uint64_t k, double p) {
  if (k < 2000 && p < 0.999) {  // the head directly: no cancellation
    const auto q = static_cast<quad>(p);
    quad sum = 0;
    quad power = 1;
    for (std::uint64_t j = 1; j <= k; ++j) {
      power *= q;
      sum += power / static_cast<quad>(j);
    }
    return sum / ref_L(p);
  }
  return -expm1q(ref_logsf(k, p));
}
// log P(X <= k), from the tail that is the smaller.
inline quad ref_logcdf(std::uint64_t k, double p) {
  const quad s = ref_sf(k, p);
  return s < static_cast<quad>(0.5) ? log1pq(-s) : logq(ref_cdf(k, p));
}

inline quad ref_logpdf(std::uint64_t k, double p) {
  const auto q = static_cast<quad>(p);
  return (static_cast<quad>(k) - 1) * logq(q) - logq(static_cast<quad>(k)) - log1pq(ref_L_minus_p(p) / q);
}

struct ref_moments {
  quad mean, variance, skewness, kurtosis_excess;
};

// Below 1/2 from the moments of Y = X - 1, summed directly (Y is 0 with
// probability near 1 at small p, so nothing cancels); above, from the raw
// moments E X^n = Li_(1-n)(p) / L in closed form.
inline ref_moments ref_moments_of(double p) {
  const auto q = static_cast<quad>(p);
  const quad L = ref_L(p);
  quad m1, m2, m3, m4, ey;
  if (p < 0.5) {
    quad s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    quad power = q;
    for (int k = 2; k < 400; ++k) {
      power *= q;
      const quad w = power / k;
      const quad y = k - 1;
      s1 += w * y;
      s2 += w * y * y;
      s3 += w * y * y * y;
      s4 += w * y * y * y * y;
      if (w * y * y * y * y < s1 * static_cast<quad>(1e-40)) {
        break;
      }
    }
    ey = s1 / L;
    const quad y2 = s2 / L, y3 = s3 / L, y4 = s4 / L;
    m2 = y2 - ey * ey;
    m3 = y3 - 3 * ey * y2 + 2 * ey * ey * ey;
    m4 = y4 - 4 * ey * y3 + 6 * ey * ey * y2 - 3 * ey * ey * ey * ey;
    m1 = 1 + ey;
  } else {
    const quad w = 1 - q;
    const quad e1 = q / (w * L);
    const quad e2 = q / (w * w * L);
    const quad e3 = q * (1 + q) / (w * w * w * L);
    const quad e4 = q * (1 + 4 * q + q * q) / (w * w * w * w * L);
    m1 = e1;
    m2 = e2 - e1 * e1;
    m3 = e3 - 3 * e1 * e2 + 2 * e1 * e1 * e1;
    m4 = e4 - 4 * e1 * e3 + 6 * e1 * e1 * e2 - 3 * e1 * e1 * e1 * e1;
  }
  return {m1, m2, m3 / (m2 * sqrtq(m2)), m4 / (m2 * m2) - 3};
}

// H = log L - log(p) mean + G / L, G by quadrature; below p = 1/2, where the
// first two terms cancel, as -sum P(k) log P(k) directly.
inline quad ref_entropy(double p) {
  const auto q = static_cast<quad>(p);
  const quad L = ref_L(p);
  if (p < 0.5) {
    quad sum = 0;
    quad power = 1;
    for (int k = 1; k < 400; ++k) {
      power *= q;
      const quad P = power / (k * L);
      sum -= P * ref_logpdf(static_cast<std::uint64_t>(k), p);
      if (P < static_cast<quad>(1e-60)) {
        break;
      }
    }
    return sum;
  }
  const quad G = log_trapezoid_integral(
      [&](quad t) {
        const quad one_minus = (1 - q) - q * expm1q(-t);  // 1 - p e^(-t)
        return (expq(-t) * L + logq(one_minus)) / t;
      },
      logq(1 - q) - 85, logq(static_cast<quad>(90)));
  return logq(L) - logq(q) * ref_moments_of(p).mean + G / L;
}

// The root p of mean(p) = m: (e^t - 1) / t = m with t = -log(1 - p), by
// bisection in quad.
inline quad ref_fit(double m) {
  const auto target = static_cast<quad>(m);
  quad lo = 0, hi = 1;
  while (expm1q(hi) / hi < target) {
    hi *= 2;
  }
  // Until the bracket holds no quad between its ends.
  for (int i = 0; i < 400; ++i) {
    const quad mid = (lo + hi) / 2;
    if (!(mid > lo && mid < hi)) {
      break;
    }
    const quad value = expm1q(mid) / mid;
    (value < target ? lo : hi) = mid;
  }
  return -expm1q(-(lo + hi) / 2);
}

}  // namespace qor::testing

#endif  // QOR_TESTS_LOGARITHMIC_REFERENCE_HPP
