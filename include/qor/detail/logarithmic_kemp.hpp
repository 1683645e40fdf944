// Kemp's accelerated generator (algorithm LK) for the logarithmic series
// distribution, shared by the C function qor_ran_logarithmic and by
// qor::logarithmic_distribution.
//
// A. W. Kemp, "Efficient generation of logarithmically distributed
// pseudo-random variables", Applied Statistics 30 (1981) 249-253.
//
// With c = log(1 - p): draw v; if v >= p the result is 1.  Otherwise draw u,
// let q = 1 - exp(c u) = 1 - (1 - p)^u and return 1 + floor(log v / log q),
// so that P(X > k) = integral over u in (0, 1) of (1 - (1 - p)^u)^k, the
// tail of the logarithmic law.  The two most frequent outcomes of that
// second stage, 1 (v > q) and 2 (q^2 < v <= q), are settled by comparisons
// alone, without the two logarithms.
//
// The arithmetic is prescribed to the bit: c is the plain logarithm of
// 1.0 - p and q is 1.0 minus the plain exponential (no log1p/expm1), the
// square is the product q * q, and 1.0 is added after the quotient.  None of
// these expressions has a multiply-add shape, so FMA contraction cannot
// change them either.
#ifndef QOR_DETAIL_LOGARITHMIC_KEMP_HPP
#define QOR_DETAIL_LOGARITHMIC_KEMP_HPP

#include <cmath>
#include <limits>
#include <type_traits>

#include "qor/detail/requirements.hpp"

#if defined(__GNUC__) || defined(__clang__)
#define QOR_DETAIL_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define QOR_DETAIL_NOINLINE __declspec(noinline)
#else
#define QOR_DETAIL_NOINLINE
#endif

namespace qor::detail {

// Converts the real variate 1 + log v / log q to IntType without undefined
// behaviour.  Sums in [1, 2^digits) are truncated toward zero.  Sums at or
// above 2^digits, and -infinity (log q == 0 because q rounded to 1.0, as for
// p = 1), are variates beyond the type and saturate to max(), never wrap.
// A NaN sum, which only generator values outside the unit interval produce,
// gives 1, the value every other out-of-domain path gives.  Finite sums below
// 1 cannot arise (both logarithms are negative when they are finite) and are
// given 1 as well.
//
// Kept out of line: inlined, its constants crowd the registers of the draw
// loop and slow the frequent paths by a fifth, while the call costs nothing
// next to the two logarithms that come before it.
template <class IntType>
QOR_DETAIL_NOINLINE IntType saturating_variate(double sum) noexcept {
  static_assert(std::is_integral<IntType>::value && std::is_unsigned<IntType>::value &&
                    !std::is_same<IntType, bool>::value,
                "the variate type must be an unsigned integer type");
  constexpr int digits = std::numeric_limits<IntType>::digits;
  // 2^digits, exact in double: twice the power of two below it.
  constexpr double limit = 2.0 * static_cast<double>(static_cast<unsigned long long>(1) << (digits - 1));
  constexpr IntType top = std::numeric_limits<IntType>::max();
  // Quiet comparisons: a NaN sum must not raise FE_INVALID here, where no
  // operation of the algorithm would.
  if (std::isgreaterequal(sum, 1.0)) {
    return std::isless(sum, limit) ? static_cast<IntType>(sum) : top;
  }
  if (std::isinf(sum) && std::signbit(sum)) {
    return top;
  }
  return 1;
}

// One variate with parameter p, given c = log(1.0 - p) and a source of
// nonzero uniform doubles.  Draws v, and u only when v < p.
template <class IntType, class NonzeroUniform>
inline IntType logarithmic_kemp(double p, double c, NonzeroUniform&& nonzero_uniform) {
  // Written as one exit with the first test negated: compilers then keep the
  // result-1 path, the most frequent for small p, in the straight line.
  // The comparisons are quiet (ucomisd, as fast as the ordered form): a NaN
  // p, and the NaN q it leads to, decide the same branches and raise no
  // FE_INVALID, as the probability function raises none.
  IntType k = 1;
  const double v = nonzero_uniform();
  if (!std::isgreaterequal(v, p)) {
    const double u = nonzero_uniform();
    const double q = 1.0 - std::exp(c * u);
    if (std::islessequal(v, q * q)) {
      const double sum = std::log(v) / std::log(q) + 1.0;
      k = saturating_variate<IntType>(sum);
    } else if (std::islessequal(v, q)) {
      k = 2;
    }
  }
  return k;
}

}  // namespace qor::detail

#endif  // QOR_DETAIL_LOGARITHMIC_KEMP_HPP
