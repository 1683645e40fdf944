// What the ufuncs' loops share: the library's distribution and evaluator
// for one p, and the loop of a function of (x, p) that holds the work of a
// scalar p outside the loop.
//
// The functions of k and p are numpy ufuncs whose inner loops call the C++
// free functions of qor/logarithmic_distribution.hpp on
// qor::logarithmic_distribution<std::uint64_t>, and the functions of p alone
// the C functions of qor_randist.h: nothing is computed here but the
// mapping of numpy's k (every integer type, and float64 with scipy's
// conventions) onto 64-bit k.
#ifndef QOR_PYTHON_LOOPS_HPP
#define QOR_PYTHON_LOOPS_HPP

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "module.hpp"
#include "qor/logarithmic_distribution.hpp"
#include "qor_randist.h"

// The loops inline the library's functions whole, as a C++ loop over an
// inline function does, so that what they compute of p alone can leave the
// loop.
#if defined(__GNUC__) || defined(__clang__)
#define QOR_FLATTEN __attribute__((flatten))
#else
#define QOR_FLATTEN
#endif

namespace qor_python {

using distribution = qor::logarithmic_distribution<std::uint64_t>;
using evaluator = qor::logarithmic_evaluator<std::uint64_t>;
inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf = std::numeric_limits<double>::infinity();
inline constexpr double two_to_64 = 18446744073709551616.0;

// The evaluator's functions under the names of the free functions, so that
// an Op reads the same for both.
inline double pdf(const evaluator& e, std::uint64_t k) { return e.pdf(k); }
inline double logpdf(const evaluator& e, std::uint64_t k) { return e.logpdf(k); }
inline double cdf(const evaluator& e, std::uint64_t k) { return e.cdf(k); }
inline double logcdf(const evaluator& e, std::uint64_t k) { return e.logcdf(k); }
inline double sf(const evaluator& e, std::uint64_t k) { return e.sf(k); }
inline double logsf(const evaluator& e, std::uint64_t k) { return e.logsf(k); }
inline std::uint64_t quantile(const evaluator& e, double u) { return e.quantile(u); }
inline std::uint64_t quantile_sf(const evaluator& e, double s) { return e.quantile_sf(s); }

// 0 < p < 1, quietly (a NaN raises nothing), and a double's bits: the
// library's own.
using qor::detail::logarithmic::valid_p;
using qor::detail::special::bits_of;

inline double standard_deviation(double p) { return std::sqrt(qor_ran_logarithmic_variance(p)); }

// The distribution for the current element's p, rebuilt only when p
// changes (a scalar p costs one logarithm for the whole array).  Invalid p
// is never given to the constructor, whose log(1 - p) would raise
// FE_INVALID for p > 1: the loops write NaN for it themselves.
class distribution_cache {
 public:
  const distribution& of(double p) {
    const std::uint64_t b = bits_of(p);
    if (!have_ || b != bits_) {
      d_ = distribution(p);
      bits_ = b;
      have_ = true;
    }
    return d_;
  }

 private:
  distribution d_{0.5};
  std::uint64_t bits_ = 0;
  bool have_ = false;
};

// numpy reports the floating-point flags a loop leaves raised.  The library
// raises those of its arithmetic, intermediates included (the cdf of k = 2
// at p = 1e-300 underflows on its way to 1.0), which numpy users would see
// as a warning, or under errstate(all='raise') as an error, for valid input
// and exact results; invalid input gives NaN quietly.  So each loop keeps
// the flags as they were before it.
class flags_kept {
 public:
  flags_kept() noexcept { std::feholdexcept(&saved_); }
  ~flags_kept() { std::fesetenv(&saved_); }
  flags_kept(const flags_kept&) = delete;
  flags_kept& operator=(const flags_kept&) = delete;

 private:
  std::fenv_t saved_{};
};

// The loop of a function of (x, p), x being k or a level, NaN for an
// invalid p.  A scalar p (stride 0, the common case) builds the library's
// evaluator once, outside the loop, which holds what the functions of one p
// share, and calls AtScalar(evaluator, x); an array of p calls the per-call
// functions, At(distribution, x), reusing the distribution while p repeats
// (an evaluator costs a few tails to build).
template <class X, double (*AtScalar)(const evaluator&, X), double (*At)(const distribution&, X)>
QOR_FLATTEN void x_and_p_loop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*) {
  const flags_kept quiet;
  const npy_intp n = dimensions[0];
  char* x = args[0];
  char* p = args[1];
  char* out = args[2];
  if (steps[1] == 0) {
    double pv;
    std::memcpy(&pv, p, sizeof pv);
    const bool valid = valid_p(pv);
    const evaluator e(valid ? pv : 0.5);
    for (npy_intp i = 0; i < n; ++i, x += steps[0], out += steps[2]) {
      X xv;
      std::memcpy(&xv, x, sizeof xv);
      const double r = valid ? AtScalar(e, xv) : nan;
      std::memcpy(out, &r, sizeof r);
    }
    return;
  }
  distribution_cache cache;
  for (npy_intp i = 0; i < n; ++i, x += steps[0], p += steps[1], out += steps[2]) {
    X xv;
    double pv;
    std::memcpy(&xv, x, sizeof xv);
    std::memcpy(&pv, p, sizeof pv);
    const double r = valid_p(pv) ? At(cache.of(pv), xv) : nan;
    std::memcpy(out, &r, sizeof r);
  }
}

}  // namespace qor_python

#endif  // QOR_PYTHON_LOOPS_HPP
