// The special functions of qor/detail/special/ against quad precision
// (__float128), computed here by other routes than theirs: quadrature of
// the integrals that define E1 and K, Ein's series in quad, direct sums and
// quadrature for the sums the Euler-Maclaurin terms complete.  Each on both
// sides of its routes' boundaries (in y or in eps) and of the binades whose
// table entries set a series' length.
#include <quadmath.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qor/detail/special/euler_maclaurin.hpp"
#include "qor/detail/special/exponential_integral.hpp"
#include "qor/detail/special/reduced_log.hpp"
#include "support/logarithmic_reference.hpp"

namespace {

using qor::detail::special::real;
using qor::testing::log_trapezoid_integral;
using qor::testing::quad;

const quad gamma_q = strtoflt128("0.57721566490153286060651209008240243104215933593992359880576723", nullptr);

// e^y E1(y) = int_0^inf e^(-y s) / (1 + s) ds, y > 0.
quad ref_scaled_e1(quad y) {
  return log_trapezoid_integral([&](quad s) { return expq(-y * s) / (1 + s); }, -85, logq(90 / y));
}

// e^y K(y) = int_0^inf e^(-y s) log(1 + s) / (1 + s) ds.
quad ref_scaled_k(quad y) {
  return log_trapezoid_integral([&](quad s) { return expq(-y * s) * log1pq(s) / (1 + s); }, -85,
                                logq(90 / y));
}

// Ein(y) = sum_{n>=1} (-1)^(n+1) y^n / (n n!), summed in quad.
quad ref_ein(quad y) {
  quad sum = 0;
  quad term = 1;
  for (int n = 1; n < 200; ++n) {
    term *= y / n;
    const quad t = term / n;
    sum += (n % 2 != 0) ? t : -t;
    if (t < static_cast<quad>(1e-40) * fabsq(sum)) {
      break;
    }
  }
  return sum;
}

// Phi(b) = sum_{i>=0} e^(-eps i) / (b + i) and its derivative in b,
// -sum e^(-eps i) / (b + i)^2: directly where eps > 0.05 (fewer than 3000
// terms), else as int_0^inf s^n e^(-b s) / (1 - e^(-eps - s)) ds.
struct phi_and_derivative {
  quad phi, derivative;
};
phi_and_derivative ref_phi(quad b, quad eps) {
  if (eps > static_cast<quad>(0.05)) {
    quad phi = 0;
    quad derivative = 0;
    for (int i = 0; i < 4000; ++i) {
      const quad w = expq(-eps * i) / (b + i);
      phi += w;
      derivative -= w / (b + i);
      if (w < static_cast<quad>(1e-40) * phi) {
        break;
      }
    }
    return {phi, derivative};
  }
  const quad lo = logq(eps) - 85;
  const quad hi = logq(90 / b);
  const quad phi = log_trapezoid_integral([&](quad s) { return expq(-b * s) / -expm1q(-(eps + s)); }, lo, hi);
  const quad derivative =
      -log_trapezoid_integral([&](quad s) { return s * expq(-b * s) / -expm1q(-(eps + s)); }, lo, hi);
  return {phi, derivative};
}

quad relative_error(quad got, quad exact) { return fabsq(got - exact) / fabsq(exact); }

// y on both sides of every quarter binade's start from 2^-60 to 2, where
// Ein's length changes.
std::vector<real> quarter_binade_edges(int lowest, int highest) {
  std::vector<real> ys;
  for (int e = lowest; e <= highest; ++e) {
    for (int m = 0; m < 4; ++m) {
      const real edge = std::ldexp(1.0L + static_cast<real>(m) / 4.0L, e);
      ys.push_back(edge);
      ys.push_back(static_cast<real>(std::nextafter(static_cast<double>(edge), 0.0)));
    }
  }
  return ys;
}

// A relative error bound, as a power of two, with the worst seen recorded.
struct worst_relative {
  const char* name;
  double log2_bound;
  double worst = 0.0;
  template <class T>
  void see(T got, quad exact, real at) {
    const auto e = static_cast<double>(relative_error(static_cast<quad>(got), exact));
    worst = std::max(worst, e);
    EXPECT_LE(e, std::exp2(log2_bound))
        << name << " at " << std::hexfloat << static_cast<double>(at) << " (" << at << ")";
  }
  ~worst_relative() {
    ::testing::Test::RecordProperty(std::string(name) + "_worst_log2", std::to_string(std::log2(worst)));
  }
  worst_relative(const worst_relative&) = delete;
  worst_relative& operator=(const worst_relative&) = delete;
};

// Ein's length comes from the quarter binade of y: every edge from 2^-60
// to 2, and the double just below it, where the shorter series must still do.
TEST(SpecialFunctions, EinAcrossItsQuarterBinades) {
  worst_relative long_double{"ein", -62.0};
  worst_relative in_double{"ein_double", -51.0};
  for (const real y : quarter_binade_edges(-60, 0)) {
    const quad exact = ref_ein(static_cast<quad>(y));
    long_double.see(qor::detail::special::ein(y), exact, y);
    in_double.see(qor::detail::special::ein(static_cast<double>(y)), exact, y);
  }
  const real two = 2.0L;
  long_double.see(qor::detail::special::ein(two), ref_ein(2), two);
}

// e^y E1(y): the series up to y = 1/4, within the double exp's rounding of
// e^y that scales it; the polynomials of the quarter binades from 1/4 to
// 2^16, to 2^-60, at both edges of every piece (where the piece changes and
// t = (y - centre) / half-width reaches +-1); the asymptotic series beyond
// 2^16, to 2^-63.  Both sides of 1/4 and of 2^16, the quarter binades below
// 1/4, and far out.
TEST(SpecialFunctions, ScaledE1OnBothSidesOfItsRoutes) {
  struct route {
    worst_relative long_double;
    worst_relative in_double;
  };
  route series{{"e1_series", -52.5}, {"e1_series_double", -48.0}};
  route pieces{{"e1_pieces", -60.0}, {"e1_pieces_double", -52.0}};
  // The pieces with their terms after the first in double (Estrin's
  // scheme), c_0 and the sum in long double, as the tails take them.
  worst_relative pieces_chain_double{"e1_pieces_chain_double", -55.0};
  route asymptotic{{"e1_asymptotic", -63.0}, {"e1_asymptotic_double", -52.0}};
  std::vector<real> ys = quarter_binade_edges(-60, 17);
  for (const real y : {0.25L - 0x1p-66L, 0.25L + 0x1p-66L, 1.0L, 2.0L + 0x1p-62L, 2.5L, 3.9L, 16.0L, 100.0L,
                       700.0L, 0x1p16L - 0x1p-48L, 1e6L, 1e12L, 0x1p52L}) {
    ys.push_back(y);
  }
  for (int e = -2; e < 16; ++e) {  // the middle of every piece
    for (int m = 0; m < 4; ++m) {
      ys.push_back(std::ldexp(1.0L + (static_cast<real>(m) + 0.5L) / 4.0L, e));
    }
  }
  for (const real y : ys) {
    const quad exact = ref_scaled_e1(static_cast<quad>(y));
    route& r = y <= 0.25L ? series : (y < 0x1p16L ? pieces : asymptotic);
    r.long_double.see(qor::detail::special::scaled_e1(y), exact, y);
    r.in_double.see(qor::detail::special::scaled_e1(static_cast<double>(y)), exact, y);
    if (&r == &pieces) {
      pieces_chain_double.see(qor::detail::special::scaled_e1<real, double>(y), exact, y);
    }
  }
}

// E1(y) unscaled by its series, 0 < y <= 1/4: in long double to 2^-58,
// with the terms in double and their sum in long double to 2^-52.4; both
// sides of y = 2^-7 and 1/4, where Ein's long double terms change, and the
// quarter binades below.
TEST(SpecialFunctions, UnscaledE1SeriesUpToAQuarter) {
  worst_relative long_double{"e1_unscaled", -58.0};
  worst_relative double_terms{"e1_unscaled_double_terms", -52.4};
  std::vector<real> ys = quarter_binade_edges(-60, -3);
  for (const real y : {0x1p-7L - 0x1p-70L, 0x1p-7L, 0x1p-6L, 0.25L - 0x1p-62L, 0.25L}) {
    ys.push_back(y);
  }
  for (const real y : ys) {
    const auto yq = static_cast<quad>(y);
    const quad exact = ref_ein(yq) - gamma_q - logq(yq);
    long_double.see(qor::detail::special::e1_series(y), exact, y);
    const auto yd = static_cast<double>(y);
    double_terms.see(qor::detail::special::e1_series<double, real>(yd),
                     ref_ein(static_cast<quad>(yd)) - gamma_q - logq(static_cast<quad>(yd)), y);
  }
}

// e^y E1(y) and e^y K(y), K = -dE_s/ds at s = 1, together: their series up
// to y = 6, where K's terms cancel to 2^-15 of their size, and the
// continued fraction of E_s carried with its derivative above, in double
// from the back, as the sums that weigh them by e^-y need.
TEST(SpecialFunctions, ScaledE1AndKOnBothSidesOfSix) {
  worst_relative series_e1{"e1_and_k_series_e1", -49.0};
  worst_relative series_k{"e1_and_k_series_k", -45.0};
  // The fraction runs in double: a few roundings of 2^-53 for E1; K's
  // numerator N_0' N_1 - N_0 N_1' cancels by up to three bits.
  worst_relative fraction_e1{"e1_and_k_fraction_e1", -51.0};
  worst_relative fraction_k{"e1_and_k_fraction_k", -48.0};
  for (const real y : {0x1p-30L, 0.01L, 1.0L, 2.0L, 4.0L, 5.9L, 6.0L - 0x1p-61L, 6.0L, 6.0L + 0x1p-61L, 6.1L,
                       8.0L, 11.0L, 16.0L, 100.0L}) {
    const auto ek = qor::detail::special::scaled_e1_and_k(y);
    const quad e1 = ref_scaled_e1(static_cast<quad>(y));
    const quad k = ref_scaled_k(static_cast<quad>(y));
    (y <= 6.0L ? series_e1 : fraction_e1).see(ek.e1, e1, y);
    (y <= 6.0L ? series_k : fraction_k).see(ek.k, k, y);
  }
}

// The Euler-Maclaurin terms of sum_{j>=b} e^(-eps j) / j after its
// integral E1(eps b), against the sum less the integral, both in quad, in
// shares of the sum; and the slope of the sum in b.  eps on both sides of
// every binade edge from 2^-60 to 1/2, which sets the polynomials' degree
// at 16, and log 2; b at 16, where the polynomials serve, and beyond, where
// the correction's chain runs (with the slope for Newton's steps, to 2^-20
// of itself, and alone), b = 16.5 among them, where the quantiles' head ends.
// Below y = eps b = 1/64 the correction scaled by e^-y by its fixed chain,
// in shares of the unscaled sum e^-y Phi(b) > 3.6 that it completes.
TEST(SpecialFunctions, EulerMaclaurinTermsAcrossTheBinadesOfEps) {
  worst_relative at_sixteen{"euler_maclaurin_sixteen", -64.0};
  worst_relative at_sixteen_slope{"euler_maclaurin_sixteen_slope", -62.0};
  worst_relative at_sixteen_double{"euler_maclaurin_sixteen_double", -54.0};
  worst_relative recurrence{"euler_maclaurin", -56.0};
  worst_relative recurrence_slope{"euler_maclaurin_newton_slope", -20.0};
  worst_relative recurrence_double{"euler_maclaurin_double", -54.0};
  worst_relative correction_alone{"euler_maclaurin_correction", -56.0};
  worst_relative scaled_small_y{"euler_maclaurin_scaled_small_y", -58.0};
  std::vector<real> epss = {0xb.17217f7d1cf79acp-4L};
  for (int e = -60; e <= -1; ++e) {
    epss.push_back(std::ldexp(1.0L, e));
    epss.push_back(std::ldexp(1.0L, e) * (1.0L - 0x1p-60L));
  }
  for (const real eps : epss) {
    for (const real b : {16.0L, 16.5L, 17.0L, 100.0L, 1e6L, 4294967296.0L}) {
      const phi_and_derivative r = ref_phi(static_cast<quad>(b), static_cast<quad>(eps));
      const quad integral = ref_scaled_e1(static_cast<quad>(eps) * static_cast<quad>(b));
      const quad terms = r.phi - integral;  // the share of the sum, exact in quad
      const quad slope = -static_cast<quad>(eps) * r.phi + r.derivative;
      // An error in shares of the sum: against `terms` scaled to the sum.
      const auto share = [&](worst_relative& w, auto got) {
        w.see(r.phi + (static_cast<quad>(got) - terms), r.phi, eps);
      };
      const auto em = qor::detail::special::reciprocal_terms(b, eps);
      share(recurrence, em.correction);
      share(correction_alone, qor::detail::special::reciprocal_correction(b, eps));
      const quad y = static_cast<quad>(eps) * static_cast<quad>(b);
      if (y < static_cast<quad>(0x1p-6)) {
        const quad unscaled = expq(-y) * r.phi;
        const double got = qor::detail::special::scaled_correction_of_small_y(static_cast<double>(b),
                                                                              static_cast<double>(eps));
        scaled_small_y.see(unscaled + (static_cast<quad>(got) - expq(-y) * terms), unscaled, eps);
      }
      recurrence_slope.see(em.slope, slope, eps);
      share(recurrence_double,
            qor::detail::special::reciprocal_terms(static_cast<double>(b), static_cast<double>(eps))
                .correction);
      if (b == 16.0L) {
        const auto em16 = qor::detail::special::reciprocal_terms_at_sixteen(eps);
        share(at_sixteen, em16.correction);
        at_sixteen_slope.see(em16.slope, slope, eps);
        share(at_sixteen_double,
              qor::detail::special::reciprocal_terms_at_sixteen(static_cast<double>(eps)).correction);
      }
    }
  }
}

// e^y from the double exp, or 1 + expm1 below |y| = 2^-5, carried to the
// double's rounding: both sides of 2^-5 in each sign.
TEST(SpecialFunctions, CarriedExponentialOnBothSidesOfItsSwitch) {
  worst_relative carried{"exp_carried", -53.0};
  const real edge = 0x1p-5L;
  const auto below = static_cast<real>(std::nextafter(0x1p-5, 0.0));
  for (const real y :
       {edge, below, below + 0x1p-70L, edge + 0x1p-62L, -edge, -below, 1e-10L, 0.5L, -0.3L, 10.0L, 700.0L}) {
    carried.see(qor::detail::special::exp_carried(y), expq(static_cast<quad>(y)), y);
  }
}

// The E1 series' logarithm of a long double, by the table of log j and
// the series of log1p((32 m - j) / j): within 2^-62 (1 + |log y|)
// absolutely, across binades, at the ends of a table interval (32 m = j +-
// 1/2, where the series is longest) and at the ends of the binade, where
// y's rounding to double moves its exponent.
TEST(SpecialFunctions, ReducedLogarithmWithinTwoToTheMinus62OfItsMagnitude) {
  std::vector<real> ys = {
      0x1p-60L, 1e-16L, 0.3L, 0.5L, 1.0L, 2.0L, 1.0L - 0x1p-64L, 2.0L - 0x1p-63L, 0x1.fffffffffffffffep-40L};
  for (int j = 32; j < 64; ++j) {
    for (const real offset : {-0.5L, 0.5L - 0x1p-58L, 0.25L}) {
      ys.push_back((static_cast<real>(j) + offset) / 32.0L);
      ys.push_back((static_cast<real>(j) + offset) / 0x1p40L);
    }
  }
  for (const real y : ys) {
    const quad exact = logq(static_cast<quad>(y));
    const quad got = static_cast<quad>(qor::detail::special::log_reduced(y));
    EXPECT_LE(fabsq(got - exact), static_cast<quad>(0x1p-62) * (1 + fabsq(exact))) << static_cast<double>(y);
    // The reduction in double, of the double nearest y: within 2^-58.5 +
    // 2^-62 |log y|, the rounding of its quotient t the larger part.
    const auto yd = static_cast<double>(y);
    const quad exact_d = logq(static_cast<quad>(yd));
    EXPECT_LE(fabsq(static_cast<quad>(qor::detail::special::log_reduced_of_double(yd)) - exact_d),
              static_cast<quad>(0x1.6a09e667f3bcdp-59) + static_cast<quad>(0x1p-62) * fabsq(exact_d))
        << std::hexfloat << yd;
  }
}

// -log p for 1/2 <= p < 1 from the table of log(64 / j): within 2^-60 of
// itself (the double rounding of t^2 / 2, up to 1/128 of it, the most),
// on both sides of every step of j (64 p = j +- 1/2), at j = 64 (where it
// is the series of 1 - p alone), at 1/2 and at the largest double below 1;
// where the difference of two logarithms near 4, or the double log1p,
// would be 2^-55 and 2^-53 off.
TEST(SpecialFunctions, MinusLogOfTheUpperHalfWithinTwoToTheMinus60) {
  std::vector<double> ps = {0.5,           0x1.0000000000001p-1, 1.0 - 0x1p-53,       1.0 - 0x1p-30,
                            1.0 - 0x1p-10, 0x1.440294da7bafdp-1, 0x1.46d1c9f8d6cb6p-1};
  for (int j = 33; j <= 64; ++j) {
    const double step = (j - 0.5) / 64.0;
    ps.push_back(std::nextafter(step, 0.0));
    ps.push_back(step);
    ps.push_back(std::nextafter(step, 1.0));
    ps.push_back((j - 0.25) / 64.0);
  }
  double worst = 0.0;
  for (const double p : ps) {
    const quad exact = -logq(static_cast<quad>(p));
    const quad got = static_cast<quad>(qor::detail::special::minus_log_upper_half(p));
    const double relative = static_cast<double>(fabsq(got - exact) / exact);
    worst = std::max(worst, relative);
    EXPECT_LE(relative, 0x1p-60) << std::hexfloat << p;
  }
  ::testing::Test::RecordProperty("minus_log_upper_half_worst_log2_relative",
                                  std::to_string(std::log2(worst)));
}

// log and log1p of a long double from the double functions with the
// remainder carried: within the double's rounding of the result (half an
// ulp, with glibc's functions' own fraction of an ulp) and 2^-64 of it, for
// arguments whose remainder matters (not doubles), near 1 and 0 and at the
// ends of the domain that the tails use (log1p of -1/2 < z < 0).
TEST(SpecialFunctions, CarriedLogarithmsWithinTheDoublesRounding) {
  const auto ulps = [](real got, quad exact) {
    return qor::testing::ulps_from(static_cast<double>(got), exact);
  };
  for (const real x : {1.0L + 0x1p-60L, 1.0L - 0x1p-62L, 0.6065306597126334236L, 0.9L + 0x1p-60L,
                       3.5L + 0x1p-58L, 0x1.0000000000000ffep-30L, 1e-300L * (1.0L + 0x1p-60L)}) {
    EXPECT_LE(ulps(qor::detail::special::log_carried(x), logq(static_cast<quad>(x))), 1.0)
        << static_cast<double>(x);
  }
  for (const real z : {-0.5L + 0x1p-62L, -0.3934693402873665764L, -0.1L - 0x1p-60L, -0x1p-30L - 0x1p-90L,
                       -0x1p-60L, 0x1p-40L + 0x1p-100L}) {
    EXPECT_LE(ulps(qor::detail::special::log1p_carried(z), log1pq(static_cast<quad>(z))), 1.0)
        << static_cast<double>(z);
  }
}

}  // namespace
