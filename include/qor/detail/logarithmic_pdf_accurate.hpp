// The logarithmic distribution's probability function to within 2 ulps,
// behind qor_ran_logarithmic_pdf_accurate and qor::pdf alike:
//
//   P(k) = p^(k-1) * p / (k L),   L = -log(1 - p).
//
// Ordered this way nothing underflows while P(k) is representable: p / (k L)
// <= 1 and never leaves the range of long double, so P(k) <= p^(k-1) and
// p^(k-1) underflows only where P(k) does.  p^(k-1) comes from the double
// pow (within 0.52 ulp in glibc), everything else is carried in long double
// (64 bits on x86-64) to within a few 2^-64 and rounded to double once: the
// error is the pow's, up to 1.04 ulps of the result where the binades of
// p^(k-1) and P(k) fall apart, plus the final half ulp.  A subnormal result
// is within the same ulps of the subnormal spacing 2^-1074.  Where long
// double is double (some ABIs) the same code gives up to about 2.5 ulps.
#ifndef QOR_DETAIL_LOGARITHMIC_PDF_ACCURATE_HPP
#define QOR_DETAIL_LOGARITHMIC_PDF_ACCURATE_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "qor/detail/logarithmic_common.hpp"

namespace qor::detail::logarithmic {

// log(j / 64) for j = 32 .. 64, rounded to long double (from quad precision).
constexpr real log_of_sixty_fourth[33] = {
    -0xb.17217f7d1cf79acp-4L, -0xa.991713433c2b999p-4L, -0xa.1ecff97c91e267bp-4L,
    -0x9.a81456cec642e1p-4L,  -0x9.34b1089a6dc93c2p-4L, -0x8.c47720791e53314p-4L,
    -0x8.573b71682a7d21bp-4L, -0xf.d9ac57bd244217fp-5L, -0xf.0a450d139366ca7p-5L,
    -0xe.3ffce3a2aa64922p-5L, -0xd.7a94a92466e833bp-5L, -0xc.b9d1a189ab56e76p-5L,
    -0xb.fd7d1dec0a8df6fp-5L, -0xb.45641f4e350a0d3p-5L, -0xa.9157039c51ebe71p-5L,
    -0x9.e1293b9998c1daap-5L, -0x9.34b1089a6dc93c2p-5L, -0x8.8bc74113f23def2p-5L,
    -0xf.cc8e3659d9bcbedp-6L, -0xe.881bf932af3dac1p-6L, -0xd.49f69e456cf1b79p-6L,
    -0xc.11e0b2a8d1e0ddcp-6L, -0xa.dfa035aa1ed8fdcp-6L, -0x9.b2fe580ac80b17dp-6L,
    -0x8.8bc74113f23def2p-6L, -0xe.d393b1c2235128p-7L,  -0xc.99af2eaca4c4571p-7L,
    -0xa.6988ae903f562edp-7L, -0x8.42cc5acf1d03445p-7L, -0xc.4a550a4fd9a19a9p-8L,
    -0x8.20aec4f3a222381p-8L, -0x8.102b2c49ac23a5p-9L,  0x0p+0L,
};

// 1 / j for j = 32 .. 64 in double, for the double copy of s.
struct reciprocal_double_table {
  double of[33]{};
  constexpr reciprocal_double_table() {
    for (int j = 32; j <= 64; ++j) {
      of[j - 32] = 1.0 / j;
    }
  }
};
constexpr reciprocal_double_table reciprocal_double{};

// log1p(s) for |s| <= 2^-6 (1 + 2^-51), to 2^-63 relative: Taylor's series
// to s^10 (the rest is below s^10 / 11 < 2^-63.5 of s), as s - s^2 / 2 in
// long double plus x^3 q(x) in double, x = s to 2^-52, which is below
// 2^-13.5 of s, so that its roundings, a few 2^-53 of it, stay below 2^-64
// of s.  q is evaluated in Estrin's form, three multiply-add levels deep
// instead of eight, and x comes separately in double so that the two parts
// run side by side.
inline real log1p_small(real s, double x) noexcept {
  const double x2 = x * x;
  const double x4 = x2 * x2;
  const double q01 = 1.0 / 3 - 0.25 * x;
  const double q23 = 0.2 - (1.0 / 6) * x;
  const double q45 = 1.0 / 7 - 0.125 * x;
  const double q67 = 1.0 / 9 - 0.1 * x;
  const double q = (q01 + q23 * x2) + (q45 + q67 * x2) * x4;
  return (s - 0.5L * (s * s)) + static_cast<real>(x2 * x * q);
}

// L = -log(1 - p) for 0 < p < 1 to a few 2^-64 relative, at the cost of a
// few double operations and a short polynomial.  1 - p = h + l exactly
// (Fast2Sum; l = 0 for p >= 1/2, where 1 - p is exact), and with
// h = 2^e m, 1/2 <= m < 1, and j the integer nearest 64 m,
//
//   log(1 - p) = e log 2 + log(j / 64) + log1p(s),
//   s = (1 - p) / (2^e j / 64) - 1 = (64 m - j + 2^(6-e) l) / j,
//
// where |s| <= 1/64 (1 + 2^-51), so that log1p(s) is a short series kept to
// full relative precision; log(j / 64) comes from the table.  j and
// 64 m - j = r 2^-47 come from the bits of h; r and 2^(6-e) l are exact,
// their sum is rounded once in long double and multiplied by 1 / j from the
// table: s to 2^-63, with no division.  For p <= 1/2, h lies in [1/2, 1)
// and e = 0: L is the table's entry, rounded once, and the series, and for
// p <= 1/128 (j = 64) the series alone, which keeps the relative precision
// of small p down to subnormal p.  For p < 2^-54, h = 1 = 2^1 (1/2),
// e log 2 + log(32 / 64) is 0 exactly and s = l = -p.  For p > 1/2 both
// terms have the sign of log(1 - p).
inline real log_reciprocal_complement_accurate(double p) noexcept {
  const double h = 1.0 - p;
  const double l = -p - (h - 1.0);  // exact: h - 1 is exact (Sterbenz)
  const std::uint64_t bits = bits_of(h);
  const int e = static_cast<int>((bits >> 52) & 0x7ffU) - 1022;  // h >= 2^-53 is normal
  // 64 m = 32 + f 2^-47 with the 52 fraction bits f; j = 32 + f / 2^47
  // rounded half up, r = f - (j - 32) 2^47, |r| <= 2^46.
  const std::uint64_t f = bits & 0x000fffffffffffffULL;
  const std::uint64_t above = (f + (std::uint64_t{1} << 46)) >> 47;
  const int j = 32 + static_cast<int>(above);
  const auto r = static_cast<std::int64_t>(f) - static_cast<std::int64_t>(above << 47);
  // l is nonzero only for p < 1/2, where e is 0, or 1 at h = 1.
  const double l_scale = e > 0 ? 32.0 : 64.0;
  const real s = (static_cast<real>(r) * 0x1p-47L + static_cast<real>(l) * static_cast<real>(l_scale)) *
                 reciprocal.of[j];
  const double x = (static_cast<double>(r) * 0x1p-47 + l * l_scale) * reciprocal_double.of[j - 32];
  return -((static_cast<real>(e) * log_of[2] + log_of_sixty_fourth[j - 32]) + log1p_small(s, x));
}

// P(k) for k >= 1 (a whole number up to 2^64 - 1) and 0 < p < 1, in long
// double, to be rounded once.  p^(k-1) is the double pow while k - 1 is
// exact in double (k <= 2^53 + 1); beyond, where p^(k-1) is representable
// only for 1 - p < 10^-13, the long double pow takes the exact exponent.
// L_of() gives L = log_reciprocal_complement_accurate(p), asked for only
// where P(k) does not underflow: on each call, or once for many k.
template <class LOf>
real pdf_at(real k, double p, LOf L_of) noexcept {
  real power = 1.0L;
  if (k > 1.0L) {
    const real exponent = k - 1.0L;
    power = exponent <= 0x1p53L ? static_cast<real>(std::pow(p, static_cast<double>(exponent)))
                                : std::pow(static_cast<real>(p), exponent);
  }
  if (power <= 0.0L) {
    return 0.0L;  // p^(k-1) <= 2^-1075, and P(k) below it rounds to 0 too
  }
  const real P = static_cast<real>(p);
  return power * P / (k * L_of());
}
inline real pdf(real k, double p) noexcept {
  return pdf_at(k, p, [p] { return log_reciprocal_complement_accurate(p); });
}

}  // namespace qor::detail::logarithmic

#endif  // QOR_DETAIL_LOGARITHMIC_PDF_ACCURATE_HPP
