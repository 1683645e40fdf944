// qor::fit_logarithmic: the maximum-likelihood fit of the logarithmic
// distribution to a sample.
//
//   std::vector<unsigned> sample = ...;                 // values 1, 2, 3, ...
//   if (auto fit = qor::fit_logarithmic(sample.begin(), sample.end())) {
//     fit->p;  fit->standard_error;  fit->fisher_alpha;
//     auto ci = fit->interval(0.95);                    // likelihood-ratio interval
//   }
//
// With n observations summing to S, the log-likelihood is
//   l(p) = S log p - n log L(p) - sum log x,   L(p) = -log(1 - p) = t,
// and depends on the sample through its mean m = S / n alone: the estimate is
// the root of mean(p) = m.  It is solved for t, in which the mean is
// (e^t - 1) / t, and 1 - p = e^-t is kept beside p: from a mean of about
// 4.8e14 on p rounds to 1.0 while 1 - p, the standard errors, Fisher's alpha
// and the likelihood stay finite and accurate.
//
// The standard error of p comes from the Fisher information n Var(X) / p^2.
// Fisher's alpha, the diversity index of his log-series model of species
// abundance (n species, S individuals), is alpha = n / L(p), which at the
// maximum equals S (1 - p) / p.  Its standard error takes n as given and S as
// what p is estimated from: d alpha / dp = -n / ((1 - p) L^2), so
// SE(alpha) = n SE(p) / ((1 - p) L^2) = alpha sqrt(p / (n (L - p))).
//
// interval(level) gives the likelihood-ratio (profile) interval of p, the p
// with 2 (l(p^) - l(p)) <= the chi-square(1) quantile at the level, and that
// of alpha as its image (alpha = n / L(p) falls as p grows).  Unlike a Wald
// interval it stays inside (0, 1) and is asymmetric where the likelihood is.
// Every interval holds the estimate; level 0 gives the estimate itself (the
// fit's p, 1 - p and alpha, to the bit), level 1 all of p in [0, 1] and of
// alpha in [0, infinity].
//
// A second form reads (value, count) pairs, the shape of abundance tables.
// The count and the sum of the values are carried exactly (the sum in 128
// bits).  An empty sample, a value below 1 or above 2^64 - 1, a negative
// count, or counts summing past 2^64 - 1 observations gives an empty
// optional, never a plausible number.  Nothing allocates or throws; one pass
// over the range.
//
// Both forms add their entries to a logarithmic_sums, the sample's
// sufficient statistics (n, S exactly, the sum of log x), and fit those.
// That is the one entry of every face: the command line, the Python and the
// R packages build the sums of each sample, one (value, count) at a time
// (one row or column of a table at a time), and call its fit().
#ifndef QOR_LOGARITHMIC_FIT_HPP
#define QOR_LOGARITHMIC_FIT_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <type_traits>

#include "qor/detail/logarithmic_mean_fit.hpp"

namespace qor {

// An unsigned integer of 128 bits in two words, high * 2^64 + low.
struct uint128_words {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  // Rounded once where long double has 64 bits.
  long double value() const noexcept {
    return static_cast<long double>(high) * 0x1p64L + static_cast<long double>(low);
  }
};

// An unsigned integer of 192 bits in three words, least significant first:
// word[2] * 2^128 + word[1] * 2^64 + word[0].  It holds the sum of
// logarithms of logarithmic_sums exactly, as a whole number of units.
struct uint192_words {
  std::uint64_t word[3] = {0, 0, 0};

  // x added, modulo 2^192 (the sums of logs stay far below it).
  void add(const uint192_words& x) noexcept {
    std::uint64_t carry = 0;
    for (int i = 0; i < 3; ++i) {
      const std::uint64_t s = word[i] + x.word[i];
      const std::uint64_t c = s < x.word[i] ? 1U : 0U;
      word[i] = s + carry;
      carry = c + (word[i] < carry ? 1U : 0U);
    }
  }

