// The loops of ppf and isf, functions of a level and p, each compiled in a
// file of its own (levels_ppf.cpp, levels_isf.cpp).
#ifndef QOR_PYTHON_LEVELS_HPP
#define QOR_PYTHON_LEVELS_HPP

#include <cmath>
#include <cstdint>

#include "loops.hpp"

namespace qor_python {

// ppf and isf as scipy has them: whole numbers in float64, ppf(0) = 0 and
// isf(1) = 0 (the k below the support), ppf(1) = isf(0) = infinity, NaN for
// a level outside [0, 1] or an invalid p.  Between, the smallest k of the
// C++ quantiles, exact as a 64-bit integer and rounded to double beyond
// 2^53; an answer beyond 2^64 - 1 (which no double p below 1 reaches) is
// 2^64.
struct ppf_op {
  template <class D>
  static double at(const D& d, double q) {
    if (!(std::isgreater(q, 0.0))) {
      return 0.0;
    }
    if (!std::isless(q, 1.0)) {
      return inf;
    }
    const std::uint64_t k = quantile(d, q);
    return k == distribution::max() ? two_to_64 : static_cast<double>(k);
  }
};
struct isf_op {
  template <class D>
  static double at(const D& d, double s) {
    if (!std::isgreater(s, 0.0)) {
      return inf;
    }
    if (!std::isless(s, 1.0)) {
      return 0.0;
    }
    const std::uint64_t k = quantile_sf(d, s);
    return k == distribution::max() ? two_to_64 : static_cast<double>(k);
  }
};

template <class Op, class D>
double at_level(const D& d, double q) {
  return std::isgreaterequal(q, 0.0) && std::islessequal(q, 1.0) ? Op::at(d, q) : nan;
}

template <class Op>
QOR_FLATTEN void level_and_p_loop(char** args, const npy_intp* dimensions, const npy_intp* steps,
                                  void* data) {
  x_and_p_loop<double, &at_level<Op, evaluator>, &at_level<Op, distribution>>(args, dimensions, steps, data);
}

// The one loop of Op, of float64 levels (module.hpp).
template <class Op>
struct level_loops {
  static inline PyUFuncGenericFunction functions[1] = {&level_and_p_loop<Op>};
};

}  // namespace qor_python

#endif  // QOR_PYTHON_LEVELS_HPP
