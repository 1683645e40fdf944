// libFuzzer target for the logarithmic module.
//
// Input: 8 bytes of p and 4 bytes of k as raw bit patterns, then generator
// values, 8 bytes each, read twice: as raw doubles replayed to the C
// function (NaN, infinities, negatives, subnormals, values above 1 and
// zeros all occur), and as 64-bit engine words driving both front doors.
// Once the values run out the generator keeps returning 0.5, so that the
// zero-skipping loop ends.  The first two values double as the level u of
// the quantiles and as a sample mean for the fit.  Checks properties, not a
// second copy of the algorithms.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qor/logarithmic_distribution.hpp"
#include "qor/rng_view.hpp"
#include "qor_randist.h"
#include "support/scripted_rng.hpp"

namespace {

[[noreturn]] void fail(const char* what, double p, std::size_t detail) {
  std::fprintf(stderr, "property violated: %s (p = %a, %zu)\n", what, p, detail);
  std::abort();
}

// A 64-bit engine that replays words, then the word of 0.5.
struct replay_engine {
  using result_type = std::uint64_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return UINT64_MAX; }
  result_type operator()() { return calls < words->size() ? (*words)[calls++] : (++calls, 1ULL << 63); }
  const std::vector<std::uint64_t>* words;
  std::size_t calls = 0;
};

