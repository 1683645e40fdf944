// The logarithmic distribution beyond sampling: log-probability, both
// tails, quantiles, moments, entropy and the fit of p.  One implementation,
// behind the C functions of qor_randist.h and the C++ free functions of
// qor/logarithmic_distribution.hpp.
//
// With L = -log(1 - p) = sum_{j>=1} p^j / j, the upper tail is
//
//   P(X > k) = T(k) / L,   T(k) = sum_{j>k} p^j / j = p^a Phi(a),   a = k + 1,
//
// where Phi(a) = sum_{i>=0} p^i / (a + i) is the Lerch transcendent.  Phi
// never underflows, so log P(X > k) = a log p + log Phi(a) - log L stays
// finite far beyond the range of doubles.  Phi is summed directly for
// p < 1/2 (at most 66 terms, a ratio of p between them) and by the
// Euler-Maclaurin formula for p >= 1/2, where with eps = -log p
//
//   sum_{j>=b} e^(-eps j) / j = E1(eps b) + f(b) / 2 - sum_m B_2m / (2m)! f^(2m-1)(b),
//
// f(x) = e^(-eps x) / x, after a direct sum up to b = 16.  The Bernoulli
// terms fall like (eps / 2 pi)^2m and (2m / 2 pi b)^2m, so twelve of them
// reach the 64 bits of long double for eps <= log 2.  The cost is bounded in
// k and in 1 / (1 - p).  The entropy needs sum_k p^k log(k) / k in the same
// two ways; its integral is a derivative of the generalized exponential
// integral E_s with respect to s.
//
// The sums are carried in long double and rounded to double once.  On
// x86-64 that carries 64 bits, 11 more than the result: the cancellations
// that remain (1 - P(X > k) for the cdf, E1 near its zero crossing of
// -gamma - log y) cost fewer than those 11.  What passes its error
// unamplified into the result comes from the double functions, which cost a
// fifth of the long double ones: p^k, L and e^y in the upper tail, eps, L
// and the logarithm in log P(X > k) away from 0, the small Euler-Maclaurin
// terms, eps and log(L / p) in the entropy.  The quantiles' Newton steps run
// in double, as they need only locate a root.  Where long double is double
// (some ABIs) the same code runs with a few ulps more error.
#ifndef QOR_DETAIL_LOGARITHMIC_FUNCTIONS_HPP
#define QOR_DETAIL_LOGARITHMIC_FUNCTIONS_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace qor::detail::logarithmic {

using real = long double;

constexpr real euler_gamma = 0x9.3c467e37db0c7a5p-4L;
constexpr real pi_squared_over_12 = 0xd.28d3312983e9918p-4L;
constexpr real tiny_relative = 0x1p-66L;  // a series stops below this share of its sum

// 0 < p < 1, tested quietly: a NaN raises nothing.
inline bool valid_p(double p) noexcept { return std::isgreater(p, 0.0) && std::isless(p, 1.0); }

// f(p) rounded to double for 0 < p < 1, else NaN: the validation that
// every function of p shares.
template <class F>
double of_valid_p(double p, F f) noexcept {
  return valid_p(p) ? static_cast<double>(f(p)) : std::numeric_limits<double>::quiet_NaN();
}

// The same for a function of k and p, with its value at k = 0.
template <class K, class F>
double of_valid_p_and_k(double p, K k, double at_zero, F f) noexcept {
  return of_valid_p(
      p, [&](double q) { return k == 0 ? static_cast<real>(at_zero) : f(static_cast<real>(k), q); });
}

// L = -log(1 - p).  log1p keeps the relative precision of small p.
template <class T>
T log_reciprocal_complement(T p) noexcept {
  return -std::log1p(-p);
}

// 1 / n for n = 0 .. 64 (index 0 unused), so that the coefficient
// recurrences multiply where they would divide.
constexpr int reciprocal_count = 65;
struct reciprocal_table {
  real of[reciprocal_count]{};
  constexpr reciprocal_table() {
    for (int n = 1; n < reciprocal_count; ++n) {
      of[n] = 1.0L / static_cast<real>(n);
    }
  }
};
constexpr reciprocal_table reciprocal{};

// log k for k < 73, to the last bit of long double.
constexpr real log_of[73] = {
    0.0L,
    0.0L,
    0xb.17217f7d1cf79acp-4L,
    0x8.c9f53d5681854bbp-3L,
    0xb.17217f7d1cf79acp-3L,
    0xc.e020fbf6c699b58p-3L,
    0xe.5585fd151001191p-3L,
    0xf.913957192d2baa3p-3L,
    0x8.51591f9dd5b9b41p-2L,
    0x8.c9f53d5681854bbp-2L,
    0x9.35d8dddaaa8ac17p-2L,
    0x9.9771dbbf9ba5dbep-2L,
    0x9.f08b5e69cf3e734p-2L,
    0xa.42821598c6287f4p-2L,
    0xa.8e650b6bddd3bbdp-2L,
    0xa.d50b1ca6a40f80ap-2L,
    0xb.17217f7d1cf79acp-2L,
    0xb.5535e0fd3fbce78p-2L,
    0xb.8fbd9d35c8c3326p-2L,
    0xb.c71b0302599639p-2L,
    0xb.fba13db9f1c8a82p-2L,
    0xc.2d974a37d7587afp-2L,
    0xc.5d3a3b9ee2e3c29p-2L,
    0xc.8abefee8d9f8049p-2L,
    0xc.b653be49167c59fp-2L,
    0xc.e020fbf6c699b58p-2L,
    0xd.084a75780d6665fp-2L,
    0xd.2eefdc01c247f19p-2L,
    0xd.542d6b4b2511a28p-2L,
    0xd.781c65e6ff0f5ebp-2L,
    0xd.9ad37c85eb4d675p-2L,
    0xd.bc67244895acf89p-2L,
    0xd.dce9df5c6435817p-2L,
    0xd.fc6c7a6adc6881cp-2L,
    0xe.1afe40dc86face3p-2L,
    0xe.38ad2987f9e2afep-2L,
    0xe.5585fd151001191p-2L,
    0xe.7194771d63de9bdp-2L,
    0xe.8ce362e1a0d41fbp-2L,
    0xe.a77cb44406eb252p-2L,
    0xe.c1699d9939068edp-2L,
    0xe.dab2a2c75626d5dp-2L,
    0xe.f35faa171e9661ap-2L,
    0xf.0b780b0a76088b3p-2L,
    0xf.23029b7e2a21a94p-2L,
    0xf.3a05bb51e4d2267p-2L,
    0xf.50875ec82135eb4p-2L,
    0xf.668d17c8785b2ccp-2L,
    0xf.7c1c1e285dba409p-2L,
    0xf.913957192d2baa3p-2L,
    0xf.a5e95bd60dd79c3p-2L,
    0xf.ba307fa8807f8d6p-2L,
    0xf.ce12d55754a44cap-2L,
    0xf.e19434111e555a4p-2L,
    0xf.f4b83be10985d84p-2L,
    0x8.03c12cdd7f795b5p-1L,
    0x8.0cfae5953627c49p-1L,
    0x8.160ad0d6cd2c6f7p-1L,
    0x8.1ef262e32326a2bp-1L,
    0x8.27b2fce394bc5b5p-1L,
    0x8.304dee329945a7p-1L,
    0x8.38c47589360670ep-1L,
    0x8.4117c213ee756fap-1L,
    0x8.4948f4718c0d907p-1L,
    0x8.51591f9dd5b9b41p-1L,
    0x8.594949ca14baadp-1L,
    0x8.611a6d2511d3343p-1L,
    0x8.68cd78940896b05p-1L,
    0x8.7063505de71c5a7p-1L,
    0x8.77dcceca0d5d553p-1L,
    0x8.7f3ac4b3a0904b4p-1L,
    0x8.867dfa126b647adp-1L,
    0x8.8da72e7a2b9f7fep-1L,
};