  // Whether long double is the x87 format (a 64-bit significand with its
  // leading 1, then the sign and a 15-bit exponent biased by 16383), whose
  // bits scaled() then writes itself.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
  static constexpr bool x87 = std::numeric_limits<long double>::digits == 64 && sizeof(long double) >= 10;
#else
  static constexpr bool x87 = false;
#endif

  // Rounded once to long double, to nearest (ties to even), whatever its
  // size.
  long double value() const noexcept { return scaled(0); }

  // The value times 2^e rounded once to long double, for a result in the
  // normal range.  Its leading 64 bits, and the next 64 with a sticky bit
  // for the rest, are rounded: in integers, writing the x87 format's bits
  // (no conversion, which costs the x87 unit more than the rest), or by one
  // rounded conversion or addition elsewhere (as from_bits = false does
  // everywhere).
  template <bool from_bits = x87>
  long double scaled(int e) const noexcept {
    int top = 2;
    while (top > 0 && word[top] == 0) {
      --top;
    }
    if (word[top] == 0) {
      return 0.0L;
    }
    const int shift = leading_zeros(word[top]);
    const auto joined = [](std::uint64_t upper, std::uint64_t lower, int s) {
      return s == 0 ? upper : (upper << s) | (lower >> (64 - s));
    };
    const std::uint64_t next = top >= 1 ? word[top - 1] : 0;
    const std::uint64_t last = top == 2 ? word[0] : 0;
    // The value is (high + low 2^-64) 2^exponent, high's leading 1 at bit
    // 63, low's last bit set where anything below it is.
    const std::uint64_t high = joined(word[top], next, shift);
    const std::uint64_t low = joined(next, last, shift) | ((last << shift) != 0 ? 1U : 0U);
    int exponent = 64 * top - shift + e;
    if constexpr (from_bits) {
      constexpr std::uint64_t half = std::uint64_t{1} << 63;
      std::uint64_t m = high;
      if (low > half || (low == half && (m & 1U) != 0)) {
        if (++m == 0) {
          m = half;
          ++exponent;
        }
      }
      const auto biased = static_cast<unsigned>(16383 + 63 + exponent);
      unsigned char bytes[sizeof(long double)] = {};
      std::memcpy(bytes, &m, sizeof m);
      bytes[8] = static_cast<unsigned char>(biased & 0xffU);
      bytes[9] = static_cast<unsigned char>(biased >> 8);
      long double r;
      std::memcpy(&r, bytes, sizeof r);
      return r;
    } else if constexpr (std::numeric_limits<long double>::digits >= 64) {
      // high 2^64 exact, low exact: one rounding of the 128 bits.
      return std::ldexp(static_cast<long double>(high) * 0x1p64L + static_cast<long double>(low),
                        exponent - 64);
    } else {
      // One rounding of 64 bits, the last one sticky.
      return std::ldexp(static_cast<long double>(high | (low != 0 ? 1U : 0U)), exponent);
    }
  }

  // The zero bits above the leading 1 of x > 0.
  static int leading_zeros(std::uint64_t x) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_clzll(x);
#else
    int n = 0;
    for (int step = 32; step > 0; step /= 2) {
      if ((x >> (64 - step)) == 0) {
        n += step;
        x <<= step;
      }
    }
    return n;
#endif
  }

  friend bool operator==(const uint192_words& a, const uint192_words& b) noexcept {
    return a.word[0] == b.word[0] && a.word[1] == b.word[1] && a.word[2] == b.word[2];
  }
  friend bool operator!=(const uint192_words& a, const uint192_words& b) noexcept { return !(a == b); }
};

// A likelihood-ratio interval of p, with 1 - p at each bound (exact where p
// rounds to 1) and the interval of Fisher's alpha.  NaN for a level outside
// [0, 1].
struct logarithmic_interval {
  double level = 0.0;
  double p_lower = 0.0;
  double p_upper = 0.0;
  double one_minus_p_lower = 0.0;  // 1 - p_lower
  double one_minus_p_upper = 0.0;  // 1 - p_upper
  double alpha_lower = 0.0;        // n / L(p_upper)
  double alpha_upper = 0.0;        // n / L(p_lower); +infinity when p_lower = 0
};

