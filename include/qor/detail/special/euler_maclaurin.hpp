// The Euler-Maclaurin formula for sums of f(x) = e^(-eps x) / x from a
// point b on, eps > 0:
//
//   sum_{j>=b} e^(-eps j) / j = E1(eps b)
//       + e^(-eps b) (c_0 / 2 - sum_m B_2m / (2m) c_(2m-1)),
//
// where c_n are the Taylor coefficients of e^(-eps (x - b)) / x at b, by
// the recurrence b c_n + c_(n-1) = (-eps)^n / n!, and of its derivative in b
// (the slope of the sum, for Newton's method).  The Bernoulli terms fall like
// (eps / 2 pi)^2m and (2m / 2 pi b)^2m.
//
// - reciprocal_correction(b, eps), real b >= 16, 0 < eps <= log 2: the
//   correction, its recurrence unrolled in double (the terms after c_0 / 2
//   are below 0.05 of the sum, so double carries them to 2^-56 of it), c_0
//   in the caller's precision; the terms stop below the series' tolerance
//   of the sum.  reciprocal_terms(b, eps) adds the slope, to 2^-20 of itself,
//   for Newton's steps (slope_of_correction, from a correction at hand).
// - scaled_correction_of_small_y(b, eps): e^-y times the correction for
//   y = eps b <= 1/64, by a fixed chain in 1 / b^2 and y, to 2^-57
//   absolutely, where the tails near p = 1 would pay exp and a loop.
// - At b = 16 the same terms, and those of e^(-eps x) log(x) / x, as
//   polynomials in eps of degree 24, derived at compile time from the
//   recurrences run on polynomials (sixteen_table), with the degree that
//   reaches the series' tolerance for each binade of eps (sixteen_degrees);
//   reciprocal_terms_at_sixteen(eps) evaluates them by Horner's rule, for
//   0 < eps <= log 2, to 2^-64 of the sum in long double (the slope to
//   2^-62 of itself) and 2^-54 in double.
//
// Errors measured against quad precision at every binade edge of eps from
// 2^-60 to 1/2, both sides, and b from 16 to 10^6.
#ifndef QOR_DETAIL_SPECIAL_EULER_MACLAURIN_HPP
#define QOR_DETAIL_SPECIAL_EULER_MACLAURIN_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>

#include "qor/detail/special/bernoulli.hpp"
#include "qor/detail/special/common.hpp"

