// dlogarithmic: P(k) or its logarithm over R's vectors, with dpois's
// conventions (conventions.h), a non-integer x giving 0 and a warning.
#include "contraction_off.h"

#include <cmath>
#include <cstdint>

#include "qor/logarithmic_distribution.hpp"

#include "conventions.h"
#include "entry_points.h"
#include "k_and_prob.h"
#include "logarithmic.h"

using namespace qor_r;

// dlogarithmic(x, prob, log)
SEXP qor_r_dlogarithmic(SEXP x_in, SEXP p_in, SEXP log_in) {
  const bool give_log = flag(log_in, "log");
  return math2(x_in, p_in, [&](SEXP x, SEXP p, SEXP r, bool& nan_made) {
    const auto at = [&](double k, double prob, auto&& pdf_of, auto&& logpdf_of) -> double {
      double out = 0.0;
      // Pairs that settled decides return here, before any test or conversion of k.
      if (settled(k, prob, nan_made, out)) {
        return out;
      }
      // For k = 2.5 the distance to 2 is 0.5, above 2.5e-7, so it warns, once for each such
      // element.
      if (non_integer(k)) {
        Rf_warning("non-integer x = %f", k);
        return give_log ? -inf : 0.0;
      }
      std::uint64_t whole = 0;
      // A k of 3.00000001 is within the tolerance of 3e-7 and is rounded to 3 here; an exactly
      // whole k skips the rounding call.
      switch (place(whole_fast(k) ? k : std::nearbyint(k), whole)) {
        case k_place::below:
          return give_log ? -inf : 0.0;
        case k_place::beyond:
          // The density is given as 0 here, but its logarithm is still computed, from k as a
          // double because whole is not used.
          return give_log ? far_logpdf(k, prob) : 0.0;
        case k_place::whole:
          break;
      }
      return give_log ? logpdf_of(whole) : pdf_of(whole);
    };
    if (one_valid_prob(p)) {
      const evaluator e(REAL(p)[0]);
      // One memo can serve both lambdas because give_log is fixed for the call, so densities and
      // logarithms never mix in it.
      small_k_memo memo(XLENGTH(r));
      const auto pdf_of = [&](std::uint64_t j) { return e.pdf(j); };
      const auto logpdf_of = [&](std::uint64_t j) { return e.logpdf(j); };
      for_each_pair(x, p, r, [&](double k, double prob) {
        return at(
            k, prob, [&](std::uint64_t j) { return memo(j, pdf_of); },
            [&](std::uint64_t j) { return memo(j, logpdf_of); });
      });
    } else {
      // Here prob can change from pair to pair, so each evaluation builds its own distribution and
      // nothing is kept between them.
      for_each_pair(x, p, r, [&](double k, double prob) {
        return at(
            k, prob, [&](std::uint64_t j) { return pdf(distribution(prob), j); },
            [&](std::uint64_t j) { return logpdf(distribution(prob), j); });
      });
    }
  });
}