struct logarithmic_fit {
  std::uint64_t count = 0;  // n: observations (species)
  uint128_words sum;        // S: the sum of the values (individuals), exactly
  double sum_log = 0.0;     // sum of log x
  double mean = 0.0;        // S / n
  double p = 0.0;
  double one_minus_p = 1.0;     // e^-t, accurate where p rounds to 1
  double standard_error = 0.0;  // of p; 0 at p = 0
  double log_likelihood = 0.0;  // at p
  double fisher_alpha = 0.0;    // n / L(p); +infinity at p = 0 (every value is 1)
  double fisher_alpha_standard_error = 0.0;

  // The likelihood-ratio interval at `level` (0.95 by default).
  logarithmic_interval interval(double level = 0.95) const noexcept;
};

namespace detail {

// 2^e, exactly, for e >= 0.
constexpr long double power_of_two(int e) noexcept {
  long double x = 1.0L;
  for (int i = 0; i < e; ++i) {
    x *= 2.0L;
  }
  return x;
}

}  // namespace detail

// The sufficient statistics of a sample for the fit: the count n, the exact
// sum S and the exact sum of log x, built one (value, count) at a time.  The
// fit depends on the sample through these alone, so a sample read in
// pieces, a table read one sample (one row or column) at a time, or an
// abundance table of (value, count) entries is fitted by adding its entries
// here and calling fit(): the same bits as fit_logarithmic over the same
// entries, in any order and in any grouping, since that is what it does.
//
//   qor::logarithmic_sums sums;
//   for (const auto& [abundance, species] : table) {
//     if (!sums.add(abundance, species)) break;   // a bad entry: no fit
//   }
//   if (auto fit = sums.fit()) { ... }
//
// The count is checked against 2^64 - 1, the sum carried in two words: a
// product of a value and a count below 2^64 is below 2^128, and so is their
// sum while the count is.  The sum of logs is carried exactly too: for
// x >= 2 the long double log x is at least log 2 > 1/2, so it is a whole
// number of units of 2^-log_unit_digits (2^-64 where long double has 64
// bits), below 2^(log_unit_digits + 6); times a count below 2^64, and summed
// over counts below 2^64 in all, it stays below 2^192, in log_units.
// sum_log() is that integer rounded once to long double, which the fit
// reads: the correctly rounded sum of the long double logarithms, whatever
// the order of the entries, their grouping into (value, count) pairs, or the
// pieces merged.
//
// A value below 1 or above 2^64 - 1, a negative count, or a count that takes
// n past 2^64 - 1 makes the sums invalid (and `overflow` tells the last case
// apart): add returns false, ignores every later entry, and fit() gives an
// empty optional.  A count of 0 adds nothing.  merge() adds the sums of
// another piece of the sample, exactly.  Sums kept elsewhere (merged across
// machines, or in another language's integers) are given by setting the
// fields count, sum and log_units.  Nothing allocates or throws.
struct logarithmic_sums {
  // The sum of logs is counted in units of 2^-log_unit_digits.
  static constexpr int log_unit_digits = std::numeric_limits<long double>::digits;
  static_assert(std::numeric_limits<long double>::radix == 2 && log_unit_digits <= 122,
                "the sum of logs fits in 192 bits");
  static constexpr long double unit_scale = detail::power_of_two(log_unit_digits);

  std::uint64_t count = 0;  // n
  uint128_words sum;        // S
  uint192_words log_units;  // sum of log x, in units of 2^-log_unit_digits, exactly
  bool valid = true;
  bool overflow = false;  // the count passed 2^64 - 1

