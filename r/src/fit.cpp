// fit_logarithmic: the maximum-likelihood fit of a sample (values, or
// values and their counts) with the command line's chi-square test, and the
// likelihood-ratio interval of a fit kept as its exact sums.
#include "contraction_off.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "goodness_of_fit.hpp"
#include "qor/logarithmic_fit.hpp"

#include "conventions.h"
#include "entry_points.h"
#include "logarithmic.h"

using namespace qor_r;

namespace {

// The exact sums of a fit as six 32-bit words in doubles (the count's two,
// the sum's four), for the R object to keep: confint() rebuilds the fit
// from them at any level.
SEXP words_of(const qor::logarithmic_fit& f) {
  SEXP w = PROTECT(Rf_allocVector(REALSXP, 6));
  double* out = REAL(w);
  const std::uint64_t parts[3] = {f.count, f.sum.high, f.sum.low};
  for (std::size_t i = 0; i < 3; ++i) {
    out[2 * i] = static_cast<double>(parts[i] >> 32);
    out[2 * i + 1] = static_cast<double>(parts[i] & 0xffffffffU);
  }
  UNPROTECT(1);
  return w;
}

qor::logarithmic_fit fit_of_words(SEXP words) {
  if (!Rf_isReal(words) || XLENGTH(words) != 6) {
    Rf_error("not the sums of a logarithmic_fit");
  }
  const double* w = REAL(words);
  std::uint64_t parts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    parts[i] = (static_cast<std::uint64_t>(w[2 * i]) << 32) | static_cast<std::uint64_t>(w[2 * i + 1]);
  }
  qor::logarithmic_fit f;
  f.count = parts[0];
  f.sum.high = parts[1];
  f.sum.low = parts[2];
  return f;
}

// The fit of x (and counts, or none for one each) with the chi-square test
// of the command line's fit: bins cut at the fitted law's quantiles, their
// edges at the ends of the histogram's buckets, one degree of freedom less
// for the fitted p; the statistic and its p-value NaN, on 0 degrees of
// freedom, where no test can be made (a fitted p of 0 or rounding to 1, or
// too few observations for the three bins, each expecting 5, that leave a
// degree of freedom), as in Python.  No R call inside: the histogram's
// memory is freed before any R error.
struct fit_outcome {
  std::optional<qor::logarithmic_fit> fit;
  double statistic = NAN;
  double degrees_of_freedom = 0.0;
  double p_value = NAN;
};
static_assert(std::is_trivially_destructible<qor::logarithmic_fit>::value &&
                  std::is_trivially_destructible<fit_outcome>::value,
              "objects alive across R's longjmp must need no destructor");

fit_outcome fit_with_test(const double* x, const double* counts, R_xlen_t n) {
  qor::logarithmic_sums sums;
  qor::tools::value_histogram histogram;
  for (R_xlen_t i = 0; i < n; ++i) {
    const auto value = static_cast<std::uint64_t>(x[i]);
    const auto times = counts == nullptr ? std::uint64_t{1} : static_cast<std::uint64_t>(counts[i]);
    if (!sums.add(value, times)) {
      break;
    }
    histogram.add(value, times);
  }
  fit_outcome r;
  r.fit = sums.fit();
  if (!r.fit || !valid_p(r.fit->p)) {
    return r;
  }
  auto bins = qor::tools::logarithmic_bins::by_quantiles(r.fit->p, r.fit->count, 5.0, 30,
                                                         &qor::tools::value_histogram::last_of_bucket);
  bins.set_fitted_parameters(1);
  histogram.for_each([&bins](std::uint64_t k, std::uint64_t count) { bins.add(k, count); });
  if (bins.degrees_of_freedom() == 0) {
    return r;  // too few observations for three bins
  }
  r.statistic = bins.chi_square();
  r.degrees_of_freedom = static_cast<double>(bins.degrees_of_freedom());
  r.p_value = bins.p_value();
  return r;
}

}  // namespace

