// The R package's entry points (.Call): the logarithmic distribution's
// d/p/q/r functions, its moments and entropy, the maximum-likelihood fit and
// Fisher's alpha, each a loop over R's vectors around the library's C++
// functions (qor/logarithmic_distribution.hpp, qor/logarithmic_fit.hpp).
//
// R's conventions are those of its own math functions (dpois and the like):
// the arguments recycled to the longest, the result carrying the attributes
// of the first argument (else of the second) of that length, NA in giving NA
// out and NaN giving NaN, an invalid parameter giving NaN and one warning
// "NaNs produced".
//
// R's errors and warnings leave a function by longjmp, which runs no
// destructor: every C++ object alive across a call of Rf_error or
// Rf_warning here is trivially destructible, and memory comes from R_alloc,
// which R frees itself.
#include "contraction_off.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <type_traits>

#include "goodness_of_fit.hpp"
#include "qor/logarithmic_distribution.hpp"
#include "qor/logarithmic_fit.hpp"

#define R_NO_REMAP
#include <R.h>
#include <R_ext/Random.h>
#include <R_ext/Rdynload.h>
#include <Rinternals.h>

namespace {

using distribution = qor::logarithmic_distribution<std::uint64_t>;
using evaluator = qor::logarithmic_evaluator<std::uint64_t>;
using real = long double;

static_assert(std::is_trivially_destructible<evaluator>::value &&
                  std::is_trivially_destructible<distribution>::value &&
                  std::is_trivially_destructible<qor::logarithmic_fit>::value &&
                  std::is_trivially_destructible<qor::logarithmic_sums>::value &&
                  std::is_trivially_destructible<std::optional<qor::logarithmic_fit>>::value,
              "objects alive across R's longjmp must need no destructor");

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double two_to_64 = 0x1p64;

// An entry point as R's registration table holds it: through void (*)(void),
// which GCC accepts as a cast to and from any function type.
template <class F>
DL_FUNC entry(F* f) {
  return reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(f));
}

bool valid_p(double p) { return std::isgreater(p, 0.0) && std::isless(p, 1.0); }

// The value of a function of an argument and prob where R's math functions
// decide it whatever the function: NA if either is NA, else NaN if either is
// NaN, else NaN for an invalid prob, noted for the warning "NaNs produced".
// False when both are numbers and prob is valid.
bool settled(double a, double prob, bool& nan_made, double& out) {
  if (std::isnan(a) || std::isnan(prob)) {
    out = R_IsNA(a) || R_IsNA(prob) ? NA_REAL : R_NaN;
    return true;
  }
  if (!valid_p(prob)) {
    nan_made = true;
    out = R_NaN;
    return true;
  }
  return false;
}

// A numeric argument as doubles: logical and integer vectors converted, with
// their attributes, as R's math functions take them.
SEXP as_doubles(SEXP x) {
  if (!(Rf_isReal(x) || Rf_isInteger(x) || Rf_isLogical(x))) {
    Rf_error("Non-numeric argument to mathematical function");
  }
  return Rf_coerceVector(x, REALSXP);
}

bool flag(SEXP x, const char* name) {
  const int v = Rf_asLogical(x);
  if (v == NA_LOGICAL) {
    Rf_error("invalid '%s' argument", name);
  }
  return v != 0;
}

// The result of a function of two recycled vectors: the length of the
// longer (0 if either is empty), the attributes of the first argument if it
// has that length, else of the second, as R's math2 gives them.
SEXP recycled_result(SEXP a, SEXP b) {
  const R_xlen_t na = XLENGTH(a);
  const R_xlen_t nb = XLENGTH(b);
  if (na == 0 || nb == 0) {
    SEXP r = PROTECT(Rf_allocVector(REALSXP, 0));
    if (na == 0) {
      SHALLOW_DUPLICATE_ATTRIB(r, a);
    }
    UNPROTECT(1);
    return r;
  }
  const R_xlen_t n = na < nb ? nb : na;
  SEXP r = PROTECT(Rf_allocVector(REALSXP, n));
  if (n == na) {
    SHALLOW_DUPLICATE_ATTRIB(r, a);
  } else {
    SHALLOW_DUPLICATE_ATTRIB(r, b);
  }
  UNPROTECT(1);
  return r;
}

