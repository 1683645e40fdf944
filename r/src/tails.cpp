// plogarithmic: P(X <= q), P(X > q) or the logarithm of either over R's
// vectors, with ppois's conventions (conventions.h).
#include "contraction_off.h"

#include <cmath>
#include <cstdint>

#include "qor/logarithmic_distribution.hpp"

#include "conventions.h"
#include "entry_points.h"
#include "k_and_prob.h"
#include "logarithmic.h"

using namespace qor_r;

// plogarithmic(q, prob, lower.tail, log.p)
SEXP qor_r_plogarithmic(SEXP q_in, SEXP p_in, SEXP lower_in, SEXP log_in) {
  const bool lower = flag(lower_in, "lower.tail");
  const bool give_log = flag(log_in, "log.p");
  // The tail's values below the support (q < 1) and beyond 64-bit k.
  const double below = lower ? (give_log ? -inf : 0.0) : (give_log ? 0.0 : 1.0);
  const double beyond = lower ? (give_log ? 0.0 : 1.0) : 0.0;
  return math2(q_in, p_in, [&](SEXP q, SEXP p, SEXP r, bool& nan_made) {
    const auto at = [&](double k, double prob, auto&& tail_of) -> double {
      double out = 0.0;
      if (settled(k, prob, nan_made, out)) {
        return out;
      }
      // R's step functions count q within 1e-7 below an integer as that
      // integer (ppois floors q + 1e-7).
      const double floor_q = std::floor(k + 1e-7);
      std::uint64_t whole = 0;
      switch (place(floor_q, whole)) {
        case k_place::below:
          return below;
        case k_place::beyond:
          return !lower && give_log ? far_logsf(floor_q, prob) : beyond;
        case k_place::whole:
          break;
      }
      return tail_of(whole);
    };
    const auto run = [&](auto&& tail_at) {
      for_each_pair(q, p, r, [&](double k, double prob) {
        return at(k, prob, [&](std::uint64_t j) { return tail_at(prob, j); });
      });
    };
    with_tail(lower, give_log, [&](auto chosen) {
      using tail = decltype(chosen);
      if (one_valid_prob(p)) {
        const evaluator e(REAL(p)[0]);
        small_k_memo memo(XLENGTH(r));
        const auto tail_of = [&](std::uint64_t j) { return tail::at(e, j); };
        run([&](double, std::uint64_t j) { return memo(j, tail_of); });
      } else {
        run([](double prob, std::uint64_t j) { return tail::at(distribution(prob), j); });
      }
    });
  });
}
