// fisher_alpha: Fisher's alpha of every site of an abundance table, dense
// (a numeric matrix, or a vector as one site) or a Matrix::dgCMatrix read
// from its slots, from the fit of each site's non-zero abundances.
#include "contraction_off.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <type_traits>

#include "qor/logarithmic_fit.hpp"

#include "conventions.h"
#include "entry_points.h"

using namespace qor_r;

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
static_assert(std::is_trivially_destructible<qor::logarithmic_sums>::value &&
                  std::is_trivially_destructible<alpha_columns>::value,
              "objects alive across R's longjmp must need no destructor");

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
        r_index(row), r_index(column), shown(x).text);
  }
  Rf_error(
      "x[%lld] = %s is not a count of individuals (a whole number from 0 to 2^64 - 1): "
      "Fisher's alpha is defined for counts",
      r_index(row), shown(x).text);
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

[[noreturn]] void not_dgcmatrix() { Rf_error("not the slots of a dgCMatrix"); }

}  // namespace

// fisher_alpha of a dense numeric matrix (a vector is one site of
// length(x) species): sites on rows for margin 1, on columns for margin 2.
SEXP qor_r_fisher_alpha_dense(SEXP x_in, SEXP nrow_in, SEXP ncol_in, SEXP margin_in, SEXP se_in,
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
SEXP qor_r_fisher_alpha_csc(SEXP i_in, SEXP p_in, SEXP x_in, SEXP nrow_in, SEXP ncol_in, SEXP margin_in,
                            SEXP se_in, SEXP level_in) {
  if (!Rf_isInteger(i_in) || !Rf_isInteger(p_in) || !Rf_isReal(x_in) || XLENGTH(i_in) != XLENGTH(x_in)) {
    not_dgcmatrix();
  }
  const int nrow = Rf_asInteger(nrow_in);
  const int ncol = Rf_asInteger(ncol_in);
  if (nrow < 0 || ncol < 0 || XLENGTH(p_in) != static_cast<R_xlen_t>(ncol) + 1) {
    not_dgcmatrix();
  }
  const bool by_row = Rf_asInteger(margin_in) == 1;
  const bool with_se = flag(se_in, "se");
  const double level = Rf_asReal(level_in);
  const int* row = INTEGER(i_in);
  const int* start = INTEGER(p_in);
  const double* v = REAL(x_in);
  if (start[0] != 0 || start[ncol] != XLENGTH(x_in)) {
    not_dgcmatrix();
  }
  for (int j = 0; j < ncol; ++j) {
    if (start[j + 1] < start[j]) {
      not_dgcmatrix();
    }
    for (int e = start[j]; e < start[j + 1]; ++e) {
      if (row[e] < 0 || row[e] >= nrow) {
        not_dgcmatrix();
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