// L - p = sum_{j>=2} p^j / j, given L.  Below 1/16 by its series, in
// Horner form (18 terms reach 2^-66 of the sum); above, L - p loses at most
// log2(2 / p) < 6 of the 64 bits.
inline real log_reciprocal_complement_minus_p(real p, real L) noexcept {
  if (p < 0.0625L) {
    real s = 0.0L;
    for (int j = 20; j >= 2; --j) {
      s = s * p + reciprocal.of[j];
    }
    return s * p * p;
  }
  return L - p;
}
inline real log_reciprocal_complement_minus_p(real p) noexcept {
  return log_reciprocal_complement_minus_p(p, p < 0.0625L ? 0.0L : log_reciprocal_complement(p));
}

// eps = -log p, from 1 - p, which is exact in binary for p >= 1/2.
template <class T>
T minus_log(T p) noexcept {
  return p >= T(0.5) ? -std::log1p(p - T(1)) : -std::log(p);
}

// B_2m / (2m) and B_2m, m = 1 .. 12.
constexpr real bernoulli_over_index[12] = {
    1.0L / 12, -1.0L / 120,     1.0L / 252,       -1.0L / 240,       1.0L / 132,     -691.0L / 32760,
    1.0L / 12, -3617.0L / 8160, 43867.0L / 14364, -174611.0L / 6600, 77683.0L / 276, -236364091.0L / 65520};
constexpr real bernoulli[12] = {1.0L / 6,       -1.0L / 30,       1.0L / 42,       -1.0L / 30,
                                5.0L / 66,      -691.0L / 2730,   7.0L / 6,        -3617.0L / 510,
                                43867.0L / 798, -174611.0L / 330, 854513.0L / 138, -236364091.0L / 2730};

// Depth of the continued fraction of E_s(y) for 64 bits, measured against
// quad precision: 73 at y = 2, 39 at y = 4, 14 at y = 16.
inline int fraction_depth(real y) noexcept { return 8 + static_cast<int>(150.0L / y); }

// Series stop below this share of their sum: 2^-66 for long double, 2^-56
// for double (the quantiles' Newton steps, which need only locate a root).
template <class T>
constexpr T series_tolerance() noexcept {
  return std::numeric_limits<T>::digits >= 64 ? static_cast<T>(tiny_relative) : static_cast<T>(0x1p-56);
}

// Ein(y) = E1(y) + gamma + log y = sum_{n>=1} (-1)^(n+1) y^n / (n n!), y <= 2.
// The coefficients 1 / (n n!) are tabulated, and the sum is split into its
// odd and even powers, y (E(y^2) - y O(y^2)), two Horner chains of positive
// terms that run side by side.  The number of terms comes from the binade
// of y: the first term below the series' tolerance at the top of the binade.
constexpr int ein_terms = 30;  // 2^30 / (30 30!) < 2^-70
struct ein_table {
  real coefficient[ein_terms + 1]{};  // index n: 1 / (n n!)
  constexpr ein_table() {
    real factorial = 1.0L;
    for (int n = 1; n <= ein_terms; ++n) {
      factorial *= static_cast<real>(n);
      coefficient[n] = 1.0L / (static_cast<real>(n) * factorial);
    }
  }
};
inline constexpr ein_table ein_coefficients{};

// Terms needed for y in a quarter of a binade, [2^e (1 + m / 4), 2^e (1 + (m + 1) / 4)),
// e = -64 .. 1 and m = 0 .. 3 at index 4 (e + 64) + m.
template <class T>
struct ein_degree_table {
  int terms[66 * 4]{};
  constexpr ein_degree_table() {
    real binade_start = 0x1p-64L;
    for (int i = 0; i < 66; ++i) {
      if (i > 0) {
        binade_start *= 2.0L;
      }
      for (int m = 0; m < 4; ++m) {
        const real top = binade_start * (1.0L + static_cast<real>(m + 1) / 4.0L);
        int n = 1;
        real power = top;
        while (n < ein_terms &&
               power * ein_coefficients.coefficient[n] >= static_cast<real>(series_tolerance<T>())) {
          ++n;
          power *= top;
        }
        terms[4 * i + m] = n;
      }
    }
  }
};
template <class T>
inline constexpr ein_degree_table<T> ein_degrees{};

// Where a positive double lies, from its exponent field and the two bits
// after it: e with 2^e <= y < 2^(e + 1), and m with 2^e (1 + m / 4) <= y <
// 2^e (1 + (m + 1) / 4).
inline std::uint64_t bits_of(double y) noexcept {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &y, sizeof bits);
  return bits;
}
inline int binade(double y) noexcept { return static_cast<int>((bits_of(y) >> 52) & 0x7ffU) - 1023; }
inline int quarter_binade(double y) noexcept {
  return 4 * binade(y) + static_cast<int>((bits_of(y) >> 50) & 3U);
}