  // `times` more observations of `value`; false once the sums are invalid.
  template <class V, class C>
  bool add(V value, C times) noexcept {
    static_assert(std::is_integral<V>::value && std::is_integral<C>::value,
                  "fit_logarithmic reads integer values and counts");
    if (!valid) {
      return false;
    }
    bool bad_count = false;
    if constexpr (std::is_signed<C>::value) {
      bad_count = times < 0;
    }
    bool bad_value = !(value >= 1);
    if constexpr (std::numeric_limits<V>::digits > 64) {
      bad_value = bad_value || value > V(UINT64_MAX);
    }
    if constexpr (std::numeric_limits<C>::digits > 64) {
      bad_count = bad_count || times > C(UINT64_MAX);
    }
    if (bad_value || bad_count) {
      valid = false;
      return false;
    }
    const auto v = static_cast<std::uint64_t>(value);
    const auto n = static_cast<std::uint64_t>(times);
    if (n > UINT64_MAX - count) {
      valid = false;
      overflow = true;
      return false;
    }
    count += n;
    const uint128_words product = multiply(v, n);
    const std::uint64_t low = sum.low + product.low;
    sum.high += product.high + (low < sum.low ? 1U : 0U);
    sum.low = low;
    if (v >= 2 && n > 0) {
      log_units.add(times_count(log_units_of(v), n));
    }
    return true;
  }

  // Adds the sums of another piece of the sample: n, S and the units of the
  // sum of logs exactly, so that pieces merged in any grouping give the
  // bits of the whole.  False, and the sums invalid, if either is invalid
  // or n would pass 2^64 - 1 (then `overflow`).
  bool merge(const logarithmic_sums& other) noexcept {
    if (!valid) {
      return false;
    }
    if (!other.valid || other.count > UINT64_MAX - count) {
      valid = false;
      overflow = other.overflow || other.valid;
      return false;
    }
    count += other.count;
    const std::uint64_t low = sum.low + other.sum.low;
    sum.high += other.sum.high + (low < sum.low ? 1U : 0U);
    sum.low = low;
    log_units.add(other.log_units);
    return true;
  }

  // The sum of log x, its exact units rounded once to long double.
  long double sum_log() const noexcept { return log_units.scaled(-log_unit_digits); }

  // log x of the long double nearest x (x itself where long double has 64
  // bits) as a whole number of units: 0 for x = 1, else log x >= log 2 >
  // 1/2 scaled by 2^log_unit_digits, below 2^(log_unit_digits + 6).
  static uint128_words log_units_of(std::uint64_t x) noexcept {
    if (x < 2) {
      return {};
    }
    const long double log_x = std::log(static_cast<long double>(x));
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    if constexpr (log_unit_digits == 64 && sizeof(long double) >= 10) {
      // The x87 format: the 64-bit significand m with its leading 1, then
      // the biased exponent.  log x = m 2^(e - 63) with e in [-1, 5], so
      // the units are m 2^(e + 1), read without a conversion (which
      // changes the x87 rounding mode twice on a machine without SSE3).
      unsigned char bytes[sizeof(long double)];
      std::memcpy(bytes, &log_x, sizeof log_x);
      std::uint64_t m = 0;
      std::memcpy(&m, bytes, sizeof m);
      const int up = ((bytes[8] | (bytes[9] << 8)) & 0x7fff) - 16383 + 1;
      return {up == 0 ? 0 : m >> (64 - up), m << up};
    }
#endif
    const long double units = log_x * unit_scale;
    const auto high = static_cast<std::uint64_t>(units * 0x1p-64L);
    const long double low = units - static_cast<long double>(high) * 0x1p64L;  // exact
    return {high, static_cast<std::uint64_t>(low)};
  }

  // a * n exactly, for a below 2^128 and n below 2^64.
  static uint192_words times_count(const uint128_words& a, std::uint64_t n) noexcept {
    uint192_words r;
    if (n == 1) {
      r.word[0] = a.low;
      r.word[1] = a.high;
      return r;
    }
    const uint128_words low = multiply(a.low, n);
    const uint128_words high = multiply(a.high, n);
    r.word[0] = low.low;
    r.word[1] = low.high + high.low;
    r.word[2] = high.high + (r.word[1] < high.low ? 1U : 0U);
    return r;
  }

  // One observation of `value`.
  template <class V>
  bool add(V value) noexcept {
    return add(value, 1);
  }

  // The maximum-likelihood fit of the sample so far; empty when no
  // observation was added or the sums are invalid.
  std::optional<logarithmic_fit> fit() const;