// A function of a vector and prob as R's math2 runs one: both arguments as
// doubles, the result of their recycled length, which body(a, prob, result,
// nan_made) fills, and one warning "NaNs produced" where it made any.
template <class Body>
SEXP math2(SEXP a_in, SEXP p_in, Body&& body) {
  SEXP a = PROTECT(as_doubles(a_in));
  SEXP p = PROTECT(as_doubles(p_in));
  SEXP r = PROTECT(recycled_result(a, p));
  bool nan_made = false;
  body(a, p, r, nan_made);
  if (nan_made) {
    Rf_warning("NaNs produced");
  }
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

// Where a real k falls: below 1, a whole k of 64 bits, or beyond 2^64 - 1.
enum class k_place { below, whole, beyond };

k_place place(double k, std::uint64_t& whole) {
  if (std::isless(k, 1.0)) {
    return k_place::below;
  }
  if (!std::isless(k, two_to_64)) {
    return k_place::beyond;
  }
  whole = static_cast<std::uint64_t>(k);
  return k_place::whole;
}

// R's test for a non-integer x in the d functions (R_nonint): farther from
// the nearest integer than 1e-7 of its size.
// A whole x below 2^63 in magnitude is told apart by one conversion, without
// the rounding function's call.
bool whole_fast(double x) {
  return std::fabs(x) < 0x1p63 && static_cast<double>(static_cast<std::int64_t>(x)) == x;
}
bool non_integer(double x) {
  return !whole_fast(x) && std::fabs(x - std::nearbyint(x)) > 1e-7 * std::fmax(1.0, std::fabs(x));
}

// The values of one function of k at one prob for k below 1024, each
// computed once a call: the library's own bits, kept, since tables of
// abundances and samples repeat small k.  Off for short vectors, where
// keeping them costs more than it saves.  Its memory is R_alloc's.
class small_k_memo {
 public:
  static constexpr std::uint64_t size = 1024;

  explicit small_k_memo(R_xlen_t n) {
    if (n >= 256) {
      value_ = reinterpret_cast<double*>(R_alloc(size, sizeof(double)));
      known_ = reinterpret_cast<unsigned char*>(R_alloc(size, 1));
      std::memset(known_, 0, size);
    }
  }

  template <class F>
  double operator()(std::uint64_t k, F f) {
    if (known_ == nullptr || k >= size) {
      return f(k);
    }
    if (known_[k] == 0) {
      value_[k] = f(k);
      known_[k] = 1;
    }
    return value_[k];
  }

 private:
  double* value_ = nullptr;
  unsigned char* known_ = nullptr;
};
static_assert(std::is_trivially_destructible<small_k_memo>::value, "alive across R's longjmp");

// Beyond 2^64 - 1 every double p < 1 has eps (k + 1) > 2^64 2^-53 = 2048:
// P(k) and P(X > k) round to 0 and P(X <= k) to 1.  Their logarithms are
// finite there, from the library's long double forms, which take any real k
// (-infinity only at k = infinity).
double far_logpdf(double k, double p) {
  return static_cast<double>(qor::detail::logarithmic::logpdf(static_cast<real>(k), p));
}
double far_logsf(double k, double p) {
  return static_cast<double>(qor::detail::logarithmic::logsf(static_cast<real>(k), p));
}

// The tail that lower.tail and log.p name: P(X <= k), P(X > k) or the
// logarithm of either, of an evaluator or of a distribution, and the
// quantile that inverts it, with the flags as types so that each of the
// four loops over a vector calls its own function directly.
template <bool Lower, bool Log>
struct tail_of_flags {
  static double at(const evaluator& e, std::uint64_t k) {
    if constexpr (Lower) {
      return Log ? e.logcdf(k) : e.cdf(k);
    }
    return Log ? e.logsf(k) : e.sf(k);
  }
  static double at(const distribution& d, std::uint64_t k) {
    if constexpr (Lower) {
      return Log ? logcdf(d, k) : cdf(d, k);
    }
    return Log ? logsf(d, k) : sf(d, k);
  }
  static std::uint64_t quantile_of(const evaluator& e, double level) {
    if constexpr (Lower) {
      return Log ? e.quantile_logcdf(level) : e.quantile(level);
    }
    return Log ? e.quantile_logsf(level) : e.quantile_sf(level);
  }
  static std::uint64_t quantile_of(const distribution& d, double level) {
    if constexpr (Lower) {
      return Log ? quantile_logcdf(d, level) : quantile(d, level);
    }
    return Log ? quantile_logsf(d, level) : quantile_sf(d, level);
  }
};

// body(tail_of_flags<lower, give_log>{}).
template <class Body>
void with_tail(bool lower, bool give_log, Body&& body) {
  if (lower) {
    if (give_log) {
      body(tail_of_flags<true, true>{});
    } else {
      body(tail_of_flags<true, false>{});
    }
  } else if (give_log) {
    body(tail_of_flags<false, true>{});
  } else {
    body(tail_of_flags<false, false>{});
  }
}

}  // namespace