template <class T = real>
T ein(T y) noexcept {
  const int q = quarter_binade(static_cast<double>(y)) + 4 * 64;
  const int n = ein_degrees<T>.terms[q < 0 ? 0 : (q > 66 * 4 - 1 ? 66 * 4 - 1 : q)];
  const T z = y * y;
  // E(z) = sum c_(2i+1) z^i and O(z) = sum c_(2i+2) z^i over the n terms.
  T even = 0;
  T odd = 0;
  int top = n;
  if (top % 2 == 0) {
    odd = static_cast<T>(ein_coefficients.coefficient[top]);
    --top;
  }
  for (int m = top; m >= 1; m -= 2) {
    even = even * z + static_cast<T>(ein_coefficients.coefficient[m]);
    if (m > 1) {
      odd = odd * z + static_cast<T>(ein_coefficients.coefficient[m - 1]);
    }
  }
  return y * (even - y * odd);
}

// log y for long double y > 0 to about 2^-58 in absolute terms, from the
// double log1p: with y = 2^e m, 1 <= m < 2, and j the integer nearest 32 m,
//   log y = (e - 5) log 2 + log j + log1p(t),  t = (32 m - j) / j,
// where |t| <= 1/64, so that log1p's rounding, 2^-53 of it, is below
// 2^-59; log j comes from the table.  A quarter of the time of the long
// double log: for the E1 series, which needs log y to 2^-58 where it
// cancels, and the quantiles' comparisons of log T, which need it to a
// small share of an ulp of T.
inline real log_reduced(real y) noexcept {
  const int e = binade(static_cast<double>(y));
  const std::uint64_t unscale_bits = static_cast<std::uint64_t>(1023 - e) << 52;
  double unscale = 0.0;
  std::memcpy(&unscale, &unscale_bits, sizeof unscale);
  const real m32 = y * static_cast<real>(unscale) * 32.0L;  // exact: scaled by powers of two
  const auto m32_rounded = static_cast<double>(m32);
  int j = static_cast<int>(m32_rounded);  // truncation is the floor: m32 > 0
  j += m32_rounded - static_cast<double>(j) >= 0.5 ? 1 : 0;
  const real t = (m32 - static_cast<real>(j)) * reciprocal.of[j];
  return static_cast<real>(e - 5) * log_of[2] + log_of[j] +
         static_cast<real>(std::log1p(static_cast<double>(t)));
}

// log y for any y > 0: the reduced form where y is a normal double, the
// long double log beyond.
inline real log_positive(real y) noexcept {
  return y > 0x1p-1000L && y < 0x1p1000L ? log_reduced(y) : std::log(y);
}

// e^y to within the double exp's rounding: for long double y,
// e^y = e^hi (1 + lo) with hi = y rounded to double and |lo| <= 2^-53 |y|,
// whose neglected lo^2 / 2 is below 2^-100.  Every result that Phi enters
// (the upper tail, its logarithm below -1, the cdf as 1 - P(X > k) < 1/2)
// carries the error of Phi unamplified into a double, so this costs at most
// half an ulp there, and a fifth of the time of the long double exp.
//
// Below y = 2^-5, where e^y rounds to within 2^-53 of 1 and the double exp
// would leave half an ulp of the result to its rounding, 1 + expm1(hi)
// carries it to 2^-58: near p = 1, where P(X > k) is near 1/2 at tiny y,
// log P(X > k) is formed from Phi in double and would pass that half ulp
// on doubled (2.7 ulps at k = 1352552, p = 1 - 5 2^-53).
template <class T>
T exp_carried(T y) noexcept {
  if constexpr (std::numeric_limits<T>::digits > std::numeric_limits<double>::digits) {
    const auto hi = static_cast<double>(y);
    const T e = std::fabs(hi) < 0x1p-5 ? T(1) + static_cast<T>(std::expm1(hi)) : static_cast<T>(std::exp(hi));
    return e * (T(1) + (y - static_cast<T>(hi)));
  } else {
    return std::exp(y);
  }
}

// e^y E1(y), y > 0.  For y <= 2 the series -gamma - log y + Ein(y), whose
// terms cancel to no less than 2^-6 of their size (at y = 4 it would be
// 2^-10, too many of the 11 spare bits); above, the continued fraction
// 1 / (y + 1 - 1 / (y + 3 - 4 / (y + 5 - ...))) from its tail up.
template <class T = real>
T scaled_e1(T y) noexcept {
  if (y <= T(2)) {
    T log_y;
    if constexpr (std::is_same_v<T, real>) {
      log_y = log_reduced(y);
    } else {
      log_y = std::log(y);
    }
    return exp_carried(y) * (ein(y) - static_cast<T>(euler_gamma) - log_y);
  }
  const int depth = fraction_depth(static_cast<real>(y));
  T t = y + static_cast<T>(2 * depth + 1);
  for (int n = depth; n >= 1; --n) {
    const auto nn = static_cast<T>(n);
    t = y + static_cast<T>(2 * n - 1) - nn * nn / t;
  }
  return T(1) / t;
}

