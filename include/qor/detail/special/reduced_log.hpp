// The natural logarithm of a long double at a fifth of the cost of the
// long double log, from a table of log j and a short series:
//
//   log y = (e - 5) log 2 + log j + log1p(t),   y = 2^e m, 1 <= m < 2,
//
// with j the integer nearest 32 m and t = (32 m - j) / j, |t| <= 1/64.
// log_reduced(y) is within 2^-62 (1 + |log y|) of log y absolutely (the
// series cut below 2^-63, its part in double rounded below 2^-65, the
// table's entries and the long double sum of terms up to |log y|) for y > 0
// whose double rounding is a normal double.  The cancellations it serves (the E1
// series near its zero, comparisons of the logarithms of sums) need an
// absolute error, not a relative one: near y = 1 the result is small and
// its relative error larger.  log_reduced_of_double forms the reduction of
// a double in double; log_carried and log1p_carried give log and log1p of a
// long double from the double functions, for results rounded to double.
#ifndef QOR_DETAIL_SPECIAL_REDUCED_LOG_HPP
#define QOR_DETAIL_SPECIAL_REDUCED_LOG_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "qor/detail/special/common.hpp"

namespace qor::detail::special {

// log y for long double y > 0 to about 2^-62 (1 + |log y|): with
// y = 2^e m, 1 <= m < 2, and j the integer nearest 32 m,
//   log y = (e - 5) log 2 + log j + log1p(t),  t = (32 m - j) / j,
// where |t| <= 1/64; log j comes from the table, and
//   log1p(t) = t - t^2 / 2 + t^3 / 3 - ... - t^8 / 8 + t^9 / 9
// (the next term below 2^-63) has t in long double and the rest, below
// 2^-13, in double, whose roundings are below 2^-65.  A fifth of the time
// of the long double log: for the E1 series, which needs log y to 2^-58
// where it cancels, and comparisons of the logarithm of a sum, which need it
// to a small share of an ulp of the sum.  log_of_reduction sums the terms.
inline real log_of_reduction(int e, int j, real t) noexcept {
  const auto td = static_cast<double>(t);
  // -t^2 / 2 + t^3 / 3 - ...: its odd and even powers in two chains of t^2.
  const double z = td * td;
  const double even = -0.5 + z * (-0.25 + z * (-1.0 / 6.0 + z * -0.125));        // -t^2 (1/2 + t^2 / 4 + ...)
  const double odd = 1.0 / 3.0 + z * (0.2 + z * (1.0 / 7.0 + z * (1.0 / 9.0)));  // t^3 (1/3 + t^2 / 5 + ...)
  const double rest = z * (even + td * odd);
  return static_cast<real>(e - 5) * log_of[2] + log_of[j] + (t + static_cast<real>(rest));
}
inline real log_reduced(real y) noexcept {
  const int e = binade(static_cast<double>(y));
  const std::uint64_t unscale_bits = static_cast<std::uint64_t>(1023 - e) << 52;
  double unscale = 0.0;
  std::memcpy(&unscale, &unscale_bits, sizeof unscale);
  const real m32 = y * static_cast<real>(unscale) * 32.0L;  // exact: scaled by powers of two
  const auto m32_rounded = static_cast<double>(m32);
  int j = static_cast<int>(m32_rounded);  // truncation is the floor: m32 > 0
  j += m32_rounded - static_cast<double>(j) >= 0.5 ? 1 : 0;
  return log_of_reduction(e, j, (m32 - static_cast<real>(j)) * reciprocal.of[j]);
}

// The same for a normal double y with the reduction in double, for sums
// that need log y to 2^-57 or so: 32 m and 32 m - j are exact, and t, their
// quotient by j, is within 2^-53 of itself, 2^-59; the result within
// 2^-58.5 + 2^-62 |log y|, without long double products.
inline real log_reduced_of_double(double y) noexcept {
  const int e = binade(y);
  const std::uint64_t scale_bits = static_cast<std::uint64_t>(1023 + 5 - e) << 52;
  double scale = 0.0;
  std::memcpy(&scale, &scale_bits, sizeof scale);
  const double m32 = y * scale;   // exact: scaled by a power of two
  int j = static_cast<int>(m32);  // truncation is the floor: m32 > 0
  j += m32 - static_cast<double>(j) >= 0.5 ? 1 : 0;
  return log_of_reduction(e, j, static_cast<real>((m32 - static_cast<double>(j)) / static_cast<double>(j)));
}

// log(64 / j) for j = 32 .. 64, to the last bit of long double (from quad
// precision): the table of minus_log_upper_half, whose entries are the
// logarithm's leading part themselves, not a difference of two logarithms
// near 4 (log 64 - log j, whose roundings are 2^-62 absolutely, 2^-55 of
// log(64 / 63)).
constexpr real log_of_64_over[33] = {
    0xb.17217f7d1cf79acp-4L, 0xa.991713433c2b999p-4L, 0xa.1ecff97c91e267bp-4L,
    0x9.a81456cec642e10p-4L, 0x9.34b1089a6dc93c2p-4L, 0x8.c47720791e53314p-4L,
    0x8.573b71682a7d21bp-4L, 0xf.d9ac57bd244217fp-5L, 0xf.0a450d139366ca7p-5L,
    0xe.3ffce3a2aa64922p-5L, 0xd.7a94a92466e833bp-5L, 0xc.b9d1a189ab56e76p-5L,
    0xb.fd7d1dec0a8df6fp-5L, 0xb.45641f4e350a0d3p-5L, 0xa.9157039c51ebe71p-5L,
    0x9.e1293b9998c1daap-5L, 0x9.34b1089a6dc93c2p-5L, 0x8.8bc74113f23def2p-5L,
    0xf.cc8e3659d9bcbedp-6L, 0xe.881bf932af3dac1p-6L, 0xd.49f69e456cf1b79p-6L,
    0xc.11e0b2a8d1e0ddcp-6L, 0xa.dfa035aa1ed8fdcp-6L, 0x9.b2fe580ac80b17dp-6L,
    0x8.8bc74113f23def2p-6L, 0xe.d393b1c22351280p-7L, 0xc.99af2eaca4c4571p-7L,
    0xa.6988ae903f562edp-7L, 0x8.42cc5acf1d03445p-7L, 0xc.4a550a4fd9a19a9p-8L,
    0x8.20aec4f3a222381p-8L, 0x8.102b2c49ac23a50p-9L, 0.0L,
};

// eps = -log p for 1/2 <= p < 1 to 2^-60 of itself (any such double p):
// with j the integer nearest 64 p and t = (64 p - j) / j, |t| <= 1/64,
//   -log p = log(64 / j) - log1p(t),
// log(64 / j) from the table, 64 p - j exact in double, t its product with
// 1 / j in long double (2^-63 of t), log1p(t)'s terms after the first in
// double as log_of_reduction sums them (a few 2^-53 of t^2 / 2, which is at
// most 1/128 of eps: 2^-60 of it, measured 2^-60.3 at 64 p = 63.5; the
// series cut at t^10 / 10).  Nothing cancels: log(64 / j) >= 1/63 >= 2 |t|
// for j < 64, and t = p - 1 exactly for j = 64.  For the tails beyond y = 1/4, whose sum Phi passes
// the relative error of eps into the result unamplified: the double
// log1p's rounding there was up to 2^-53 of it.
inline real minus_log_upper_half(double p) noexcept {
  const double m64 = p * 64.0;    // exact: a power of two
  int j = static_cast<int>(m64);  // truncation is the floor: m64 > 0
  j += m64 - static_cast<double>(j) >= 0.5 ? 1 : 0;
  const real t = static_cast<real>(m64 - static_cast<double>(j)) * reciprocal.of[j];
  const auto td = static_cast<double>(t);
  const double z = td * td;
  const double even = -0.5 + z * (-0.25 + z * (-1.0 / 6.0 + z * -0.125));
  const double odd = 1.0 / 3.0 + z * (0.2 + z * (1.0 / 7.0 + z * (1.0 / 9.0)));
  const double rest = z * (even + td * odd);
  return log_of_64_over[j - 32] - (t + static_cast<real>(rest));
}

// log x and log1p(z) of a long double to within the double function's
// rounding of the result and 2^-64 of it, at a fifth of the time of the long
// double functions, for results that are rounded to double: with hi the
// double nearest the argument and lo the remainder, |lo| <= 2^-53 |hi|,
//   log x = log hi + lo / hi,   log1p(z) = log1p(hi) + lo / (1 + hi),
// whose neglected second-order terms are below 2^-105 of the result for
// x > 0 whose double is normal and -1/2 <= z < 1.
// log_carried_parts gives the two terms apart, for a caller that adds
// others to them before their sum.
struct carried_log {
  double of_double;  // log hi
  double carried;    // lo / hi
};
inline carried_log log_carried_parts(real x) noexcept {
  const auto hi = static_cast<double>(x);
  const auto lo = static_cast<double>(x - static_cast<real>(hi));
  const double carried = lo / hi;
  return {std::log(hi), carried};
}
inline real log_carried(real x) noexcept {
  const carried_log parts = log_carried_parts(x);
  return static_cast<real>(parts.of_double) + static_cast<real>(parts.carried);
}
inline real log1p_carried(real z) noexcept {
  const auto hi = static_cast<double>(z);
  const auto lo = static_cast<double>(z - static_cast<real>(hi));
  return static_cast<real>(std::log1p(hi)) + static_cast<real>(lo / (1.0 + hi));
}

}  // namespace qor::detail::special

#endif  // QOR_DETAIL_SPECIAL_REDUCED_LOG_HPP
