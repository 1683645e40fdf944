// The logarithmic distribution as the entry points take it: the library's
// distribution and evaluator on 64-bit k, and its parameter prob, valid in
// (0, 1), under R's conventions (an invalid prob gives NaN and the warning
// "NaNs produced").
#ifndef QOR_R_LOGARITHMIC_H
#define QOR_R_LOGARITHMIC_H

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "qor/logarithmic_distribution.hpp"

#include "conventions.h"

namespace qor_r {

using distribution = qor::logarithmic_distribution<std::uint64_t>;
using evaluator = qor::logarithmic_evaluator<std::uint64_t>;

static_assert(std::is_trivially_destructible<evaluator>::value &&
                  std::is_trivially_destructible<distribution>::value,
              "objects alive across R's longjmp must need no destructor");

inline bool valid_p(double p) { return std::isgreater(p, 0.0) && std::isless(p, 1.0); }

// A prob out of (0, 1): NaN, noted for the warning "NaNs produced".  False
// for a valid prob.
inline bool invalid_prob(double prob, bool& nan_made, double& out) {
  if (valid_p(prob)) {
    return false;
  }
  nan_made = true;
  out = R_NaN;
  return true;
}

// The value of a function of an argument and prob where R's math functions
// decide it whatever the function: NA if either is NA, else NaN if either is
// NaN, else NaN for an invalid prob, noted for the warning "NaNs produced".
// False when both are numbers and prob is valid.
inline bool settled(double a, double prob, bool& nan_made, double& out) {
  return nan_in(a, prob, out) || invalid_prob(prob, nan_made, out);
}

// Whether prob is one valid value, for which a loop builds the library's
// object once.
inline bool one_valid_prob(SEXP prob) { return XLENGTH(prob) == 1 && valid_p(REAL(prob)[0]); }

}  // namespace qor_r

#endif  // QOR_R_LOGARITHMIC_H