// e^y E1(y) and e^y K(y), K(y) = int_1^inf e^(-y u) log(u) / u du = -dE_s(y)/ds
// at s = 1.  For y <= 6 the series K = (log y + gamma)^2 / 2 + pi^2 / 12 -
// sum_n (-1)^(n+1) y^n / (n^2 n!), with E1's; above, the continued fraction of E_s,
// 1 / (y + s - 1 s / (y + s + 2 - 2 (s + 1) / (y + s + 4 - ...))), carried
// with its derivative in s.
struct e1_and_k {
  real e1;
  real k;
};
// Only the entropy's sum from k = 16 on needs these, at y = 16 eps, and it
// weighs them by p^16 = e^-y: the series' cancellation, 2^-15 of its terms
// at y = 6, costs 2^-57 of that sum, and its 42 terms cost less than the
// fraction's 33 steps with a division each.
inline e1_and_k scaled_e1_and_k(real y) noexcept {
  if (y <= 6.0L) {
    // Both series in one pass: y^n / (n n!) for E1, y^n / (n^2 n!) for K.
    real term = 1.0L;
    real sum_e1 = 0.0L;
    real sum_k = 0.0L;
    for (int n = 1; n < reciprocal_count; ++n) {
      term *= y * reciprocal.of[n];
      const real t = term * reciprocal.of[n];
      const real u = t * reciprocal.of[n];
      sum_e1 += (n % 2 != 0) ? t : -t;
      sum_k += (n % 2 != 0) ? u : -u;
      if (t < tiny_relative) {
        break;
      }
    }
    const real g = log_reduced(y) + euler_gamma;
    const real scale = exp_carried(y);
    return {scale * (sum_e1 - g), scale * (0.5L * g * g + pi_squared_over_12 - sum_k)};
  }
  // 2^-53 suffices under the weight e^-y <= e^-6: measured against a depth
  // of 400, 24 steps at y = 6 and 16 at y = 11, for E1 and K alike.
  // The same weight lets the fraction run in double, whose division takes
  // half the time of long double's: its few 2^-53 of rounding, under e^-6,
  // are below 2^-61 of the sum.
  const int depth = 7 + static_cast<int>(110.0L / y);
  const auto yd = static_cast<double>(y);
  double t = yd + static_cast<double>(2 * depth + 1);
  double dt = 1.0;  // dt/ds
  for (int n = depth; n >= 1; --n) {
    const auto nn = static_cast<double>(n);
    const double a = -nn * nn;  // -n (s + n - 1) at s = 1, derivative -n
    const double r = 1.0 / t;   // one division a step
    const double q = a * r;
    dt = 1.0 + (-nn - q * dt) * r;
    t = yd + static_cast<double>(2 * n - 1) + q;
  }
  return {static_cast<real>(1.0 / t), static_cast<real>(dt / (t * t))};
}

// Phi(a) with T(a) = p^a Phi(a), and the slope d log T / da, for real a >= 1.
template <class T = real>
struct tail_value {
  T phi;
  T slope;
};

// Taylor coefficients of e^(-eps (x - b)) / x at x = b, by
// x f = e^(-eps (x - b)):  b c_n + c_(n-1) = (-eps)^n / n!.
template <class T = real>
struct euler_maclaurin_terms {
  T correction;  // f(b) / 2 - sum_m B_2m / (2m) c_(2m-1)
  T slope;       // -c_0 + c_1 / 2 - sum_m B_2m c_2m, that is e^(eps b) dT/db
};
template <class T = real>
euler_maclaurin_terms<T> reciprocal_terms(T b, T eps) noexcept {
  // Against Phi(b) >= 1 / (1 + eps b) (below), the terms after c_0 / 2 are
  // at most (eps + 1 / b)^2 / 12 < 0.05 of it for b >= 16, so that double
  // arithmetic carries them to 2^-57 of Phi; only c_0 needs the caller's
  // precision.  The recurrence runs in double for any T.
  const auto bd = static_cast<double>(b);
  const auto epsd = static_cast<double>(eps);
  const double inv_b = 1.0 / bd;
  double c = inv_b;
  double e = 1.0;
  double correction = 0.0;
  double slope = 0.0;
  // Phi(b) >= sum_i p^i e^(-i / b) / b = 1 / (b (1 - e^(-eps - 1 / b))),
  // which is at least 1 / (1 + eps b); terms below the series' tolerance of
  // that are negligible, and for large b they fall below it after a few
  // steps.
  const auto negligible = static_cast<double>(series_tolerance<T>()) / (1.0 + epsd * bd);
  for (int n = 1; n <= 24; ++n) {
    e *= -epsd * static_cast<double>(reciprocal.of[n]);
    c = (e - c) * inv_b;
    if (n == 1) {
      slope += c / 2.0;
    }
    double term;
    if (n % 2 != 0) {
      term = static_cast<double>(bernoulli_over_index[(n - 1) / 2]) * c;
      correction -= term;
    } else {
      term = static_cast<double>(bernoulli[n / 2 - 1]) * c;
      slope -= term;
    }
    if (n >= 4 && std::fabs(term) < negligible && std::fabs(c) < negligible) {
      break;
    }
  }
  const T c0 = T(1) / b;
  return {c0 / T(2) + static_cast<T>(correction), static_cast<T>(slope) - c0};
}

constexpr real euler_maclaurin_start = 16.0L;

// At b = 16, where every head summed directly ends, the Euler-Maclaurin
// terms as polynomials in eps: the recurrences above (and the entropy's, for
// e^(-eps (x - b)) log(x) / x) run once at compile time on polynomials,
// giving
//   correction = sum_j D_j eps^j, slope = sum_j S_j eps^j,
//   and the entropy's correction sum_j G_j eps^j.
// The terms fall like (eps / 2 pi)^j, so a few serve p near 1 and all 25
// p = 1/2; Horner's rule on them is a shorter chain than the recurrence.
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
// the series' tolerance of Phi(16) >= 1 / (1 + 16 eps) and of the entropy's
// sum from 16, at least log(16) Phi(16).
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

// reciprocal_terms(16, eps), 0 < eps <= log 2.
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

template <class T = real>
tail_value<T> scaled_tail(T a, T p, T eps) noexcept {
  T phi = 0;
  T dphi = 0;  // -sum p^i / (a + i)^2
  T power = 1;
  if (p < T(0.5)) {
    for (int i = 0; i < 200; ++i) {
      const T inv = T(1) / (a + static_cast<T>(i));
      const T term = power * inv;
      phi += term;
      dphi -= term * inv;
      if (term < series_tolerance<T>() * phi) {
        break;
      }
      power *= p;
    }
    return {phi, -eps + dphi / phi};
  }
  T b = a;
  while (b < static_cast<T>(euler_maclaurin_start)) {
    const T inv = T(1) / b;
    phi += power * inv;
    dphi -= power * inv * inv;
    power *= p;
    b += T(1);
  }
  const T head = phi;
  // The direct sum ends at 16 for integer a below it (b > 16 only for a
  // real a, in the quantiles' Newton steps, or a beyond 16).
  const euler_maclaurin_terms<T> em = b <= static_cast<T>(euler_maclaurin_start)
                                          ? reciprocal_terms_at_sixteen(eps)
                                          : reciprocal_terms(b, eps);
  phi += power * (scaled_e1(eps * b) + em.correction);
  // dT/da = p^a (-eps head + dphi + power * e^(eps b) dT/db)
  return {phi, (-eps * head + dphi + power * em.slope) / phi};
}

