// Writes include/qor/detail/special/scaled_e1_table.hpp: polynomials for
// e^y E1(y) on the quarter binades of y from 1/4 to 2^16, computed in quad
// precision (__float128).
//
// On the piece [2^e (1 + m / 4), 2^e (1 + (m + 1) / 4)] with centre c and
// half-width h = 2^(e - 3), e^y E1(y) is interpolated at 48 Chebyshev
// points of t = (y - c) / h in quad, its Chebyshev series cut after the
// first term from which the rest sums to below 2^-66 of the smallest value
// on the piece, and turned into powers of t, rounded to long double.  The
// function is analytic in y but for its logarithmic branch point at 0, nine
// half-widths from the centre of every piece, so the Chebyshev coefficients
// fall like 17.9^-j.  Every piece is then checked against the reference at
// 257 points, its Horner evaluation in long double, and the worst relative
// error written beside it.
//
// The reference is the continued fraction
//   e^y E1(y) = 1 / (y + 1 - 1 / (y + 3 - 4 / (y + 5 - ...)))
// in quad from depth 80 + 4000 / y, which at y = 1/4 reaches 2^-360 (its
// error falls like exp(-4 sqrt(n y))).
//
// Run: generate_scaled_e1_table > include/qor/detail/special/scaled_e1_table.hpp
// (the tests compare the file with this program's output).
#include <quadmath.h>

#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

using quad = __float128;

quad reference(quad y) {
  const int depth = 80 + static_cast<int>(4000.0 / static_cast<double>(y));
  quad t = y + static_cast<quad>(2 * depth + 1);
  for (int n = depth; n >= 1; --n) {
    const auto nn = static_cast<quad>(n);
    t = y + static_cast<quad>(2 * n - 1) - nn * nn / t;
  }
  return 1 / t;
}

constexpr std::size_t nodes = 48;
constexpr int first_binade = -2;  // y from 1/4
constexpr int last_binade = 15;   // to 2^16
constexpr int pieces = 4 * (last_binade - first_binade + 1);
const quad pi_q = acosq(-1);

struct piece {
  quad centre, half_width;
  std::vector<long double> power;  // coefficients of t^j
  double worst;                    // relative error of the long double Horner, in units of 2^-64
};

piece fit(int e, int m) {
  piece out;
  const quad start = ldexpq(1 + static_cast<quad>(m) / 4, e);
  out.half_width = ldexpq(1, e - 3);
  out.centre = start + out.half_width;
  // Chebyshev coefficients from the values at the points of the first kind.
  std::vector<quad> value(nodes);
  quad smallest = 1;
  for (std::size_t i = 0; i < nodes; ++i) {
    const quad t = cosq(pi_q * (i + static_cast<quad>(0.5)) / nodes);
    value[i] = reference(out.centre + out.half_width * t);
    smallest = value[i] < smallest ? value[i] : smallest;
  }
  std::vector<quad> chebyshev(nodes);
  for (std::size_t j = 0; j < nodes; ++j) {
    quad sum = 0;
    for (std::size_t i = 0; i < nodes; ++i) {
      sum += value[i] * cosq(pi_q * j * (i + static_cast<quad>(0.5)) / nodes);
    }
    chebyshev[j] = (j == 0 ? 1 : 2) * sum / nodes;
  }
  // Cut where the rest sums to below 2^-66 of the smallest value.
  const quad cut = ldexpq(smallest, -66);
  std::size_t degree = nodes - 1;
  quad rest = 0;
  while (degree > 0 && rest + fabsq(chebyshev[degree]) < cut) {
    rest += fabsq(chebyshev[degree]);
    --degree;
  }
  // Powers of t: T_0 = 1, T_1 = t, T_(j+1) = 2 t T_j - T_(j-1).
  std::vector<quad> power(degree + 1, 0);
  std::vector<quad> previous(degree + 1, 0);
  std::vector<quad> current(degree + 1, 0);
  previous[0] = 1;
  power[0] += chebyshev[0];
  if (degree >= 1) {
    current[1] = 1;
    power[1] += chebyshev[1];
  }
  for (std::size_t j = 2; j <= degree; ++j) {
    std::vector<quad> next(degree + 1, 0);
    for (std::size_t i = 0; i <= degree; ++i) {
      next[i] = (i > 0 ? 2 * current[i - 1] : 0) - previous[i];
    }
    for (std::size_t i = 0; i <= degree; ++i) {
      power[i] += chebyshev[j] * next[i];
    }
    previous = current;
    current = next;
  }
  for (const quad c : power) {
    out.power.push_back(static_cast<long double>(c));
  }
  out.worst = 0;
  for (int i = 0; i <= 256; ++i) {
    const long double t = -1.0L + static_cast<long double>(i) / 128.0L;
    const long double y = static_cast<long double>(out.centre) + static_cast<long double>(out.half_width) * t;
    long double sum = 0.0L;
    for (std::size_t j = degree + 1; j-- > 0;) {
      sum = sum * t + out.power[j];
    }
    const quad exact = reference(static_cast<quad>(y));
    const double error = static_cast<double>(fabsq((static_cast<quad>(sum) - exact) / exact)) * 0x1p64;
    out.worst = error > out.worst ? error : out.worst;
  }
  return out;
}

}  // namespace