extern "C" {

// dlogarithmic(x, prob, log)
static SEXP qor_r_dlogarithmic(SEXP x_in, SEXP p_in, SEXP log_in) {
  const bool give_log = flag(log_in, "log");
  return math2(x_in, p_in, [&](SEXP x, SEXP p, SEXP r, bool& nan_made) {
    const auto at = [&](double k, double prob, auto&& pdf_of, auto&& logpdf_of) -> double {
      double out = 0.0;
      if (settled(k, prob, nan_made, out)) {
        return out;
      }
      if (non_integer(k)) {
        Rf_warning("non-integer x = %f", k);
        return give_log ? -inf : 0.0;
      }
      std::uint64_t whole = 0;
      switch (place(whole_fast(k) ? k : std::nearbyint(k), whole)) {
        case k_place::below:
          return give_log ? -inf : 0.0;
        case k_place::beyond:
          return give_log ? far_logpdf(k, prob) : 0.0;
        case k_place::whole:
          break;
      }
      return give_log ? logpdf_of(whole) : pdf_of(whole);
    };
    if (XLENGTH(p) == 1 && valid_p(REAL(p)[0])) {
      const evaluator e(REAL(p)[0]);
      small_k_memo memo(XLENGTH(r));
      const auto pdf_of = [&](std::uint64_t j) { return e.pdf(j); };
      const auto logpdf_of = [&](std::uint64_t j) { return e.logpdf(j); };
      for_each_pair(x, p, r, [&](double k, double prob) {
        return at(
            k, prob, [&](std::uint64_t j) { return memo(j, pdf_of); },
            [&](std::uint64_t j) { return memo(j, logpdf_of); });
      });
    } else {
      for_each_pair(x, p, r, [&](double k, double prob) {
        return at(
            k, prob, [&](std::uint64_t j) { return pdf(distribution(prob), j); },
            [&](std::uint64_t j) { return logpdf(distribution(prob), j); });
      });
    }
  });
}

// plogarithmic(q, prob, lower.tail, log.p)
static SEXP qor_r_plogarithmic(SEXP q_in, SEXP p_in, SEXP lower_in, SEXP log_in) {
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
      if (XLENGTH(p) == 1 && valid_p(REAL(p)[0])) {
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

// qlogarithmic(p, prob, lower.tail, log.p): the smallest k whose tail, as
// the library computes it, reaches the level.  The least value 1 at the
// level of no mass (p = 0 of the lower tail), infinity at the level no k
// reaches (p = 1 of the lower tail, where P(X <= k) < 1 for every k).
static SEXP qor_r_qlogarithmic(SEXP u_in, SEXP p_in, SEXP lower_in, SEXP log_in) {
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
      if (XLENGTH(p) == 1 && valid_p(REAL(p)[0])) {
        const evaluator e(REAL(p)[0]);
        run([&](double, double v) { return tail::quantile_of(e, v); });
      } else {
        run([](double prob, double v) { return tail::quantile_of(distribution(prob), v); });
      }
    });
  });
}

}  // extern "C"