// log T(k) = log(L P(X > k)), k >= 1, p valid, eps = -log p.
inline real tail_sum_log(real k, real p, real eps) noexcept {
  const real a = k + 1.0L;
  return -eps * a + log_positive(scaled_tail(a, p, eps).phi);
}

// P(X > 1) = (L - p) / L = D / (p + D) with D = L - p, by its series below
// p = 1/16, where no logarithm is needed.
inline real tail_beyond_one(real p) noexcept {
  const real D = p < 0.0625L ? log_reciprocal_complement_minus_p(p, 0.0L) : log_reciprocal_complement(p) - p;
  return D / (p + D);
}

// log P(X > k) = -eps a + log(Phi(a) / L), a = k + 1, all in long double.
inline real log_tail_in_long_double(real a, real p) noexcept {
  const real eps = minus_log(p);
  return -eps * a + std::log(scaled_tail(a, p, eps).phi / log_reciprocal_complement(p));
}

// Below 2^53 a double holds k + 1 exactly, and double pow and log1p, each
// within an ulp, serve the upper tail; beyond (64-bit k in C++, with p
// within 1e-13 of 1) long double does.
constexpr real exact_in_double = 0x1p53L;

// P(X > k) = p^a Phi(a) / L within a few ulps: p^a and L in double, Phi
// (whose relative sensitivity to eps is at most 1) from a double eps.
inline real sf(real k, double p) noexcept {
  if (k < 2.0L) {
    return tail_beyond_one(static_cast<real>(p));
  }
  const real a = k + 1.0L;
  if (k >= exact_in_double) {
    return std::exp(log_tail_in_long_double(a, static_cast<real>(p)));
  }
  const double eps = p >= 0.5 ? -std::log1p(p - 1.0) : 0.0;  // only Euler-Maclaurin needs eps
  // p^a / L as p^k (p / L): p / L is near 1 and p^k underflows only where
  // P(X > k) does.
  const auto power = static_cast<real>(std::pow(p, static_cast<double>(k)));
  return power * (static_cast<real>(p) / static_cast<real>(log_reciprocal_complement(p))) *
         scaled_tail(a, static_cast<real>(p), static_cast<real>(eps)).phi;
}

// P(X <= k).  Where P(X > k) < 1/2, 1 - P(X > k) is exact to its last
// bits and, like the upper tail, never passes 1 nor falls as k grows.  For
// p < 1/2 that holds from k = 1 on (P(X > 1) < 0.28).  For p >= 1/2:
// - below k = 16 the head S(k) = sum_{j<=k} p^j / j is summed directly and
//   divided by L in double; P(X > k) exceeds 10^-6 there, so L's ulp cannot
//   lift the quotient above 1 (for p below 1/2 it can: glibc's log1p just
//   below p = 2^-30);
// - where y = eps (k + 1) <= 1 the upper tail exceeds about a third and
//   1 - P(X > k) would lose up to 6 bits; there the head is summed for itself,
//     S(k) = S(15) + E1(16 eps) - E1(y) + Euler-Maclaurin terms at 16 and k + 1,
//   with E1(16 eps) - E1(y) = log((k + 1) / 16) + Ein(16 eps) - Ein(y), no
//   term of which cancels;
// - elsewhere 1 - P(X > k).
inline real cdf(real k, double p) noexcept {
  if (p < 0.5) {
    return 1.0L - sf(k, p);
  }
  const real P = static_cast<real>(p);
  real head = 0.0L;
  real power = 1.0L;
  if (k < 16.0L) {
    for (int j = 1; j <= static_cast<int>(k); ++j) {
      power *= P;
      head += power * reciprocal.of[j];
    }
    return head / static_cast<real>(log_reciprocal_complement(p));
  }
  const double eps = minus_log(p);
  const real a = k + 1.0L;
  const real y = static_cast<real>(eps) * a;
  if (y > 1.0L || k >= exact_in_double) {
    return 1.0L - sf(k, p);
  }
  const auto L = static_cast<real>(log_reciprocal_complement(p));
  for (int j = 1; j <= 15; ++j) {
    power *= P;
    head += power * reciprocal.of[j];
  }
  const real b = 16.0L;
  const real from_b = reciprocal_terms_at_sixteen(static_cast<real>(eps)).correction *
                      static_cast<real>(std::exp(-16.0 * eps));
  const real from_a = reciprocal_terms(a, static_cast<real>(eps)).correction *
                      static_cast<real>(std::exp(-static_cast<double>(y)));
  head += static_cast<real>(std::log(static_cast<double>(a / b))) + ein(b * static_cast<real>(eps)) - ein(y) +
          from_b - from_a;
  return head / L;
}

// log P(X > k) = -eps (k + 1) + log(Phi / L).
// - Below k = 2^53, with eps, L and the logarithm in double: where the
//   result is at most -1/2 their errors, about 2^-54 absolutely for L and
//   the logarithm and 2^-54 y for eps y, stay within an ulp and a half of
//   it, the ulp of [1/2, 1) being 2^-53 (the terms cancel by at most
//   (k + 1) / k, at small p).
// - Where P(X > k) > e^-1/2, which needs p >= 1/2 with k < 16 or y = eps (k + 1)
//   < 1, where the cdf sums its head: log1p(-P(X <= k)), whose error is the
//   cdf's relative error times (1 - P) / (P |log P|), at most 1.3, and in
//   ulps of the result the cdf's ulps over P, at most 1.65.  Taken from
//   P = 1/e on, it would be e times the cdf's ulps, 3.5 ulps where the cdf
//   is off by one (k = 421388970, p = 1 - 82 2^-53), against an ulp and a
//   half for the double route there.  Below k = 16 the head is cheap and
//   decides; above, the first terms of E1(y) / L tell in advance.
// - For 64-bit k and for p below 2^-1000, all in long double.
constexpr real one_minus_root_e = 0xc.974d039069f6018p-5L;  // 1 - e^-1/2, where log P(X > k) = -1/2
inline real logsf(real k, double p) noexcept {
  const real P = static_cast<real>(p);
  if (k < 2.0L) {
    // Where 2^-1000 < d < 1/4 the logarithm exceeds 1.38 in magnitude and
    // the one in double is within an ulp.
    const real d = tail_beyond_one(P);
    return d < 0.25L && d > 0x1p-1000L ? static_cast<real>(std::log(static_cast<double>(d))) : std::log(d);
  }
  const real a = k + 1.0L;
  if (!(k < exact_in_double && p > 0x1p-1000)) {  // below, Phi / L <= 1 / p fits a double
    return log_tail_in_long_double(a, P);
  }
  const double eps = minus_log(p);
  const double L = log_reciprocal_complement(p);
  // For p >= 1/2, L = -log(1 - p) with 1 - p exact, from the reduced
  // logarithm to 2^-58: L in double would pass its relative rounding,
  // up to 2^-53 just above L = 32, into the result where that is near -1/2.
  const real L_exact = p >= 0.5 ? -log_reduced(static_cast<real>(1.0 - p)) : static_cast<real>(L);
  if (p >= 0.5) {
    const double y = eps * static_cast<double>(a);
    if (k < 16.0L ||
        (y <= 1.0 && -static_cast<double>(euler_gamma) - std::log(y) + y * (1.0 - 0.25 * y) > 0.6 * L)) {
      const real c = cdf(k, p);
      if (c < one_minus_root_e) {
        return std::log1p(-c);
      }
    }
  }
  // log q = log(hi) + (q - hi) / hi to 2^-100, hi = q rounded to double.
  const real q = scaled_tail(a, P, static_cast<real>(eps)).phi / L_exact;
  const auto hi = static_cast<double>(q);
  const real estimate = -static_cast<real>(eps) * a + static_cast<real>(std::log(hi)) +
                        (q - static_cast<real>(hi)) / static_cast<real>(hi);
  return estimate <= -0.5L ? estimate : std::log1p(-cdf(k, p));
}

