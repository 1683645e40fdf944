// The Bernoulli numbers B_2m and B_2m / (2m), m = 1 .. 12, as the
// Euler-Maclaurin formula (qor/detail/special/euler_maclaurin.hpp) takes
// them: exact rationals, each one quotient rounded once to long double by the
// compiler.  Twelve reach the 64 bits of long double wherever that formula
// is used here (from x = 16 on, with eps <= log 2).
#ifndef QOR_DETAIL_SPECIAL_BERNOULLI_HPP
#define QOR_DETAIL_SPECIAL_BERNOULLI_HPP

#include "qor/detail/special/common.hpp"

namespace qor::detail::special {

// B_2m / (2m) and B_2m, m = 1 .. 12.
constexpr real bernoulli_over_index[12] = {
    1.0L / 12, -1.0L / 120,     1.0L / 252,       -1.0L / 240,       1.0L / 132,     -691.0L / 32760,
    1.0L / 12, -3617.0L / 8160, 43867.0L / 14364, -174611.0L / 6600, 77683.0L / 276, -236364091.0L / 65520};
constexpr real bernoulli[12] = {1.0L / 6,       -1.0L / 30,       1.0L / 42,       -1.0L / 30,
                                5.0L / 66,      -691.0L / 2730,   7.0L / 6,        -3617.0L / 510,
                                43867.0L / 798, -174611.0L / 330, 854513.0L / 138, -236364091.0L / 2730};

}  // namespace qor::detail::special

#endif  // QOR_DETAIL_SPECIAL_BERNOULLI_HPP
