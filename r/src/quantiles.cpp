// qlogarithmic: the quantiles of either tail, of levels or of their
// logarithms, over R's vectors, with qpois's conventions (conventions.h).
#include "contraction_off.h"

#include <cstdint>

#include "qor/logarithmic_distribution.hpp"

#include "conventions.h"
#include "entry_points.h"
#include "k_and_prob.h"
#include "logarithmic.h"

using namespace qor_r;

// qlogarithmic(p, prob, lower.tail, log.p): the smallest k whose tail, as
// the library computes it, reaches the level.  The least value 1 at the
// level of no mass (p = 0 of the lower tail), infinity at the level no k
// reaches (p = 1 of the lower tail, where P(X <= k) < 1 for every k).
SEXP qor_r_qlogarithmic(SEXP u_in, SEXP p_in, SEXP lower_in, SEXP log_in) {
  const bool lower = flag(lower_in, "lower.tail");
  const bool give_log = flag(log_in, "log.p");
  // The levels of the two ends, as given: none (a tail of 0) and all (1).
  const double none = give_log ? -inf : 0.0;
  const double all = give_log ? 0.0 : 1.0;
  return math2(u_in, p_in, [&](SEXP u, SEXP p, SEXP r, bool& nan_made) {
    const auto at = [&](double level, double prob, auto&& quantile_of) -> double {
      double out = 0.0;
      if (settled(level, prob, nan_made, out)) {
        return out;
      }
      if (level > all || (!give_log && level < 0.0)) {
        nan_made = true;
        return R_NaN;
      }
      if (level == (lower ? none : all)) {
        return 1.0;
      }
      if (level == (lower ? all : none)) {
        return inf;
      }
      return static_cast<double>(quantile_of(level));
    };
    const auto run = [&](auto&& quantile_at) {
      for_each_pair(u, p, r, [&](double level, double prob) {
        return at(level, prob, [&](double v) { return quantile_at(prob, v); });
      });
    };
    with_tail(lower, give_log, [&](auto chosen) {
      using tail = decltype(chosen);
      if (one_valid_prob(p)) {
        const evaluator e(REAL(p)[0]);
        run([&](double, double v) { return tail::quantile_of(e, v); });
      } else {
        run([](double prob, double v) { return tail::quantile_of(distribution(prob), v); });
      }
    });
  });
}