namespace qor::detail::special {

// Taylor coefficients of e^(-eps (x - b)) / x at x = b, by
// x f = e^(-eps (x - b)):  b c_n + c_(n-1) = (-eps)^n / n!.
template <class T = real>
struct euler_maclaurin_terms {
  T correction;  // f(b) / 2 - sum_m B_2m / (2m) c_(2m-1)
  T slope;       // -c_0 + c_1 / 2 - sum_m B_2m c_2m, that is e^(eps b) dT/db
};

// The correction alone, for the sums that need no slope, with the
// recurrence unrolled: with y = eps b,
//   c_(2m-1) = -e_(2m-1)(y) / b^(2m),  e_n(y) = sum_(i<=n) y^i / i!,
// and w_m = e_(2m-1)(y) / b^(2m) follows w_m = w_(m-1) / b^2 + s_m with
// s_m = E_(2m-2) / b^2 + E_(2m-1) / b, E_i = eps^i / i!, so that
//   correction = 1 / (2b) + sum_m B_2m / (2m) w_m.
// Every w_m, s_m and E_i is positive, so the chain (one product and one
// sum a step, against a difference and a product for each c_n of the
// recurrence, and half as many steps) rounds each of its terms to a few
// 2^-53 of itself.  Against the scaled sum Phi(b) >= 1 / (1 + eps b) the
// terms after 1 / (2b) are at most (eps + 1 / b)^2 / 12 < 0.05 of it for
// b >= 16, so that double carries them to 2^-57 of Phi, and they stop
// where one falls below the series' tolerance of Phi.
template <class T = real>
inline T reciprocal_correction(T b, T eps) noexcept {
  const auto bd = static_cast<double>(b);
  const auto epsd = static_cast<double>(eps);
  const double inv_b = 1.0 / bd;
  const double inv_b2 = inv_b * inv_b;
  const auto negligible = static_cast<double>(series_tolerance<T>()) / (1.0 + epsd * bd);
  double even = 1.0;  // E_(2m-2)
  double odd = epsd;  // E_(2m-1)
  double w = 0.0;
  double correction = 0.0;
  for (int m = 1; m <= 12; ++m) {
    w = w * inv_b2 + (even * inv_b2 + odd * inv_b);
    const double term = static_cast<double>(bernoulli_over_index[m - 1]) * w;
    correction += term;
    if (m >= 2 && std::fabs(term) < negligible) {
      break;
    }
    even = odd * (epsd * static_cast<double>(reciprocal.of[2 * m]));
    odd = even * (epsd * static_cast<double>(reciprocal.of[2 * m + 1]));
  }
  return T(1) / (T(2) * b) + static_cast<T>(correction);
}

// e^-y C(b) for b >= 16 and y = eps b <= 1/64, C the correction of
// reciprocal_correction, by a fixed chain in place of its loop: with
// q_m = e^-y e_(2m-1)(y), the chance that a Poisson(y) count is below 2m,
//   e^-y C = e^-y / (2b) + sum_m B_2m / (2m) q_m / b^(2m),
// where from m = 3 on 1 - q_m < y^6 / 6! < 2^-45 moves its term, below
// 2^-32 at b = 16, by less than 2^-77: those terms are sum_(m>=3) B_2m / (2m b^2m),
// a polynomial in 1 / b^2 whose first term left out (m = 8) is below 2^-66.
// e^-y by its series to y^6, whose first term left out is below 2^-54: the
// result, below 1/32, is within 2^-57 of itself absolutely, without a call
// of exp or a loop whose length varies with b.
inline double scaled_correction_of_small_y(double b, double eps) noexcept {
  const double y = eps * b;
  const double inv_b = 1.0 / b;
  const double u = inv_b * inv_b;
  // 1 - y (1 - y / 2 (1 - y / 3 (... (1 - y / 6)))), to y^6 / 6!.
  double e = 1.0 - y * (1.0 / 6.0);
  e = 1.0 - y * (0.2 * e);
  e = 1.0 - y * (0.25 * e);
  e = 1.0 - y * ((1.0 / 3.0) * e);
  e = 1.0 - y * (0.5 * e);
  e = 1.0 - y * e;
  const auto c = [](int m) { return static_cast<double>(bernoulli_over_index[m - 1]); };
  const double q1 = e * (1.0 + y);
  const double q2 = e * (1.0 + y * (1.0 + y * (0.5 + y * (1.0 / 6.0))));
  const double beyond = u * u * u * (c(3) + u * (c(4) + u * (c(5) + u * (c(6) + u * c(7)))));
  return e * (0.5 * inv_b) + u * (c(1) * q1 + u * (c(2) * q2)) + beyond;
}

// The correction with the slope that Newton's steps need, for real b > 16,
// 0 < eps <= log 2: the correction as reciprocal_correction gives it, and
// e^(eps b) dT/db = -eps Phi(b) - e^(eps b) U, U = sum_{j>=b} e^(-eps j) / j^2,
// by the Euler-Maclaurin formula of U:
//   e^(eps b) U = 1 / b - eps e^y E1(y) + 1 / (2 b^2) + (eps + 2 / b) / (12 b^2)
//                 - (eps^3 + 6 eps^2 / b + 18 eps / b^2 + 24 / b^3) / (720 b^2) + ...,
// whose e^y E1(y) cancels against that of -eps Phi, so that
//   slope = -1 / b - eps C - 1 / (2 b^2) - (eps + 2 / b) / (12 b^2)
//           + (eps^3 + 6 eps^2 / b + 18 eps / b^2 + 24 / b^3) / (720 b^2),
// within 2^-20 of itself (the next term's share, 2^-20.9 at b = 16 and eps =
// log 2, measured against quad): a fixed expression where the recurrence of
// the exact slope would run up to 24 steps, for a root that the tails
// themselves settle.
// slope_of_correction gives that slope from the correction C, for callers
// that have C in another form.
template <class T = real>
T slope_of_correction(T b, T eps, T correction) noexcept {
  const auto bd = static_cast<double>(b);
  const auto epsd = static_cast<double>(eps);
  const double inv_b = 1.0 / bd;
  const double inv_b2 = inv_b * inv_b;
  const double fourth =
      (epsd * epsd * epsd + inv_b * (6.0 * epsd * epsd + inv_b * (18.0 * epsd + 24.0 * inv_b))) * inv_b2 /
      720.0;
  const double rest = -0.5 * inv_b2 - (epsd + 2.0 * inv_b) * inv_b2 / 12.0 + fourth;
  return static_cast<T>(-inv_b) - eps * correction + static_cast<T>(rest);
}
template <class T = real>
euler_maclaurin_terms<T> reciprocal_terms(T b, T eps) noexcept {
  const T correction = reciprocal_correction(b, eps);
  return {correction, slope_of_correction(b, eps, correction)};
}

constexpr real euler_maclaurin_start = 16.0L;

// At b = 16, where a sum taken directly over its first terms hands over,
// the Euler-Maclaurin terms as polynomials in eps: the recurrences above
// (and those for e^(-eps (x - b)) log(x) / x) run once at compile time on
// polynomials, giving
//   correction = sum_j D_j eps^j, slope = sum_j S_j eps^j,
//   and the correction of sum_{j>=16} e^(-eps j) log(j) / j, sum_j G_j eps^j.
// The terms fall like (eps / 2 pi)^j, so a few serve small eps and all 25
// eps = log 2; Horner's rule on them is a shorter chain than the recurrence.
constexpr int sixteen_degree = 24;
struct sixteen_table {
  real D[sixteen_degree + 1]{};
  real S[sixteen_degree + 1]{};
  real G[sixteen_degree + 1]{};
  constexpr sixteen_table() {
    constexpr int size = sixteen_degree + 1;
    const real inv_b = 1.0L / euler_maclaurin_start;
    // Coefficient j of eps^j in e_n = (-eps)^n / n!, c_n (of e^(-eps (x - b)) / x),
    // g_n (of e^(-eps (x - b)) log x) and h_n (of their quotient by x).
    real e[size]{};
    real c[size]{};
    real g[size]{};
    real h[size]{};
    e[0] = 1.0L;
    c[0] = inv_b;
    g[0] = log_of[16];
    h[0] = log_of[16] * inv_b;
    D[0] = 0.5L * c[0];
    S[0] = -c[0];
    G[0] = 0.5L * h[0];
    for (int n = 1; n <= sixteen_degree; ++n) {
      for (int j = size - 1; j >= 0; --j) {
        // g_n = (-eps g_(n-1) + c_(n-1)) / n, e_n = -eps e_(n-1) / n,
        // c_n = (e_n - c_(n-1)) / b, h_n = (g_n - h_(n-1)) / b; from the
        // top coefficient down, so that j - 1 still holds step n - 1.
        const real g_n = ((j > 0 ? -g[j - 1] : 0.0L) + c[j]) * reciprocal.of[n];
        const real e_n = (j > 0 ? -e[j - 1] : 0.0L) * reciprocal.of[n];
        c[j] = (e_n - c[j]) * inv_b;
        h[j] = (g_n - h[j]) * inv_b;
        g[j] = g_n;
      }
      for (int j = size - 1; j >= 0; --j) {
        e[j] = j > 0 ? -e[j - 1] * reciprocal.of[n] : 0.0L;
      }
      for (int j = 0; j < size; ++j) {
        if (n == 1) {
          S[j] += 0.5L * c[j];
        }
        if (n % 2 != 0) {
          D[j] -= bernoulli_over_index[(n - 1) / 2] * c[j];
          G[j] -= bernoulli_over_index[(n - 1) / 2] * h[j];
        } else {
          S[j] -= bernoulli[n / 2 - 1] * c[j];
        }
      }
    }
  }
};
inline constexpr sixteen_table sixteen{};

// The last j with |coefficient_j| top^j >= negligible.
constexpr int last_term(const real* coefficient, real top, real negligible) {
  int last = 0;
  real power = 1.0L;
  for (int j = 0; j <= sixteen_degree; ++j) {
    const real magnitude = coefficient[j] < 0 ? -coefficient[j] : coefficient[j];
    if (magnitude * power >= negligible) {
      last = j;
    }
    power *= top;
  }
  return last;
}

// Degrees for eps below 2^(e + 1), e = -64 .. -1 at index e + 64, against
// the series' tolerance of Phi(16) >= 1 / (1 + 16 eps) (`tail`) and of
// e^(16 eps) sum_{j>=16} e^(-eps j) log(j) / j, at least log(16) Phi(16)
// (`entropy`, for the sum an entropy needs).
template <class T>
struct sixteen_degree_table {
  int tail[64]{};
  int entropy[64]{};
  constexpr sixteen_degree_table() {
    real top = 0x1p-63L;
    for (int i = 0; i < 64; ++i) {
      if (i > 0) {
        top *= 2.0L;
      }
      const real negligible = static_cast<real>(series_tolerance<T>()) / (1.0L + top * euler_maclaurin_start);
      const int d = last_term(sixteen.D, top, negligible);
      const int s = last_term(sixteen.S, top, negligible);
      tail[i] = d > s ? d : s;
      entropy[i] = last_term(sixteen.G, top, negligible * log_of[16]);
    }
  }
};
template <class T>
inline constexpr sixteen_degree_table<T> sixteen_degrees{};

inline int sixteen_index(double eps) noexcept {
  const int e = binade(eps);
  return e < -64 ? 0 : (e > -1 ? 63 : e + 64);
}

// The correction and the exact slope at b = 16, 0 < eps <= log 2.
template <class T = real>
euler_maclaurin_terms<T> reciprocal_terms_at_sixteen(T eps) noexcept {
  const int degree = sixteen_degrees<T>.tail[sixteen_index(static_cast<double>(eps))];
  T correction = 0;
  T slope = 0;
  for (int j = degree; j >= 0; --j) {
    correction = correction * eps + static_cast<T>(sixteen.D[j]);
    slope = slope * eps + static_cast<T>(sixteen.S[j]);
  }
  return {correction, slope};
}

}  // namespace qor::detail::special

#endif  // QOR_DETAIL_SPECIAL_EULER_MACLAURIN_HPP