  // a * b exactly, from four products of 32-bit halves.
  static uint128_words multiply(std::uint64_t a, std::uint64_t b) noexcept {
    const std::uint64_t a0 = a & 0xffffffffU;
    const std::uint64_t a1 = a >> 32;
    const std::uint64_t b0 = b & 0xffffffffU;
    const std::uint64_t b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0;
    const std::uint64_t p01 = a0 * b1;
    const std::uint64_t p10 = a1 * b0;
    const std::uint64_t p11 = a1 * b1;
    // The middle column: at most 3 (2^32 - 1) < 2^34, no overflow.
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffU) + (p10 & 0xffffffffU);
    uint128_words r;
    r.low = (middle << 32) | (p00 & 0xffffffffU);
    r.high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
    return r;
  }
};

namespace detail {

// The sums under their earlier name.
using logarithmic_sample_sums = logarithmic_sums;

// m - 1 = (S - n) / n, from the exact difference: no cancellation for a mean
// near 1 (one 2 among 2^31 ones).
inline logarithmic::real mean_minus_one(std::uint64_t count, const uint128_words& sum) noexcept {
  uint128_words excess = sum;  // S >= n, every value being at least 1
  excess.high -= excess.low < count ? 1U : 0U;
  excess.low -= count;
  return excess.value() / static_cast<logarithmic::real>(count);
}

// The root t of phi(t) = (e^t - 1) / t - 1 = d, the t = L(p) = -log(1 - p) of
// the maximum.  Started from the double fit of the mean (or, where that
// rounds p to 1, from t = log(1 + m t) iterated), then Newton's method in
// long double: phi is increasing and convex, so after at most one step from
// below the iterates fall monotonically, quadratically, to the root.
inline logarithmic::real fit_log_complement(logarithmic::real d) noexcept {
  using logarithmic::real;
  if (!(d > 0.0L)) {
    return 0.0L;
  }
  const real m = 1.0L + d;
  const real p0 = logarithmic::fit(static_cast<double>(m));
  real t;
  if (p0 < 1.0L) {
    t = -std::log1p(-p0);
    if (!(t > 0.0L)) {
      t = 2.0L * d;
    }
  } else {
    t = std::log(m);
    for (int i = 0; i < 8; ++i) {
      t = std::log1p(m * t);
    }
  }
  for (int i = 0; i < 64; ++i) {
    real slope;
    const real step = (logarithmic::fit_phi(t, slope) - d) / slope;
    if (i > 0 && !(step > 0.0L)) {
      break;  // from above, a step that does not fall is rounding
    }
    const real next = t - step;
    t = next > 0.0L ? next : 0.5L * t;
    if (!(std::fabs(step) > t * 0x1p-64L)) {
      break;
    }
  }
  return t;
}

// L(p) - p for p = 1 - e^-t: by its series below p = 1/16, where it is p^2 / 2
// and more, else t - p, which loses at most 6 bits.
inline logarithmic::real log_complement_minus_p(logarithmic::real t, logarithmic::real p) noexcept {
  return p < 0.0625L ? logarithmic::log_reciprocal_complement_minus_p(p, 0.0L) : t - p;
}

// log(L / p) at p = 1 - e^-t, the drop of the per-observation likelihood of a
// sample of ones from its supremum at p = 0.  Below t = 1/16 from
// (t - p) / p = (t - 1 + e^-t) / p, its numerator summed as
// sum_{k>=2} (-t)^k / k! (18 terms reach 2^-66 of it); above, log t - log p.
inline logarithmic::real log_complement_over_p(logarithmic::real t) noexcept {
  using logarithmic::real;
  const real p = -std::expm1(-t);
  if (t < 0.0625L) {
    real numerator = 0.0L;
    real power = t * t / 2.0L;  // (-t)^k / k!, from k = 2
    for (int k = 2; k <= 19; ++k) {
      numerator += power;
      power *= -t / static_cast<real>(k + 1);
    }
    return std::log1p(numerator / p);
  }
  return std::log(t) - std::log(p);
}

// The per-observation drop of the log-likelihood from its maximum at t^ to t,
// with g(t) = log(L / p) at p = 1 - e^-t and m - 1 = d:
//   (l(t^) - l(t)) / n = [g(t) - g(t^)] - d log(p / p^),
//   g(t) - g(t^) = log(t / t^) - log(p / p^),
// since l / n = m log p - log t - (sum log x) / n = -g + d log p - ...
// Near t^ the drop is second order in u = t - t^ and its first-order terms
// cancel: each is then formed from u to its full precision, log(t / t^) as
// log1p(u / t^) and log(p / p^) as log1p(-expm1(-u) / expm1(t^)), since
// (p - p^) / p^ = (e^-t^ - e^-t) / (1 - e^-t^) = -expm1(-u) / expm1(t^); a
// difference of g's would lose its leading digits to g(t^) = log t^ + ...,
// all of them for n = 2^64.  Below t^ = 1/16 the two logarithms of order 1
// cancel far from t^ instead (p / t is nearly 1 there), so the bracket is
// g(t) - g(t^), each g of order t by its series.  Far below t^ the ratios
// themselves are formed (their logarithms are then at least log 2 in size,
// and t -> 0 gives +infinity, not NaN).  At t^ = 0 (a sample of ones) the
// drop is g(t), measured from the supremum at t -> 0.
inline logarithmic::real likelihood_drop(logarithmic::real t, logarithmic::real t_hat, logarithmic::real d,
                                         logarithmic::real g_hat) noexcept {
  using logarithmic::real;
  if (!(t_hat > 0.0L)) {
    return log_complement_over_p(t);
  }
  const real u = t - t_hat;
  const real y = -std::expm1(-u) / std::expm1(t_hat);
  const real log_p_ratio = y > -0.5L ? std::log1p(y) : std::log(std::expm1(-t) / std::expm1(-t_hat));
  real bracket;
  if (t_hat < 0.0625L) {
    bracket = log_complement_over_p(t) - g_hat;
  } else {
    const real x = u / t_hat;
    bracket = (x > -0.5L ? std::log1p(x) : std::log(t / t_hat)) - log_p_ratio;
  }
  return bracket - d * log_p_ratio;
}

// The chi-square quantile with one degree of freedom at `level`:
// c = z^2 with P(|Z| <= z) = level for a standard normal Z, so that
// erf(z / sqrt 2) = level.  Below level 1/2 that equation is solved for z
// (erf is concave: Newton's method from the linear start below the root
// rises monotonically); above, log erfc(z / sqrt 2) = log(1 - level), with
// 1 - level exact, so that levels next to 1 keep their precision (log erfc is
// concave and decreasing: after one step the iterates fall monotonically).
// In long double, to within a few ulps of double.  0 at level 0, +infinity
// at level 1, NaN outside [0, 1].
inline double chi_square_1_quantile(double level) noexcept {
  using logarithmic::real;
  if (!(std::isgreaterequal(level, 0.0) && std::islessequal(level, 1.0))) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (!(level > 0.0)) {
    return 0.0;
  }
  if (!(level < 1.0)) {
    return std::numeric_limits<double>::infinity();
  }
  const real sqrt_half = 0.707106781186547524400844362104849039L;
  const real sqrt_two_over_pi = 0.797884560802865355879892119868763737L;
  const auto x = static_cast<real>(level);
  real z;
  if (x < 0.5L) {
    z = x / sqrt_two_over_pi;  // erf(z / sqrt 2) < z sqrt(2 / pi): below the root
    for (int i = 0; i < 40; ++i) {
      const real step = (std::erf(z * sqrt_half) - x) / (sqrt_two_over_pi * std::exp(-0.5L * z * z));
      z -= step;
      if (!(std::fabs(step) > z * 0x1p-64L)) {
        break;
      }
    }
  } else {
    const real log_s = std::log(1.0L - x);
    z = std::sqrt(-2.0L * log_s);
    for (int i = 0; i < 60; ++i) {
      const real e = std::erfc(z * sqrt_half);
      const real slope = -sqrt_two_over_pi * std::exp(-0.5L * z * z) / e;
      const real step = (std::log(e) - log_s) / slope;
      z -= step;
      if (!(std::fabs(step) > z * 0x1p-64L)) {
        break;
      }
    }
  }
  return static_cast<double>(z * z);
}

// The last double from `inside` towards `outside` (both positive or zero)
// at which is_inside holds, by bisection on the bit patterns of the doubles
// (which order as the doubles do): at most 64 halvings give the last double
// inside a set that is an interval, whatever its scale.
template <class Inside>
double bisect_bits(double inside, double outside, Inside is_inside) noexcept {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  std::memcpy(&a, &inside, sizeof a);
  std::memcpy(&b, &outside, sizeof b);
  while (a + 1 < b || b + 1 < a) {
    const std::uint64_t mid = a < b ? a + (b - a) / 2 : b + (a - b) / 2;
    double x = 0.0;
    std::memcpy(&x, &mid, sizeof x);
    if (is_inside(x)) {
      a = mid;
    } else {
      b = mid;
    }
  }
  std::memcpy(&inside, &a, sizeof a);
  return inside;
}

// The bounds of {t : drop(t) <= target}.
inline double bisect_drop(double inside, double outside, logarithmic::real t_hat, logarithmic::real d,
                          logarithmic::real g_hat, logarithmic::real target) noexcept {
  return bisect_bits(inside, outside, [&](double x) {
    return !(likelihood_drop(static_cast<logarithmic::real>(x), t_hat, d, g_hat) > target);
  });
}

}  // namespace detail