// fit_logarithmic(x, counts): x whole numbers >= 1, counts (or NULL) whole
// numbers >= 0 of the same length.  The first bad element is an error that
// names it.
SEXP qor_r_fit(SEXP x_in, SEXP counts_in) {
  SEXP x = PROTECT(as_doubles(x_in));
  const bool with_counts = !Rf_isNull(counts_in);
  SEXP c = PROTECT(with_counts ? as_doubles(counts_in) : R_NilValue);
  const R_xlen_t n = XLENGTH(x);
  if (with_counts && XLENGTH(c) != n) {
    Rf_error("'counts' has length %lld, 'x' %lld: one count for each value",
             static_cast<long long>(XLENGTH(c)), static_cast<long long>(n));
  }
  const double* xv = REAL(x);
  const double* cv = with_counts ? REAL(c) : nullptr;
  for (R_xlen_t i = 0; i < n; ++i) {
    std::uint64_t whole = 0;
    if (std::isnan(xv[i])) {
      Rf_error("x[%lld] is NA: the fit needs every value", r_index(i));
    }
    if (xv[i] == 0.0) {
      Rf_error(
          "x[%lld] = 0 is not a value of the distribution, which starts at 1: drop the zeros "
          "(x[x > 0]), or for Fisher's alpha of abundances use fisher_alpha(), which leaves them out",
          r_index(i));
    }
    if (!whole_count(xv[i], whole) || whole == 0) {
      Rf_error("x[%lld] = %s is not a value of the distribution, a whole number from 1 to 2^64 - 1",
               r_index(i), shown(xv[i]).text);
    }
    if (with_counts) {
      if (std::isnan(cv[i])) {
        Rf_error("counts[%lld] is NA", r_index(i));
      }
      if (!whole_count(cv[i], whole)) {
        Rf_error("counts[%lld] = %s is not a count, a whole number from 0 to 2^64 - 1", r_index(i),
                 shown(cv[i]).text);
      }
    }
  }
  const fit_outcome o = fit_with_test(xv, cv, n);
  if (!o.fit) {
    Rf_error(n == 0 ? "no fit of an empty sample"
                    : "no fit: no observations, or the counts sum past 2^64 - 1 observations");
  }
  const qor::logarithmic_fit& f = *o.fit;
  const char* names[] = {"n",     "sum",      "mean",  "prob",     "one_minus_prob", "se",  "loglik",
                         "alpha", "alpha_se", "chisq", "chisq_df", "chisq_p",        "sums"};
  const double sum = static_cast<double>(f.sum.value());
  const double numbers[] = {static_cast<double>(f.count),
                            sum,
                            f.mean,
                            f.p,
                            f.one_minus_p,
                            f.standard_error,
                            f.log_likelihood,
                            f.fisher_alpha,
                            f.fisher_alpha_standard_error,
                            o.statistic,
                            o.degrees_of_freedom,
                            o.p_value};
  constexpr int count = sizeof names / sizeof names[0];
  SEXP values_out[count];
  for (int i = 0; i < count - 1; ++i) {
    values_out[i] = PROTECT(Rf_ScalarReal(numbers[i]));
  }
  values_out[count - 1] = PROTECT(words_of(f));
  SEXP r = named_list(names, values_out, count);
  UNPROTECT(2 + count);
  return r;
}

// The likelihood-ratio interval at `level` of the fit kept as its sums:
// c(p lower, p upper, 1 - p at the lower, 1 - p at the upper, alpha lower,
// alpha upper).
SEXP qor_r_fit_interval(SEXP words, SEXP level_in) {
  const qor::logarithmic_fit f = fit_of_words(words);
  const qor::logarithmic_interval ci = f.interval(Rf_asReal(level_in));
  SEXP r = PROTECT(Rf_allocVector(REALSXP, 6));
  double* out = REAL(r);
  out[0] = ci.p_lower;
  out[1] = ci.p_upper;
  out[2] = ci.one_minus_p_lower;
  out[3] = ci.one_minus_p_upper;
  out[4] = ci.alpha_lower;
  out[5] = ci.alpha_upper;
  UNPROTECT(1);
  return r;
}