template <class T>
T load(const std::uint8_t* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

void check_c_function(double p, const std::vector<double>& values) {
  qor::testing::scripted_rng rng(values);
  const unsigned k = qor_ran_logarithmic(rng.handle(), p);
  const std::size_t calls = rng.calls();
  // The values consumed: zeros, a nonzero v and, unless v >= p, more zeros
  // and a nonzero u.  The last one consumed is never a zero.
  std::size_t nonzero = 0;
  double v = 0.0;
  for (std::size_t i = 0; i < calls; ++i) {
    const double x = i < values.size() ? values[i] : 0.5;
    if (x != 0.0) {
      if (nonzero == 0) {
        v = x;
      }
      ++nonzero;
    } else if (i + 1 == calls) {
      fail("the last value consumed is a zero", p, i);
    }
  }
  if (nonzero != 1 && nonzero != 2) {
    fail("not one or two nonzero values consumed", p, nonzero);
  }
  if ((nonzero == 1) != (v >= p)) {
    fail("a second value drawn exactly when v < p fails", p, nonzero);
  }
  if (nonzero == 1 && k != 1) {
    fail("one draw gives 1", p, k);
  }
  // Saturation, not wrapping: for any p and any values, and so for
  // 0 < p < 1 with values in (0, 1), the variate lies in 1 .. 4294967295.
  if (k == 0) {
    fail("variate outside 1 .. 4294967295", p, k);
  }
}

void check_front_doors_agree(double p, const std::vector<std::uint64_t>& words) {
  replay_engine c_engine{&words};
  replay_engine cpp_engine{&words};
  const qor::rng_view view(c_engine);
  const unsigned expected = qor_ran_logarithmic(view.handle(), p);
  qor::logarithmic_distribution<unsigned> d(p);
  if (d(cpp_engine) != expected) {
    fail("the C++ front door gives another value", p, expected);
  }
  if (cpp_engine.calls != c_engine.calls) {
    fail("the C++ front door consumes other outputs", p, cpp_engine.calls);
  }
  qor::logarithmic_distribution<unsigned char> narrow(p);
  replay_engine narrow_engine{&words};
  const unsigned char small = narrow(narrow_engine);
  if (small != (expected > 255 ? 255 : expected) || narrow_engine.calls != c_engine.calls) {
    fail("a narrow type does not saturate the same variate", p, small);
  }
}

// The bulk draw gives, from the same values, what one call a draw gives.
void check_fill(double p, const std::vector<double>& values) {
  constexpr std::size_t n = 3;
  qor::testing::scripted_rng one_by_one(values);
  unsigned expected[n];
  for (auto& k : expected) {
    k = qor_ran_logarithmic(one_by_one.handle(), p);
  }
  qor::testing::scripted_rng bulk(values);
  unsigned drawn[n];
  qor_ran_logarithmic_fill(bulk.handle(), p, n, drawn);
  if (std::memcmp(drawn, expected, sizeof drawn) != 0 || bulk.calls() != one_by_one.calls()) {
    fail("the bulk draw differs from one call a draw", p, bulk.calls());
  }
}

void check_pdf(unsigned k, double p) {
  const double P = qor_ran_logarithmic_pdf(k, p);
  if (k == 0 && !(P == 0.0 && !std::signbit(P))) {
    fail("P(0) is not +0", p, k);
  }
  if (p > 0.0 && p < 1.0 && !(P >= 0.0 && P <= 1.0)) {
    fail("P(k) outside [0, 1] for p in (0, 1)", p, k);
  }
  // The accurate function: in [0, 1] for p in (0, 1), NaN outside, the
  // same bits from C++ pdf, and within the prescribed one's error of it
  // (2^-53 / p relative, a few ulps of the pow and the rounding besides).
  const double A = qor_ran_logarithmic_pdf_accurate(k, p);
  const bool valid = p > 0.0 && p < 1.0;
  if (valid ? !(A >= 0.0 && A <= 1.0) : !std::isnan(A)) {
    fail("accurate P(k) outside [0, 1], or not NaN outside the domain", p, k);
  }
  const double cxx = pdf(qor::logarithmic_distribution<std::uint64_t>(p), std::uint64_t{k});
  if (!(cxx == A || (std::isnan(cxx) && std::isnan(A)))) {
    fail("C++ pdf differs from the accurate C function", p, k);
  }
  if (valid && k > 0 && A > 0x1p-1000 && P > 0x1p-1000) {
    const double allowed = (16.0 + 4.0 / p) * 0x1p-53 * A;
    if (!(std::fabs(A - P) <= allowed)) {
      fail("accurate and prescribed P(k) differ beyond the prescribed error", p, k);
    }
  }
}

// The quantiles of a log level l against the logarithms of the tails,
// exactly, as they round: logcdf(q) >= l > logcdf(q - 1) and logsf(qs) <= l
// < logsf(qs - 1); l = 0 and -infinity are the edges of levels 1 and 0, a
// NaN or positive l gives 0.
void check_log_quantiles(double p, double l) {
  constexpr unsigned top = 4294967295U;
  const unsigned q = qor_ran_logarithmic_quantile_logcdf(l, p);
  const unsigned qs = qor_ran_logarithmic_quantile_logsf(l, p);
  if (!(l <= 0.0)) {
    if (q != 0 || qs != 0) {
      fail("a quantile of a log level above 0", p, q);
    }
    return;
  }
  if (l == 0.0) {
    if (q != top || qs != 1) {
      fail("the quantiles of the log level 0 are not the largest value and 1", p, q);
    }
    return;
  }
  if (q == 0 || (q < top && qor_ran_logarithmic_logcdf(q, p) < l) ||
      (q > 1 && qor_ran_logarithmic_logcdf(q - 1, p) >= l)) {
    fail("the quantile of a log level disagrees with the logcdf", p, q);
  }
  if (qs == 0 || (qs < top && qor_ran_logarithmic_logsf(qs, p) > l) ||
      (qs > 1 && qor_ran_logarithmic_logsf(qs - 1, p) <= l)) {
    fail("the upper quantile of a log level disagrees with the logsf", p, qs);
  }
}

// The distribution's functions: ranges, monotone cdf, cdf + sf = 1, the
// quantiles against the tails.  The tails are within 8 ulps, so the
// comparisons of the tails allow 16; the quantiles invert them exactly.
void check_functions(unsigned k, double p, double u, double mean) {
  constexpr double slack = 16 * 0x1p-53;
  const double cdf = qor_ran_logarithmic_cdf(k, p);
  const double sf = qor_ran_logarithmic_sf(k, p);
  const double logsf = qor_ran_logarithmic_logsf(k, p);
  const double logcdf = qor_ran_logarithmic_logcdf(k, p);
  const double logpdf = qor_ran_logarithmic_logpdf(k, p);
  const unsigned q = qor_ran_logarithmic_quantile(u, p);
  const unsigned qs = qor_ran_logarithmic_quantile_sf(u, p);
  const unsigned ql = qor_ran_logarithmic_quantile_logcdf(mean, p);
  const unsigned qls = qor_ran_logarithmic_quantile_logsf(mean, p);
  const double fit = qor_ran_logarithmic_fit(mean);
  if (!(fit >= 0.0 && fit <= 1.0) && !(std::isnan(fit) && !(mean >= 1.0))) {
    fail("fit outside [0, 1]", mean, 0);
  }
  if (!(p > 0.0 && p < 1.0)) {
    if (!std::isnan(cdf) || !std::isnan(sf) || !std::isnan(logsf) || !std::isnan(logcdf) ||
        !std::isnan(logpdf) || q != 0 || qs != 0 || ql != 0 || qls != 0 ||
        !std::isnan(qor_ran_logarithmic_mean(p)) || !std::isnan(qor_ran_logarithmic_entropy(p))) {
      fail("a function accepts p outside (0, 1)", p, k);
    }
    return;
  }
  if (!(cdf >= 0.0 && cdf <= 1.0 && sf >= 0.0 && sf <= 1.0 && logsf <= 0.0 && logpdf <= 0.0)) {
    fail("a tail outside its range", p, k);
  }
  if (std::fabs(cdf + sf - 1.0) > slack) {
    fail("cdf + sf is not 1", p, k);
  }
  // log P(X <= k) against the cdf: e^logcdf within the cdf's error of it.
  if (!(logcdf <= 0.0) || (k > 0 && std::fabs(std::exp(logcdf) - cdf) > slack * cdf)) {
    fail("logcdf disagrees with the cdf", p, k);
  }
  if (k < 4294967295U && qor_ran_logarithmic_cdf(k + 1, p) < cdf * (1.0 - slack)) {
    fail("the cdf decreases", p, k);
  }
  const double mean_p = qor_ran_logarithmic_mean(p);
  if (!(mean_p >= 1.0) || !(qor_ran_logarithmic_variance(p) >= 0.0) ||
      !(qor_ran_logarithmic_entropy(p) >= 0.0) || !(qor_ran_logarithmic_skewness(p) > 0.0) ||
      !(qor_ran_logarithmic_kurtosis_excess(p) > 0.0)) {
    fail("a moment outside its range", p, 0);
  }
  // The second value as a log level, of any sign and size, and the
  // logarithm of the first.
  check_log_quantiles(p, mean);
  if (u >= 0.0) {
    check_log_quantiles(p, std::log(u));
  }
  if (!(u >= 0.0 && u <= 1.0)) {
    if (q != 0 || qs != 0) {
      fail("a quantile of a level outside [0, 1]", p, q);
    }
    return;
  }
  // quantile(u): cdf(q) >= u > cdf(q - 1), exactly, the cdf as it rounds;
  // u = 1 gives the largest value by definition.
  if (q == 0 || (q < 4294967295U && qor_ran_logarithmic_cdf(q, p) < u) ||
      (q > 1 && u < 1.0 && qor_ran_logarithmic_cdf(q - 1, p) >= u)) {
    fail("the quantile disagrees with the cdf", p, q);
  }
  // quantile_sf(s): sf(qs) <= s < sf(qs - 1); s = 0 (which an underflowed
  // sf also equals) gives the largest value by definition.
  if (u == 0.0) {
    if (qs != 4294967295U) {
      fail("the upper quantile of 0 is not the largest value", p, qs);
    }
    return;
  }
  // Exactly, the sf as it rounds, to a subnormal too.
  if (qs == 0 || (qs < 4294967295U && qor_ran_logarithmic_sf(qs, p) > u) ||
      (qs > 1 && qor_ran_logarithmic_sf(qs - 1, p) <= u)) {
    fail("the upper quantile disagrees with the sf", p, qs);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12) {
    return 0;
  }
  const auto p = load<double>(data);
  const auto k = load<std::uint32_t>(data + 8);
  std::vector<double> values;
  std::vector<std::uint64_t> words;
  for (std::size_t at = 12; at + 8 <= size && values.size() < 64; at += 8) {
    values.push_back(load<double>(data + at));
    words.push_back(load<std::uint64_t>(data + at));
  }
  check_c_function(p, values);
  check_fill(p, values);
  check_front_doors_agree(p, words);
  check_pdf(k, p);
  check_functions(k, p, values.empty() ? 0.5 : values[0], values.size() < 2 ? 2.0 : values[1]);
  return 0;
}