inline logarithmic_interval logarithmic_fit::interval(double level) const noexcept {
  using detail::logarithmic::real;
  constexpr double inf = std::numeric_limits<double>::infinity();
  logarithmic_interval r;
  r.level = level;
  const double c = detail::chi_square_1_quantile(level);
  // A fit of no sample, or one whose sum is below its count, has no interval.
  const bool no_sample = count == 0 || (sum.high == 0 && sum.low < count);
  if (std::isnan(c) || no_sample) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    r.p_lower = r.p_upper = r.one_minus_p_lower = r.one_minus_p_upper = nan;
    r.alpha_lower = r.alpha_upper = nan;
    return r;
  }
  const real n = static_cast<real>(count);
  const real d = detail::mean_minus_one(count, sum);
  const real t_hat = detail::fit_log_complement(d);
  const real g_hat = t_hat > 0.0L ? detail::log_complement_over_p(t_hat) : 0.0L;
  const real target = static_cast<real>(c) / (2.0L * n);
  const auto t_hat_double = static_cast<double>(t_hat);
  const bool at_zero = !(t_hat > 0.0L);  // a sample of ones: the drop is 0 at t = 0
  // The bounds are doubles of t found by bisection, the estimate t^ is not:
  // each starts at t^ and is moved only outwards, so that every interval
  // holds the estimate and level 0 gives exactly the fit's p, 1 - p and alpha.
  real tl = t_hat;
  real tu = t_hat;
  if (std::isinf(c)) {
    tl = 0.0L;
    tu = static_cast<real>(inf);
  } else if (c > 0.0) {
    // Below t^ the drop grows without bound as t -> 0 when m > 1; for a
    // sample of ones t^ = 0 is the lower bound.
    if (!at_zero && detail::likelihood_drop(static_cast<real>(t_hat_double), t_hat, d, g_hat) <= target) {
      tl = std::fmin(static_cast<real>(detail::bisect_drop(t_hat_double, 0.0, t_hat, d, g_hat, target)),
                     t_hat);
    }
    // Above t^ the drop grows like log t: doubling finds a point outside.
    if (at_zero || detail::likelihood_drop(static_cast<real>(t_hat_double), t_hat, d, g_hat) <= target) {
      double outside = at_zero ? 0x1p-30 : 2.0 * t_hat_double;
      while (outside < inf &&
             detail::likelihood_drop(static_cast<real>(outside), t_hat, d, g_hat) <= target) {
        outside *= 2.0;
      }
      const double upper =
          outside < inf ? detail::bisect_drop(t_hat_double, outside, t_hat, d, g_hat, target) : inf;
      tu = std::fmax(static_cast<real>(upper), t_hat);
    }
  }
  r.p_lower = static_cast<double>(-std::expm1(-tl));
  r.p_upper = static_cast<double>(-std::expm1(-tu));
  r.one_minus_p_lower = static_cast<double>(std::exp(-tl));
  r.one_minus_p_upper = static_cast<double>(std::exp(-tu));
  r.alpha_lower = static_cast<double>(n / tu);
  r.alpha_upper = tl > 0.0L ? static_cast<double>(n / tl) : inf;
  return r;
}