namespace {

// R's generator as a 32-bit engine: each output is floor(2^32 u) of one
// unif_rand(), which for R's default Mersenne-Twister is the generator's
// 32-bit word itself (its doubles are those words times 2^-32).  The
// library builds each uniform double from two outputs, the first as the
// high half, as qor::rng_view does for a 32-bit engine: 53 random bits,
// where unif_rand() alone has 32.
struct r_engine {
  using result_type = std::uint32_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return UINT32_MAX; }
  result_type operator()() const { return static_cast<result_type>(unif_rand() * 0x1p32); }
};

// Moments: f(distribution) over prob, NaN with a warning for a bad prob.
template <class F>
SEXP of_prob(SEXP p_in, F f) {
  SEXP p = PROTECT(as_doubles(p_in));
  const R_xlen_t n = XLENGTH(p);
  SEXP r = PROTECT(Rf_allocVector(REALSXP, n));
  SHALLOW_DUPLICATE_ATTRIB(r, p);
  const double* prob = REAL(p);
  double* out = REAL(r);
  bool nan_made = false;
  for (R_xlen_t i = 0; i < n; ++i) {
    const double v = prob[i];
    if (std::isnan(v)) {
      out[i] = v;
    } else if (!valid_p(v)) {
      out[i] = R_NaN;
      nan_made = true;
    } else {
      out[i] = f(distribution(v));
    }
  }
  if (nan_made) {
    Rf_warning("NaNs produced");
  }
  UNPROTECT(2);
  return r;
}

}  // namespace

