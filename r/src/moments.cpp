// The functions of prob alone: the moments and the entropy over R's
// vectors, with R's math1 conventions (conventions.h); and the digits of
// the long double in which the library carries its sums.
#include "contraction_off.h"

#include <cfloat>
#include <cmath>

#include "qor/logarithmic_distribution.hpp"

#include "conventions.h"
#include "entry_points.h"
#include "logarithmic.h"

using namespace qor_r;

namespace {

// f(distribution) over prob, NaN with a warning for a bad prob.
template <class F>
SEXP of_prob(SEXP p_in, F f) {
  return math1(p_in, [&](double prob, bool& nan_made) {
    double out = 0.0;
    if (invalid_prob(prob, nan_made, out)) {
      return out;
    }
    return f(distribution(prob));
  });
}

}  // namespace

SEXP qor_r_mean(SEXP p) {
  return of_prob(p, [](const distribution& d) { return mean(d); });
}
SEXP qor_r_variance(SEXP p) {
  return of_prob(p, [](const distribution& d) { return variance(d); });
}
SEXP qor_r_sd(SEXP p) {
  return of_prob(p, [](const distribution& d) { return std::sqrt(variance(d)); });
}
SEXP qor_r_skewness(SEXP p) {
  return of_prob(p, [](const distribution& d) { return skewness(d); });
}
SEXP qor_r_kurtosis(SEXP p) {
  return of_prob(p, [](const distribution& d) { return kurtosis_excess(d); });
}
SEXP qor_r_entropy(SEXP p) {
  return of_prob(p, [](const distribution& d) { return entropy(d); });
}

// The digits of the compiler's long double, in which the library carries its
// sums: 64 on x86-64, 53 where long double is double, where the results
// move by a few ulps (and the tests' bit tables do not apply).
SEXP qor_r_long_double_digits() { return Rf_ScalarInteger(LDBL_MANT_DIG); }