namespace detail {

inline std::optional<logarithmic_fit> fit_from_sums(const logarithmic_sample_sums& s) {
  if (!s.valid || s.count == 0) {
    return std::nullopt;
  }
  using logarithmic::real;
  logarithmic_fit f;
  f.count = s.count;
  f.sum = s.sum;
  const real sum_log = s.sum_log();
  f.sum_log = static_cast<double>(sum_log);
  const real n = static_cast<real>(s.count);
  const real d = mean_minus_one(s.count, s.sum);
  f.mean = static_cast<double>(s.sum.value() / n);
  const real t = fit_log_complement(d);
  const real p = -std::expm1(-t);
  f.p = static_cast<double>(p);
  f.one_minus_p = static_cast<double>(std::exp(-t));
  constexpr double inf = std::numeric_limits<double>::infinity();
  if (!(t > 0.0L)) {  // every value 1: the likelihood p / L tends to 1 as p -> 0
    f.standard_error = 0.0;
    f.log_likelihood = static_cast<double>(-sum_log) + 0.0;  // +0, never -0
    f.fisher_alpha = inf;
    f.fisher_alpha_standard_error = inf;
    return f;
  }
  // SE(p) = p / sqrt(n Var) with Var = p (L - p) / ((1 - p) L)^2, written as
  // (1 - p) L sqrt(p / (n (L - p))) so that it stays finite as p -> 1.
  const real relative = std::sqrt(p / (n * log_complement_minus_p(t, p)));
  f.standard_error = static_cast<double>(std::exp(-t) * t * relative);
  // S log p - n log L - sum log x = -n (log(L / p) + (m - 1) eps) - sum log x,
  // eps = -log p from 1 - p where p >= 1/2, log(L / p) by its series at small p.
  const real eps = t > 0.693147180559945309417L ? -std::log1p(-std::exp(-t)) : -std::log(p);
  const real log_L_over_p = p < 0.0625L ? std::log1p(log_complement_minus_p(t, p) / p) : std::log(t) + eps;
  f.log_likelihood = static_cast<double>(-n * (log_L_over_p + d * eps) - sum_log) + 0.0;
  const real alpha = n / t;
  f.fisher_alpha = static_cast<double>(alpha);
  f.fisher_alpha_standard_error = static_cast<double>(alpha * relative);
  return f;
}

template <class T, class = void>
struct is_value_count_pair : std::false_type {};
template <class T>
struct is_value_count_pair<T,
                           std::void_t<decltype(std::declval<T>().first), decltype(std::declval<T>().second)>>
    : std::true_type {};

}  // namespace detail

inline std::optional<logarithmic_fit> logarithmic_sums::fit() const { return detail::fit_from_sums(*this); }

// Fits a sample given by its sums.
inline std::optional<logarithmic_fit> fit_logarithmic(const logarithmic_sums& sums) { return sums.fit(); }

// Fits a range of observations (positive integers), or of (value, count)
// pairs such as std::pair or the entries of a std::map<value, count>.
template <class InputIt>
std::optional<logarithmic_fit> fit_logarithmic(InputIt first, InputIt last) {
  using value_type = typename std::iterator_traits<InputIt>::value_type;
  logarithmic_sums sums;
  for (; first != last && sums.valid; ++first) {
    if constexpr (detail::is_value_count_pair<value_type>::value) {
      const auto& entry = *first;
      sums.add(entry.first, entry.second);
    } else {
      static_assert(std::is_integral<value_type>::value,
                    "fit_logarithmic reads integers or (value, count) pairs");
      sums.add(*first, 1);
    }
  }
  return sums.fit();
}

}  // namespace qor

#endif  // QOR_LOGARITHMIC_FIT_HPP