extern "C" {

// The draws as R wants them: integers while every one fits, doubles from
// the first that does not (R's convention since 4.0), written as they come.
class draws_out {
 public:
  explicit draws_out(R_xlen_t n) : n_(n) {
    result_ = PROTECT(Rf_allocVector(INTSXP, n));
    ints_ = INTEGER(result_);
  }

  void set(R_xlen_t i, std::uint64_t k) {
    if (ints_ != nullptr && k <= static_cast<std::uint64_t>(INT_MAX)) {
      ints_[i] = static_cast<int>(k);
    } else {
      to_doubles(i);
      doubles_[i] = static_cast<double>(k);
    }
  }
  void set_na(R_xlen_t i) {
    if (ints_ != nullptr) {
      ints_[i] = NA_INTEGER;
    } else {
      doubles_[i] = NA_REAL;
    }
  }
  // The result, still protected: the caller unprotects it.
  SEXP result() const { return result_; }

 private:
  void to_doubles(R_xlen_t done) {
    if (ints_ == nullptr) {
      return;
    }
    SEXP d = Rf_allocVector(REALSXP, n_);
    double* out = REAL(d);
    for (R_xlen_t j = 0; j < done; ++j) {
      out[j] = ints_[j] == NA_INTEGER ? NA_REAL : static_cast<double>(ints_[j]);
    }
    UNPROTECT(1);
    result_ = PROTECT(d);
    ints_ = nullptr;
    doubles_ = out;
  }

  R_xlen_t n_;
  SEXP result_;
  int* ints_ = nullptr;
  double* doubles_ = nullptr;
};

// rlogarithmic(n, prob): n a whole number (the R function resolves
// length(n) > 1), prob recycled.
static SEXP qor_r_rlogarithmic(SEXP n_in, SEXP p_in) {
  const double count = Rf_asReal(n_in);
  if (!(count >= 0.0 && count < 0x1p52)) {
    Rf_error("invalid arguments");
  }
  const auto n = static_cast<R_xlen_t>(count);
  SEXP p = PROTECT(as_doubles(p_in));
  const R_xlen_t np = XLENGTH(p);
  const double* prob = REAL(p);
  draws_out out(n);
  bool na_made = false;
  r_engine g;
  GetRNGstate();
  if (np == 1 && valid_p(prob[0])) {
    distribution d(prob[0]);
    for (R_xlen_t i = 0; i < n; ++i) {
      out.set(i, d(g));
    }
  } else {
    for (R_xlen_t i = 0, ip = 0; i < n; ++i) {
      const double v = np == 0 ? NA_REAL : prob[ip];
      if (valid_p(v)) {
        distribution d(v);
        out.set(i, d(g));
      } else {
        out.set_na(i);
        na_made = true;
      }
      if (np != 0 && ++ip == np) {
        ip = 0;
      }
    }
  }
  PutRNGstate();
  if (na_made) {
    Rf_warning("NAs produced");
  }
  UNPROTECT(2);
  return out.result();
}

static SEXP qor_r_mean(SEXP p) {
  return of_prob(p, [](const distribution& d) { return mean(d); });
}
static SEXP qor_r_variance(SEXP p) {
  return of_prob(p, [](const distribution& d) { return variance(d); });
}
static SEXP qor_r_sd(SEXP p) {
  return of_prob(p, [](const distribution& d) { return std::sqrt(variance(d)); });
}
static SEXP qor_r_skewness(SEXP p) {
  return of_prob(p, [](const distribution& d) { return skewness(d); });
}
static SEXP qor_r_kurtosis(SEXP p) {
  return of_prob(p, [](const distribution& d) { return kurtosis_excess(d); });
}
static SEXP qor_r_entropy(SEXP p) {
  return of_prob(p, [](const distribution& d) { return entropy(d); });
}

// The digits of the compiler's long double, in which the library carries its
// sums: 64 on x86-64, 53 where long double is double, where the results
// move by a few ulps (and the tests' bit tables do not apply).
static SEXP qor_r_long_double_digits() { return Rf_ScalarInteger(LDBL_MANT_DIG); }

}  // extern "C"

// --- The fit and Fisher's alpha -------------------------------------------