int main() {
  std::vector<piece> all;
  int most = 0;
  for (int e = first_binade; e <= last_binade; ++e) {
    for (int m = 0; m < 4; ++m) {
      all.push_back(fit(e, m));
      most =
          static_cast<int>(all.back().power.size()) > most ? static_cast<int>(all.back().power.size()) : most;
    }
  }
  std::printf(
      "// e^y E1(y) on the quarter binades of y from 1/4 to 2^16: written by\n"
      "// tests/generate_scaled_e1_table.cpp, which says how; not to be edited by hand.\n"
      "#ifndef QOR_DETAIL_SPECIAL_SCALED_E1_TABLE_HPP\n"
      "#define QOR_DETAIL_SPECIAL_SCALED_E1_TABLE_HPP\n\n"
      "#include \"qor/detail/special/common.hpp\"\n\n"
      "namespace qor::detail::special {\n\n"
      "// Piece 4 (e %c %d) + m covers [2^e (1 + m / 4), 2^e (1 + (m + 1) / 4)]:\n"
      "// e^y E1(y) = sum_j coefficient[j] t^j, t = (y - centre) inverse_half_width,\n"
      "// inverse_half_width = 2^(3 - e), j < terms.\n"
      "constexpr int scaled_e1_first_binade = %d;\n"
      "constexpr int scaled_e1_pieces = %d;\n"
      "constexpr int scaled_e1_most_terms = %d;\n"
      "struct scaled_e1_piece {\n"
      "  real centre;\n"
      "  real inverse_half_width;\n"
      "  int terms;\n"
      "  real coefficient[scaled_e1_most_terms];\n"
      "};\n"
      "// clang-format off\n"
      "inline constexpr scaled_e1_piece scaled_e1_table[scaled_e1_pieces] = {\n",
      first_binade < 0 ? '+' : '-', first_binade < 0 ? -first_binade : first_binade, first_binade, pieces,
      most);
  for (const piece& p : all) {
    std::printf("    // worst relative error on the piece, long double Horner: %.2f 2^-64\n", p.worst);
    std::printf("    {%LaL, %LaL, %d, {", static_cast<long double>(p.centre),
                static_cast<long double>(1 / p.half_width), static_cast<int>(p.power.size()));
    for (std::size_t j = 0; j < p.power.size(); ++j) {
      std::printf("%s%LaL", j == 0 ? "" : ", ", p.power[j]);
    }
    std::printf("}},\n");
  }
  std::printf(
      "};\n"
      "// clang-format on\n\n"
      "}  // namespace qor::detail::special\n\n"
      "#endif  // QOR_DETAIL_SPECIAL_SCALED_E1_TABLE_HPP\n");
  return 0;
}
