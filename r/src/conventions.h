// R's conventions for the package's entry points, those of its own math
// functions (dpois and the like): numeric arguments as doubles, recycled to
// the longest, the result carrying the attributes of the first argument
// (else of the second) of that length, NA in giving NA out and NaN giving
// NaN, a NaN made of numbers noted for one warning "NaNs produced"; R's
// test of a whole x, its indices from 1 and its printing of a number in a
// message; and R's generator as an engine of the library.
//
// The package's own functions are hidden (attribute_hidden), as the entry
// points are: R reaches the package's code through R_init_qor alone.
//
// R's errors and warnings leave a function by longjmp, which runs no
// destructor: every C++ object alive across a call of Rf_error or
// Rf_warning in the package is trivially destructible (each source asserts
// it of its own), and memory comes from R_alloc, which R frees itself.
#ifndef QOR_R_CONVENTIONS_H
#define QOR_R_CONVENTIONS_H

#include <cmath>
#include <cstdint>
#include <limits>

#define R_NO_REMAP
#include <R.h>
#include <R_ext/Random.h>
#include <R_ext/Visibility.h>
#include <Rinternals.h>

namespace qor_r {

inline constexpr double inf = std::numeric_limits<double>::infinity();
inline constexpr double two_to_64 = 0x1p64;

// A numeric argument as doubles: logical and integer vectors converted, with
// their attributes, as R's math functions take them.
attribute_hidden SEXP as_doubles(SEXP x);

// A logical argument (log, lower.tail, ...) that must be TRUE or FALSE.
attribute_hidden bool flag(SEXP x, const char* name);

// The result of a function of two recycled vectors: the length of the
// longer (0 if either is empty), the attributes of the first argument if it
// has that length, else of the second, as R's math2 gives them.
attribute_hidden SEXP recycled_result(SEXP a, SEXP b);

// The one warning of a call that made a NaN of numbers.
attribute_hidden void nans_produced(bool made);

// The value of a function where R's math2 decides it from its two
// arguments alone: NA if either is NA, else NaN if either is NaN.  False
// when both are numbers.
inline bool nan_in(double a, double b, double& out) {
  if (std::isnan(a) || std::isnan(b)) {
    out = R_IsNA(a) || R_IsNA(b) ? NA_REAL : R_NaN;
    return true;
  }
  return false;
}

// A function of one vector as R's math1 runs one: the argument as doubles,
// the result of its length and with its attributes, a NaN (NA or not) given
// out as it came, f(x, nan_made) for every number, and one warning "NaNs
// produced" where f made any.
template <class F>
SEXP math1(SEXP x_in, F f) {
  SEXP x = PROTECT(as_doubles(x_in));
  const R_xlen_t n = XLENGTH(x);
  SEXP r = PROTECT(Rf_allocVector(REALSXP, n));
  SHALLOW_DUPLICATE_ATTRIB(r, x);
  const double* in = REAL(x);
  double* out = REAL(r);
  bool nan_made = false;
  for (R_xlen_t i = 0; i < n; ++i) {
    const double v = in[i];
    if (std::isnan(v)) {
      out[i] = v;
    } else {
      out[i] = f(v, nan_made);
    }
  }
  nans_produced(nan_made);
  UNPROTECT(2);
  return r;
}

// A function of a vector and a parameter as R's math2 runs one: both
// arguments as doubles, the result of their recycled length, which
// body(a, b, result, nan_made) fills, and one warning "NaNs produced" where
// it made any.
template <class Body>
SEXP math2(SEXP a_in, SEXP b_in, Body&& body) {
  SEXP a = PROTECT(as_doubles(a_in));
  SEXP b = PROTECT(as_doubles(b_in));
  SEXP r = PROTECT(recycled_result(a, b));
  bool nan_made = false;
  body(a, b, r, nan_made);
  nans_produced(nan_made);
  UNPROTECT(3);
  return r;
}

// r[i] = f(a[i], b[i]) over the recycled pair.
template <class F>
void for_each_pair(SEXP a, SEXP b, SEXP r, F f) {
  const double* x = REAL(a);
  const double* y = REAL(b);
  double* out = REAL(r);
  const R_xlen_t na = XLENGTH(a);
  const R_xlen_t nb = XLENGTH(b);
  const R_xlen_t n = XLENGTH(r);
  for (R_xlen_t i = 0, ia = 0, ib = 0; i < n; ++i) {
    out[i] = f(x[ia], y[ib]);
    if (++ia == na) {
      ia = 0;
    }
    if (++ib == nb) {
      ib = 0;
    }
  }
}

// R's test for a non-integer x in the d functions (R_nonint): farther from
// the nearest integer than 1e-7 of its size.
// A whole x below 2^63 in magnitude is told apart by one conversion, without
// the rounding function's call.
inline bool whole_fast(double x) {
  return std::fabs(x) < 0x1p63 && static_cast<double>(static_cast<std::int64_t>(x)) == x;
}
inline bool non_integer(double x) {
  return !whole_fast(x) && std::fabs(x - std::nearbyint(x)) > 1e-7 * std::fmax(1.0, std::fabs(x));
}

// A count of R (a double) as a whole number of 64 bits; false if it is not
// one (negative, fractional, infinite, or 2^64 and beyond).  NaN is the
// caller's.
inline bool whole_count(double x, std::uint64_t& out) {
  if (!(x >= 0.0 && x < two_to_64) || std::floor(x) != x) {
    return false;
  }
  out = static_cast<std::uint64_t>(x);
  return true;
}

// Element i (from 0) as R numbers it, for a message's %lld.
inline long long r_index(R_xlen_t i) { return static_cast<long long>(i) + 1; }

// x as R prints it, to 15 significant digits, infinities as Inf.
struct attribute_hidden shown {
  char text[32];
  explicit shown(double x);
};

// A list of n values named by names.
attribute_hidden SEXP named_list(const char* const* names, const SEXP* values, int n);

// R's generator as a 32-bit engine: each output is floor(2^32 u) of one
// unif_rand(), which for R's default Mersenne-Twister is the generator's
// 32-bit word itself (its doubles are those words times 2^-32).  The
// library builds each uniform double from two outputs, the first as the
// high half, as qor::rng_view does for a 32-bit engine: 53 random bits,
// where unif_rand() alone has 32.  The caller brackets its use with
// GetRNGstate() and PutRNGstate().
struct r_engine {
  using result_type = std::uint32_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return UINT32_MAX; }
  result_type operator()() const { return static_cast<result_type>(unif_rand() * 0x1p32); }
};

}  // namespace qor_r

#endif  // QOR_R_CONVENTIONS_H