// The quantiles invert the library's own tails, as doubles: quantile(u) is
// the smallest k with cdf(k) >= u and quantile_sf(s) the smallest k with
// sf(k) <= s, where cdf and sf are the doubles that the tail functions
// return.  Both tails are monotone in k where a quantile relies on it (every
// route of the cdf and the sf, their switches at k = 15/16, y = 1, k = 2^53
// included), except where P(k) falls below the cdf's rounding: there (k L
// beyond about 10^15, 64-bit k only) the double cdf of the head-sum route
// (y <= 1) wobbles by an ulp, and falls by one across y = 1, and the search
// returns a k with cdf(k - 1) < u <= cdf(k), near the smallest.

// The tails' relative error that a quantile allows for when it settles an
// answer without evaluating them: the cdf and the sf are within 8 ulps
// (2^-49 of their value); 2^-46 leaves a factor of 8.
constexpr double tail_error = 0x1p-46;

// The smallest k in [1, kmax] for which `holds` (the library's tail
// against the level, monotone in k) is true, or kmax when there is none.
// Newton's method on the convex, decreasing log T(a) in the real a = k + 1,
// T = L P(X > k), all in double from a start near the root of
// log T = estimate.  `tolerance(a)` bounds |log T - estimate| within which
// the library's tail at a root a, through its own error, may decide either
// way; with Newton's own uncertainty and the slope it gives the window of a
// around the root where `holds` must be asked.  A window free of integers
// settles the answer unasked, one with an integer asks there once.  A wider
// window (levels within a few ulps of 1, subnormal levels, k beyond 2^52)
// is placed by one evaluation of `offset(k)`, the log of the library's tail
// in long double over its target, and the slope: the answer is then the
// first k where the offset falls below 0, within an integer, as far as the
// long double tail shows it.  From there (or from the root where Newton has
// not converged) steps that double bracket the answer, checked by `holds`,
// and bisection closes the bracket, so the cost stays logarithmic in kmax
// whatever the guess.
template <class Holds, class Tolerance, class Offset>
real smallest_k_with_tail_log_at_most(double estimate, Tolerance tolerance_at, Holds holds, Offset offset,
                                      double p, real kmax) noexcept {
  const double eps = minus_log(p);
  // Start: T(a) is near E1(eps a) when p is near 1, near p^a / ((1 - p) a)
  // when p is small; both are solved roughly for a.
  double a;
  if (p >= 0.5) {
    double y;
    if (estimate > 0.0) {
      y = std::exp(-static_cast<double>(euler_gamma) - std::exp(estimate));
    } else {
      y = -estimate;
      for (int i = 0; i < 3; ++i) {
        y = -estimate - std::log(y + 1.0);
      }
    }
    a = y / eps;
  } else {
    const double rhs = -estimate + log_reciprocal_complement(p);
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
    const tail_value<double> tv = scaled_tail(a, p, eps);
    const double log_phi = std::log(tv.phi);
    const double g = -eps * a + log_phi - estimate;
    const double step = g / tv.slope;  // slope < 0
    slope = tv.slope;
    // The error of g in double: Phi to about 2^-47 where its E1 series
    // cancels, the other terms to 2^-52 of their size.
    const double rounding = 0x1p-44 * (1.0 + std::fabs(eps * a) + std::fabs(log_phi) + std::fabs(estimate));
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
    if (std::fabs(step) < 0.25 || (std::fabs(step) < spread && step * step < 0.0625 * a)) {
      // log T is convex with |(log T)'' / (log T)'| <= 2 / a, so the new
      // iterate is within step^2 / a of the root; the arithmetic in double
      // adds its error, and the tails' error their share, both carried
      // through the slope (twice, for its change across the window).  A
      // window wider than the step is placed from the long double tail,
      // whose straight extrapolation from within sqrt(a) / 4 is off by
      // less than a quarter.
      width = step * step / a + spread;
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
  const auto settles = [&](real k) { return k >= kmax || holds(k); };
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
      const real from = k;
      const real off = offset(from);
      if (std::isfinite(off)) {
        k = clamped(from + std::ceil(off / static_cast<real>(-slope)));
      }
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

// The smallest k >= 1 with sf(k) <= s, the sf as the library rounds it.
// The sf is within tail_error of its value; below 2^-1022 it loses its
// relative precision only through p^k, a subnormal double within 2^-1075,
// times (p / L) Phi(a) <= 1 there, and its own rounding: 2^-1068 covers
// both.
inline real quantile_sf(double s, double p, real kmax) noexcept {
  if (!valid_quantile(s, p)) {
    return 0.0L;
  }
  if (!std::isgreater(s, 0.0)) {
    return kmax;
  }
  const double estimate = std::log(s) + std::log(log_reciprocal_complement(p));
  const double tolerance = log_tolerance(tail_error + 0x1p-1068 / s);
  const auto holds = [s, p](real k) { return static_cast<double>(sf(k, p)) <= s; };
  const auto offset = [s, p](real k) { return log_ratio(sf(k, p), static_cast<real>(s)); };
  return smallest_k_with_tail_log_at_most(
      estimate, [tolerance](double) { return tolerance; }, holds, offset, p, kmax);
}

// The smallest k with cdf(k) >= u, the cdf as the library rounds it.  The
// cdf is 1 - P(X > k) in long double where the upper tail is below 1/2,
// except for p >= 1/2 below k = 16 or where y = eps (k + 1) <= 1, where it
// sums its head; so its value before rounding is within tail_error of the
// upper tail, the long double's rounding in [1/2, 1) (a quarter of its
// epsilon; twice that allowed), and where it sums its head tail_error of
// itself.  Rounded, it reaches u where that value reaches the
// midpoint of u and the double below it: for u >= 1/2 the target of the
// upper tail is 1 - u plus half that gap, exact in double, which near u = 1
// moves the root by up to log 1.5 in log T.
inline real quantile(double u, double p, real kmax) noexcept {
  if (!valid_quantile(u, p)) {
    return 0.0L;
  }
  if (!std::isless(u, 1.0)) {
    return kmax;
  }
  const double upper = u >= 0.5 ? (1.0 - u) + 0.5 * (u - std::nextafter(u, 0.0)) : 1.0 - u;
  const double estimate = (u >= 0.5 ? std::log(upper) : std::log1p(-u)) + std::log(log_reciprocal_complement(p));
  const double eps = minus_log(p);
  const double rounding = 0.5 * static_cast<double>(std::numeric_limits<real>::epsilon()) / upper;
  const auto tolerance_at = [=](double a) {
    const bool head = p >= 0.5 && (a < 17.5 || eps * a <= 1.0625);
    return log_tolerance(tail_error + rounding + (head ? tail_error * u / upper : 0.0));
  };
  const auto holds = [u, p](real k) { return static_cast<double>(cdf(k, p)) >= u; };
  // 1 - P(X > k) rounds to long double and then to double: to u or above
  // where it reaches the midpoint m (a long double) and the tie at m goes
  // to u, that is for an even u from half a long double ulp below m on,
  // for an odd u from half an ulp above it.
  const real half_ulp = (bits_of(u) & 1U) == 0 ? 0.25L * std::numeric_limits<real>::epsilon()
                                                 : -0.25L * std::numeric_limits<real>::epsilon();
  const real beside_rounding = static_cast<real>(upper) + half_ulp;
  const auto offset = [beside_rounding, p](real k) { return log_ratio(sf(k, p), beside_rounding); };
  return smallest_k_with_tail_log_at_most(estimate, tolerance_at, holds, offset, p, kmax);
}

// Moments from r = p / L and d = 1 - r = (L - p) / L, which keeps the
// relative precision of the small central moments at small p:
//   mean = r / (1 - p),  variance = r d / (1 - p)^2,
//   skewness = (p - d + 2 d^2) / (sqrt(r) d^(3/2)),
//   excess kurtosis = (p^2 + d (1 + 4 p) - 3 d^2 + 3 d^3) / (r d^2) - 3.
struct moment_parts {
  real p, w, r, d, L, L_minus_p;
};
inline moment_parts parts(double p) noexcept {
  const real P = static_cast<real>(p);
  const real L = log_reciprocal_complement(P);
  const real D = log_reciprocal_complement_minus_p(P, L);
  return {P, 1.0L - P, P / L, D / L, L, D};
}
inline real mean(double p) noexcept {
  const moment_parts m = parts(p);
  return m.r / m.w;
}
inline real variance(double p) noexcept {
  const moment_parts m = parts(p);
  return m.r * m.d / (m.w * m.w);
}
inline real skewness(double p) noexcept {
  const moment_parts m = parts(p);
  return (m.p - m.d + 2.0L * m.d * m.d) / (std::sqrt(m.r) * m.d * std::sqrt(m.d));
}
inline real kurtosis_excess(double p) noexcept {
  const moment_parts m = parts(p);
  const real d = m.d;
  return (m.p * m.p + d * (1.0L + 4.0L * m.p) + d * d * (3.0L * d - 3.0L)) / (m.r * d * d) - 3.0L;
}

// log(k) / k for k < 73.
struct log_over_table {
  real of[73]{};
  constexpr log_over_table() {
    for (int k = 1; k < 73; ++k) {
      of[k] = log_of[k] / static_cast<real>(k);
    }
  }
};
inline constexpr log_over_table log_over{};

// log(16) E1(y) + K(y), y <= 6, the integral of the entropy's sum from 16
// on (without the factor e^-y of scaled_e1_and_k, which p^16 would undo):
//   -log(16) g + g^2 / 2 + pi^2 / 12 + sum_n (-1)^(n+1) y^n (n log 16 - 1) / (n^2 n!),
// g = log y + gamma, the two series of E1 and K as one, with tabulated
// coefficients, in its odd and even powers side by side (as ein), cut by
// the quarter binade of y where its terms fall below 2^-66: the sum's
// cancellation, to 2^-15 of its terms at y = 6, leaves 2^-57 of the
// entropy's sum, which is at least log(16) Phi(16) there.
constexpr int entropy_series_terms = 48;  // 6^48 / 48! < 2^-70
struct entropy_series_table {
  real coefficient[entropy_series_terms + 1]{};
  int terms[67 * 4]{};  // quarter binades of y, 2^-64 <= y < 8
  constexpr entropy_series_table() {
    real factorial = 1.0L;
    for (int n = 1; n <= entropy_series_terms; ++n) {
      factorial *= static_cast<real>(n);
      const auto nn = static_cast<real>(n);
      coefficient[n] = (nn * log_of[16] - 1.0L) / (nn * nn * factorial);
    }
    real binade_start = 0x1p-64L;
    for (int i = 0; i < 67; ++i) {
      if (i > 0) {
        binade_start *= 2.0L;
      }
      for (int m = 0; m < 4; ++m) {
        const real top = binade_start * (1.0L + static_cast<real>(m + 1) / 4.0L);
        int n = 1;
        real power = top;
        while (n < entropy_series_terms && power * coefficient[n] >= tiny_relative) {
          ++n;
          power *= top;
        }
        terms[4 * i + m] = n;
      }
    }
  }
};
inline constexpr entropy_series_table entropy_series{};

inline real entropy_tail_integral_series(real y) noexcept {
  const int q = quarter_binade(static_cast<double>(y)) + 4 * 64;
  const int n = entropy_series.terms[q < 0 ? 0 : (q > 67 * 4 - 1 ? 67 * 4 - 1 : q)];
  const real z = y * y;
  real even = 0.0L;
  real odd = 0.0L;
  int top = n;
  if (top % 2 == 0) {
    odd = entropy_series.coefficient[top];
    --top;
  }
  for (int m = top; m >= 1; m -= 2) {
    even = even * z + entropy_series.coefficient[m];
    if (m > 1) {
      odd = odd * z + entropy_series.coefficient[m - 1];
    }
  }
  const real g = log_reduced(y) + euler_gamma;
  return y * (even - y * odd) + g * (0.5L * g - log_of[16]) + pi_squared_over_12;
}

// The entropy's coefficients at 16 in double.
struct sixteen_entropy_double_table {
  double G[sixteen_degree + 1]{};
  constexpr sixteen_entropy_double_table() {
    for (int j = 0; j <= sixteen_degree; ++j) {
      G[j] = static_cast<double>(sixteen.G[j]);
    }
  }
};
inline constexpr sixteen_entropy_double_table sixteen_entropy_in_double{};

// G = sum_{k>=2} p^k log(k) / k.  Directly for p < 1/2; above, directly to
// k = 15 and by Euler-Maclaurin from b = 16 on f(x) = e^(-eps x) log(x) / x,
// whose integral is e^(-eps b) (log(b) e^y E1(y) + e^y K(y)), y = eps b.
inline real sum_log_k_over_k(real p, real eps) noexcept {
  real sum = 0.0L;
  real power = p;
  if (p < 0.5L) {
    for (int k = 2; k < 73; ++k) {
      power *= p;
      const real term = power * log_over.of[k];
      sum += term;
      if (term < tiny_relative * sum) {
        break;
      }
    }
    return sum;
  }
  for (int k = 2; k < 16; ++k) {
    power *= p;
    sum += power * log_over.of[k];
  }
  power *= p;  // p^16
  const real b = euler_maclaurin_start;
  // The Euler-Maclaurin terms at 16, at most log(16) / 32 against the sum
  // from 16 on, which is at least log(16) Phi(16) >= log(16) / (1 + 16 eps),
  // in double to 2^-56 of it: 2^-57 of the sum at most.
  const auto eps_double = static_cast<double>(eps);
  double correction = 0.0;
  for (int j = sixteen_degrees<double>.entropy[sixteen_index(eps_double)]; j >= 0; --j) {
    correction = correction * eps_double + sixteen_entropy_in_double.G[j];
  }
  const real y = eps * b;
  if (y <= 6.0L) {
    return sum + entropy_tail_integral_series(y) + power * static_cast<real>(correction);
  }
  const e1_and_k ek = scaled_e1_and_k(y);
  return sum + power * (log_of[16] * ek.e1 + ek.k + static_cast<real>(correction));
}

// The p whose mean is m: with t = -log(1 - p) the mean is (e^t - 1) / t, so
// phi(t) = (e^t - 1) / t - 1 = m - 1, an increasing convex function of t,
// solved by Newton's method (monotone from above) from a start by its
// series (small m - 1) or by t = log(m t) (large m).
inline real fit_phi(real t, real& slope) noexcept {
  if (t < 0.0625L) {
    // phi = sum_{n>=1} t^n / (n+1)!, phi' = sum_{n>=1} n t^(n-1) / (n+1)!;
    // fourteen terms reach 2^-66 of the sum.
    real s = 0.0L;
    real ds = 0.0L;
    real power = 1.0L;      // t^(n-1)
    real factorial = 1.0L;  // (n+1)!
    for (int n = 1; n <= 14; ++n) {
      factorial *= static_cast<real>(n + 1);
      ds += static_cast<real>(n) * power / factorial;
      power *= t;
      s += power / factorial;
    }
    slope = ds;
    return s;
  }
  const real em1 = std::expm1(t);
  slope = ((t - 1.0L) * em1 + t) / (t * t);
  return em1 / t - 1.0L;
}

inline real fit(double mean_value) noexcept {
  if (std::isnan(mean_value) || std::isless(mean_value, 1.0)) {
    return std::numeric_limits<real>::quiet_NaN();
  }
  // From m = 1e15 on the root t exceeds 38, so 1 - p = e^-t < 2^-55 and p
  // rounds to 1; Newton's iterates would overflow expm1 for the largest m.
  if (!std::isless(mean_value, 1e15)) {
    return 1.0L;
  }
  const real m = static_cast<real>(mean_value);
  const real d = m - 1.0L;
  if (!(d > 0.0L)) {
    return 0.0L;
  }
  // The start, in double: the inverse series of phi = t/2 + t^2/6 + ...
  // for small m - 1, else t = log(m t + 1) iterated.
  const double dd = static_cast<double>(d);
  double td;
  if (dd < 0.5) {
    td = 2.0 * dd - (4.0 / 3.0) * dd * dd;
  } else {
    td = std::log(mean_value);
    for (int i = 0; i < 4; ++i) {
      td = std::log(mean_value * td + 1.0);
    }
  }
  // Newton's method in double to about an ulp, then one step in long double.
  for (int i = 0; i < 100; ++i) {
    double slope;
    double phi;
    if (td < 0.0625) {
      real ls;
      phi = static_cast<double>(fit_phi(static_cast<real>(td), ls));
      slope = static_cast<double>(ls);
    } else {
      const double em1 = std::expm1(td);
      slope = ((td - 1.0) * em1 + td) / (td * td);
      phi = em1 / td - 1.0;
    }
    const double step = (phi - dd) / slope;
    const double next = td - step;
    td = next > 0.0 ? next : 0.5 * td;
    if (std::fabs(step) <= td * 0x1p-50) {
      break;
    }
  }
  // From within an ulp of double, one step of the quadratically convergent
  // iteration reaches the precision of long double.
  real t = static_cast<real>(td);
  real slope;
  t -= (fit_phi(t, slope) - d) / slope;
  return -std::expm1(-t);
}

}  // namespace qor::detail::logarithmic

#endif  // QOR_DETAIL_LOGARITHMIC_FUNCTIONS_HPP