namespace {

// A count of R (a double) as a whole number of 64 bits; false if it is not
// one (negative, fractional, infinite, or 2^64 and beyond).  NaN is the
// caller's.
bool whole_count(double x, std::uint64_t& out) {
  if (!(x >= 0.0 && x < two_to_64) || std::floor(x) != x) {
    return false;
  }
  out = static_cast<std::uint64_t>(x);
  return true;
}

// x as R prints it, to 15 significant digits, infinities as Inf.
struct shown {
  char text[32];
  explicit shown(double x) {
    if (std::isinf(x)) {
      std::snprintf(text, sizeof text, "%s", x < 0 ? "-Inf" : "Inf");
    } else {
      std::snprintf(text, sizeof text, "%.15g", x);
    }
  }
};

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

SEXP named_list(const char* const* names, const SEXP* values, int n) {
  SEXP list = PROTECT(Rf_allocVector(VECSXP, n));
  SEXP list_names = PROTECT(Rf_allocVector(STRSXP, n));
  for (int i = 0; i < n; ++i) {
    SET_VECTOR_ELT(list, i, values[i]);
    SET_STRING_ELT(list_names, i, Rf_mkChar(names[i]));
  }
  Rf_setAttrib(list, R_NamesSymbol, list_names);
  UNPROTECT(2);
  return list;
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

extern "C" {

// fit_logarithmic(x, counts): x whole numbers >= 1, counts (or NULL) whole
// numbers >= 0 of the same length.  The first bad element is an error that
// names it.
static SEXP qor_r_fit(SEXP x_in, SEXP counts_in) {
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
      Rf_error("x[%lld] is NA: the fit needs every value", static_cast<long long>(i) + 1);
    }
    if (xv[i] == 0.0) {
      Rf_error(
          "x[%lld] = 0 is not a value of the distribution, which starts at 1: drop the zeros "
          "(x[x > 0]), or for Fisher's alpha of abundances use fisher_alpha(), which leaves them out",
          static_cast<long long>(i) + 1);
    }
    if (!whole_count(xv[i], whole) || whole == 0) {
      Rf_error("x[%lld] = %s is not a value of the distribution, a whole number from 1 to 2^64 - 1",
               static_cast<long long>(i) + 1, shown(xv[i]).text);
    }
    if (with_counts) {
      if (std::isnan(cv[i])) {
        Rf_error("counts[%lld] is NA", static_cast<long long>(i) + 1);
      }
      if (!whole_count(cv[i], whole)) {
        Rf_error("counts[%lld] = %s is not a count, a whole number from 0 to 2^64 - 1",
                 static_cast<long long>(i) + 1, shown(cv[i]).text);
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
static SEXP qor_r_fit_interval(SEXP words, SEXP level_in) {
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

}  // extern "C"

namespace {

// The columns of fisher_alpha's result, one element a site.
struct alpha_columns {
  double* alpha;
  double* se;
  double* lower;
  double* upper;
  double* species;
  double* individuals;
};

// Writes site s's alpha (and with se, its standard error, interval at
// `level`, species and individuals) from the sums of its non-zero
// abundances; an NA among them (has_na) gives NA, a site with no
// individuals NaN.  Returns whether the site was empty.
bool write_site(const qor::logarithmic_sums& sums, bool has_na, R_xlen_t s, bool with_se, double level,
                const alpha_columns& out) {
  if (has_na) {
    out.alpha[s] = NA_REAL;
    if (with_se) {
      out.se[s] = out.lower[s] = out.upper[s] = out.species[s] = out.individuals[s] = NA_REAL;
    }
    return false;
  }
  const std::optional<qor::logarithmic_fit> f = sums.fit();
  if (!f) {
    out.alpha[s] = R_NaN;
    if (with_se) {
      out.se[s] = out.lower[s] = out.upper[s] = R_NaN;
      out.species[s] = out.individuals[s] = 0.0;
    }
    return true;
  }
  out.alpha[s] = f->fisher_alpha;
  if (with_se) {
    const qor::logarithmic_interval ci = f->interval(level);
    out.se[s] = f->fisher_alpha_standard_error;
    out.lower[s] = ci.alpha_lower;
    out.upper[s] = ci.alpha_upper;
    out.species[s] = static_cast<double>(f->count);
    out.individuals[s] = static_cast<double>(f->sum.value());
  }
  return false;
}

// An abundance that is not a count stops the whole call, naming it:
// Fisher's alpha is defined for counts of individuals.
void check_abundance(double x, R_xlen_t row, R_xlen_t column, bool is_matrix) {
  std::uint64_t whole = 0;
  if (std::isnan(x) || whole_count(x, whole)) {
    return;
  }
  if (is_matrix) {
    Rf_error(
        "x[%lld, %lld] = %s is not a count of individuals (a whole number from 0 to 2^64 - 1): "
        "Fisher's alpha is defined for counts",
        static_cast<long long>(row) + 1, static_cast<long long>(column) + 1, shown(x).text);
  }
  Rf_error(
      "x[%lld] = %s is not a count of individuals (a whole number from 0 to 2^64 - 1): "
      "Fisher's alpha is defined for counts",
      static_cast<long long>(row) + 1, shown(x).text);
}

SEXP alpha_result(R_xlen_t sites, bool with_se, alpha_columns& out) {
  const int n = with_se ? 6 : 1;
  SEXP columns[6];
  double** slots[6] = {&out.alpha, &out.se, &out.lower, &out.upper, &out.species, &out.individuals};
  for (int i = 0; i < n; ++i) {
    columns[i] = PROTECT(Rf_allocVector(REALSXP, sites));
    *slots[i] = REAL(columns[i]);
  }
  const char* names[] = {"alpha", "se", "lower", "upper", "n", "individuals"};
  SEXP r = named_list(names, columns, n);
  UNPROTECT(n);
  return r;
}

void warn_empty(R_xlen_t empty) {
  if (empty > 0) {
    Rf_warning("NaNs produced: %lld site%s with no individuals", static_cast<long long>(empty),
               empty == 1 ? "" : "s");
  }
}

}  // namespace

extern "C" {

// fisher_alpha of a dense numeric matrix (a vector is one site of
// length(x) species): sites on rows for margin 1, on columns for margin 2.
static SEXP qor_r_fisher_alpha_dense(SEXP x_in, SEXP nrow_in, SEXP ncol_in, SEXP margin_in, SEXP se_in,
                                     SEXP level_in) {
  SEXP x = PROTECT(as_doubles(x_in));
  const auto nrow = static_cast<R_xlen_t>(Rf_asReal(nrow_in));
  const auto ncol = static_cast<R_xlen_t>(Rf_asReal(ncol_in));
  const bool by_row = Rf_asInteger(margin_in) == 1;
  const bool with_se = flag(se_in, "se");
  const double level = Rf_asReal(level_in);
  const bool is_matrix = !Rf_isNull(Rf_getAttrib(x_in, R_DimSymbol));
  const double* v = REAL(x);
  for (R_xlen_t j = 0; j < ncol; ++j) {
    for (R_xlen_t i = 0; i < nrow; ++i) {
      check_abundance(v[i + j * nrow], i, j, is_matrix);
    }
  }
  const R_xlen_t sites = by_row ? nrow : ncol;
  const R_xlen_t species = by_row ? ncol : nrow;
  const R_xlen_t stride = by_row ? nrow : 1;  // from one species to the next
  const R_xlen_t step = by_row ? 1 : nrow;    // from one site to the next
  alpha_columns out{};
  SEXP r = PROTECT(alpha_result(sites, with_se, out));
  R_xlen_t empty = 0;
  for (R_xlen_t s = 0; s < sites; ++s) {
    const double* site = v + s * step;
    qor::logarithmic_sums sums;
    bool has_na = false;
    for (R_xlen_t j = 0; j < species; ++j) {
      const double a = site[j * stride];
      if (std::isnan(a)) {
        has_na = true;
        break;
      }
      if (a > 0.0) {
        sums.add(static_cast<std::uint64_t>(a));
      }
    }
    empty += write_site(sums, has_na, s, with_se, level, out) ? 1 : 0;
  }
  warn_empty(empty);
  UNPROTECT(2);
  return r;
}

// fisher_alpha of a Matrix::dgCMatrix from its slots (row indices i, column
// starts p, values x), never dense: sites on columns read in place; sites
// on rows through one pass that sorts the entries by row.
static SEXP qor_r_fisher_alpha_csc(SEXP i_in, SEXP p_in, SEXP x_in, SEXP nrow_in, SEXP ncol_in,
                                   SEXP margin_in, SEXP se_in, SEXP level_in) {
  if (!Rf_isInteger(i_in) || !Rf_isInteger(p_in) || !Rf_isReal(x_in) || XLENGTH(i_in) != XLENGTH(x_in)) {
    Rf_error("not the slots of a dgCMatrix");
  }
  const int nrow = Rf_asInteger(nrow_in);
  const int ncol = Rf_asInteger(ncol_in);
  if (nrow < 0 || ncol < 0 || XLENGTH(p_in) != static_cast<R_xlen_t>(ncol) + 1) {
    Rf_error("not the slots of a dgCMatrix");
  }
  const bool by_row = Rf_asInteger(margin_in) == 1;
  const bool with_se = flag(se_in, "se");
  const double level = Rf_asReal(level_in);
  const int* row = INTEGER(i_in);
  const int* start = INTEGER(p_in);
  const double* v = REAL(x_in);
  if (start[0] != 0 || start[ncol] != XLENGTH(x_in)) {
    Rf_error("not the slots of a dgCMatrix");
  }
  for (int j = 0; j < ncol; ++j) {
    if (start[j + 1] < start[j]) {
      Rf_error("not the slots of a dgCMatrix");
    }
    for (int e = start[j]; e < start[j + 1]; ++e) {
      if (row[e] < 0 || row[e] >= nrow) {
        Rf_error("not the slots of a dgCMatrix");
      }
      check_abundance(v[e], row[e], j, true);
    }
  }
  const R_xlen_t sites = by_row ? nrow : ncol;
  alpha_columns out{};
  SEXP r = PROTECT(alpha_result(sites, with_se, out));
  // The sums of every site, filled in one pass over the entries in their
  // order (by column, then by row): a site on a row gets its species in
  // column order, as from a dense matrix.
  auto* sums = reinterpret_cast<qor::logarithmic_sums*>(
      R_alloc(static_cast<std::size_t>(sites > 0 ? sites : 1), sizeof(qor::logarithmic_sums)));
  auto* has_na =
      reinterpret_cast<bool*>(R_alloc(static_cast<std::size_t>(sites > 0 ? sites : 1), sizeof(bool)));
  for (R_xlen_t s = 0; s < sites; ++s) {
    new (sums + s) qor::logarithmic_sums();
    has_na[s] = false;
  }
  for (int j = 0; j < ncol; ++j) {
    for (int e = start[j]; e < start[j + 1]; ++e) {
      const R_xlen_t s = by_row ? row[e] : j;
      if (std::isnan(v[e])) {
        has_na[s] = true;
      } else if (v[e] > 0.0) {
        sums[s].add(static_cast<std::uint64_t>(v[e]));
      }
    }
  }
  R_xlen_t empty = 0;
  for (R_xlen_t s = 0; s < sites; ++s) {
    empty += write_site(sums[s], has_na[s], s, with_se, level, out) ? 1 : 0;
  }
  warn_empty(empty);
  UNPROTECT(1);
  return r;
}

static const R_CallMethodDef call_methods[] = {
    {"qor_r_dlogarithmic", entry(&qor_r_dlogarithmic), 3},
    {"qor_r_plogarithmic", entry(&qor_r_plogarithmic), 4},
    {"qor_r_qlogarithmic", entry(&qor_r_qlogarithmic), 4},
    {"qor_r_rlogarithmic", entry(&qor_r_rlogarithmic), 2},
    {"qor_r_mean", entry(&qor_r_mean), 1},
    {"qor_r_variance", entry(&qor_r_variance), 1},
    {"qor_r_sd", entry(&qor_r_sd), 1},
    {"qor_r_skewness", entry(&qor_r_skewness), 1},
    {"qor_r_kurtosis", entry(&qor_r_kurtosis), 1},
    {"qor_r_entropy", entry(&qor_r_entropy), 1},
    {"qor_r_long_double_digits", entry(&qor_r_long_double_digits), 0},
    {"qor_r_fit", entry(&qor_r_fit), 2},
    {"qor_r_fit_interval", entry(&qor_r_fit_interval), 2},
    {"qor_r_fisher_alpha_dense", entry(&qor_r_fisher_alpha_dense), 6},
    {"qor_r_fisher_alpha_csc", entry(&qor_r_fisher_alpha_csc), 8},
    {nullptr, nullptr, 0}};

void R_init_qor(DllInfo* dll);
void R_init_qor(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, call_methods, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
  R_forceSymbols(dll, TRUE);
}

}  // extern "C"
