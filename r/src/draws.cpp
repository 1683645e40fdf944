// rlogarithmic: draws by Kemp's algorithm LK (the library's distribution)
// on R's generator (conventions.h's r_engine).
#include "contraction_off.h"

#include <climits>
#include <cstdint>
#include <type_traits>

#include "qor/logarithmic_distribution.hpp"

#include "conventions.h"
#include "entry_points.h"
#include "logarithmic.h"

using namespace qor_r;

namespace {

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
static_assert(std::is_trivially_destructible<draws_out>::value, "alive across R's longjmp");
static_assert(std::is_trivially_destructible<r_engine>::value, "alive across R's longjmp");

}  // namespace

// rlogarithmic(n, prob): n a whole number (the R function resolves
// length(n) > 1), prob recycled.
SEXP qor_r_rlogarithmic(SEXP n_in, SEXP p_in) {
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
  if (one_valid_prob(p)) {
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
