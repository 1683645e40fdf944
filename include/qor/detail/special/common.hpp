// What the special functions of qor/detail/special/ share: the type their
// sums are carried in (long double, 64 bits on x86-64), Euler's gamma and
// pi^2 / 12, the share of its sum at which a series stops, the reciprocals
// 1 / n for n < 65 and the logarithms log k for k < 73, and where a
// positive double lies, read from its bits.
//
// The constants and log k are hexadecimal literals of the values rounded to
// nearest in long double, from quad precision; 1 / n is rounded once by the
// compiler.  Where long double is double they round once more, to double.
// binade and quarter_binade read the exponent field of a positive finite
// double: for a normal y, 2^e <= y < 2^(e + 1) with e = binade(y), and a
// subnormal has e = -1023.
#ifndef QOR_DETAIL_SPECIAL_COMMON_HPP
#define QOR_DETAIL_SPECIAL_COMMON_HPP

#include "qor/detail/requirements.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qor::detail::special {

using real = long double;

constexpr real euler_gamma = 0x9.3c467e37db0c7a5p-4L;
constexpr real pi_squared_over_12 = 0xd.28d3312983e9918p-4L;
constexpr real tiny_relative = 0x1p-66L;  // a series stops below this share of its sum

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

// Series stop below this share of their sum: 2^-66 for long double, 2^-56
// for double (where a result need only locate a root).
template <class T>
constexpr T series_tolerance() noexcept {
  return std::numeric_limits<T>::digits >= 64 ? static_cast<T>(tiny_relative) : static_cast<T>(0x1p-56);
}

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

// How many terms of a series sum_{n>=1} c_n y^n serve y in each quarter
// binade [2^e (1 + m / 4), 2^e (1 + (m + 1) / 4)), e = -64 .. -65 + binades,
// m = 0 .. 3, at index 4 (e + 64) + m: the first n, at most `most`, whose
// term at the quarter's top falls below `tolerance`.
template <int binades>
struct quarter_binade_terms {
  int terms[static_cast<std::size_t>(binades) * 4]{};
  constexpr quarter_binade_terms(const real* coefficient, int most, real tolerance) {
    real binade_start = 0x1p-64L;
    for (int i = 0; i < binades; ++i) {
      if (i > 0) {
        binade_start *= 2.0L;
      }
      for (int m = 0; m < 4; ++m) {
        const real top = binade_start * (1.0L + static_cast<real>(m + 1) / 4.0L);
        int n = 1;
        real power = top;
        while (n < most && power * coefficient[n] >= tolerance) {
          ++n;
          power *= top;
        }
        terms[4 * i + m] = n;
      }
    }
  }
  // The terms for y > 0, the quarters below 2^-64 and above the table's
  // last taking its ends.
  int of(double y) const noexcept {
    const int q = quarter_binade(y) + 4 * 64;
    return terms[q < 0 ? 0 : (q > binades * 4 - 1 ? binades * 4 - 1 : q)];
  }
};

}  // namespace qor::detail::special

#endif  // QOR_DETAIL_SPECIAL_COMMON_HPP
