// R's conventions for the package's entry points (conventions.h): the
// parts that are no loop's.
#include "contraction_off.h"

#include "conventions.h"

#include <cstdio>

namespace qor_r {

// A double vector comes back from Rf_coerceVector as the same object, so callers must not write
// into the result; another type gives a new vector, which they must protect.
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

SEXP recycled_result(SEXP a, SEXP b) {
  const R_xlen_t na = XLENGTH(a);
  const R_xlen_t nb = XLENGTH(b);
  if (na == 0 || nb == 0) {
    SEXP r = PROTECT(Rf_allocVector(REALSXP, 0));
    // Only an empty a hands on its attributes; with a of length 3 and b empty, the result is a
    // bare numeric(0).
    if (na == 0) {
      SHALLOW_DUPLICATE_ATTRIB(r, a);
    }
    UNPROTECT(1);
    return r;
  }
  const R_xlen_t n = na < nb ? nb : na;
  SEXP r = PROTECT(Rf_allocVector(REALSXP, n));
  // A tie goes to a: lengths 3 and 3 copy from a, 2 and 6 from b.
  if (n == na) {
    SHALLOW_DUPLICATE_ATTRIB(r, a);
  } else {
    SHALLOW_DUPLICATE_ATTRIB(r, b);
  }
  UNPROTECT(1);
  return r;
}

void nans_produced(bool made) {
  if (made) {
    Rf_warning("NaNs produced");
  }
}

shown::shown(double x) {
  if (std::isinf(x)) {
    std::snprintf(text, sizeof text, "%s", x < 0 ? "-Inf" : "Inf");
  } else {
    // The longest text, such as -1.23456789012345e-308, takes 22 characters and its terminator,
    // within the 32 of the buffer.
    std::snprintf(text, sizeof text, "%.15g", x);
  }
}

// The caller keeps values protected, because the allocations here can trigger a collection before
// they are stored.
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

}  // namespace qor_r
