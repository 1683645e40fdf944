// as_octaves and fit_logarithmic_classes: Preston's octaves of abundances,
// and the maximum-likelihood fit of species counted in classes of abundance
// (edges, counts per class, ties split or not), with its likelihood-ratio
// interval and the species expected in each class.
#include "contraction_off.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <type_traits>

#include "qor/logarithmic_class_fit.hpp"
#include "qor/preston_octaves.hpp"

#include "conventions.h"
#include "entry_points.h"

using namespace qor_r;

namespace {

static_assert(std::is_trivially_destructible<qor::preston_octaves>::value &&
                  std::is_trivially_destructible<qor::logarithmic_classes>::value &&
                  std::is_trivially_destructible<qor::logarithmic_class_fit>::value &&
                  std::is_trivially_destructible<std::optional<qor::logarithmic_class_fit>>::value,
              "objects alive across R's longjmp must need no destructor");

// An edge of the library as R shows it: UINT64_MAX, the open end, as Inf.
double edge_as_double(std::uint64_t e) { return e == qor::open_edge ? inf : static_cast<double>(e); }

// The classes of a call: edges (NULL for Preston's octaves, whose edges are
// the library's table), counts per class and ties split or not, checked
// element by element with an error naming the first bad one.  The edges
// live in R_alloc's memory, the counts in R's vector: both outlast the call.
qor::logarithmic_classes classes_of_call(SEXP edges_in, SEXP counts, SEXP tiesplit_in) {
  qor::logarithmic_classes c;
  const R_xlen_t m = XLENGTH(counts);
  const double* cv = REAL(counts);
  c.species = cv;
  c.class_count = static_cast<std::size_t>(m);
  c.share = flag(tiesplit_in, "tiesplit") ? 0.5 : 0.0;
  if (Rf_isNull(edges_in)) {
    if (m > static_cast<R_xlen_t>(qor::preston_octaves::max_octaves)) {
      Rf_error("%lld octaves: Preston's octaves of 64-bit abundances are at most 65 (0 to 64)",
               static_cast<long long>(m));
    }
    c.edges = qor::preston_octave_edges.value;
  } else {
    const R_xlen_t ne = XLENGTH(edges_in);
    if (ne != m + 1) {
      Rf_error(
          "'edges' has length %lld and 'counts' %lld: a class is edges[j] to edges[j + 1] - 1, so "
          "there is one edge more than classes",
          static_cast<long long>(ne), static_cast<long long>(m));
    }
    const double* ev = REAL(edges_in);
    auto* edges =
        reinterpret_cast<std::uint64_t*>(R_alloc(static_cast<std::size_t>(ne), sizeof(std::uint64_t)));
    for (R_xlen_t i = 0; i < ne; ++i) {
      if (std::isnan(ev[i])) {
        Rf_error("edges[%lld] is NA: the fit needs every edge", r_index(i));
      }
      if (ev[i] == inf && i == ne - 1) {
        edges[i] = qor::open_edge;  // the last class open, to infinity
      } else if (!whole_count(ev[i], edges[i]) || edges[i] == 0 || edges[i] == qor::open_edge) {
        Rf_error(
            "edges[%lld] = %s is not an edge, a whole number from 1 to 2^64 - 2 (the last may be Inf, "
            "an open class)",
            r_index(i), shown(ev[i]).text);
      }
      if (i > 0 && !(edges[i] > edges[i - 1])) {
        Rf_error("edges[%lld] = %s is not above edges[%lld] = %s: the edges must increase", r_index(i),
                 shown(ev[i]).text, r_index(i - 1), shown(ev[i - 1]).text);
      }
    }
    c.edges = edges;
  }
  if (m == 0) {
    Rf_error("no fit without a class");
  }
  for (R_xlen_t j = 0; j < m; ++j) {
    if (std::isnan(cv[j])) {
      Rf_error("counts[%lld] is NA: the fit needs every class's species", r_index(j));
    }
    if (!(cv[j] >= 0.0) || std::isinf(cv[j])) {
      Rf_error("counts[%lld] = %s is not a number of species, finite and >= 0", r_index(j),
               shown(cv[j]).text);
    }
  }
  return c;
}

// The fit of the checked classes; no fit is an error that says why.
qor::logarithmic_class_fit fit_or_error(const qor::logarithmic_classes& c) {
  const std::optional<qor::logarithmic_class_fit> f = qor::fit_logarithmic_classes(c);
  if (f) {
    return *f;
  }
  double n = 0.0;
  for (std::size_t j = 0; j < c.class_count; ++j) {
    n += c.species[j];
  }
  if (!(n > 0.0)) {
    Rf_error("no fit: no species in any class");
  }
  if (c.class_count == 1 && c.edges[0] == 1 && c.edges[1] == qor::open_edge) {
    Rf_error("no fit: one class from 1 to Inf holds every species, which every prob explains alike");
  }
  Rf_error(
      "no fit: the likelihood rises all the way to prob = 1 (the species lie too far out, in an open "
      "class or at a mean beyond about 2^48)");
}

SEXP real_vector(const double* values, R_xlen_t n) {
  SEXP r = PROTECT(Rf_allocVector(REALSXP, n));
  for (R_xlen_t i = 0; i < n; ++i) {
    REAL(r)[i] = values[i];
  }
  UNPROTECT(1);
  return r;
}

}  // namespace

// as_octaves(x, tiesplit): the species per octave 0 .. m - 1 (m one past the
// last octave with species) of abundances x (whole numbers >= 0, zeros
// skipped), and the octaves' m + 1 edges.
SEXP qor_r_octaves(SEXP x_in, SEXP tiesplit_in) {
  SEXP x = PROTECT(as_doubles(x_in));
  qor::preston_octaves octaves(flag(tiesplit_in, "tiesplit"));
  const R_xlen_t n = XLENGTH(x);
  const double* xv = REAL(x);
  for (R_xlen_t i = 0; i < n; ++i) {
    std::uint64_t a = 0;
    if (std::isnan(xv[i])) {
      Rf_error("x[%lld] is NA: the octaves need every abundance", r_index(i));
    }
    if (!whole_count(xv[i], a)) {
      Rf_error("x[%lld] = %s is not an abundance, a whole number from 0 to 2^64 - 1", r_index(i),
               shown(xv[i]).text);
    }
    octaves.add(a);
  }
  const std::size_t m = octaves.octaves();
  SEXP species = PROTECT(real_vector(octaves.species, static_cast<R_xlen_t>(m)));
  SEXP names = PROTECT(Rf_allocVector(STRSXP, static_cast<R_xlen_t>(m)));
  for (std::size_t j = 0; j < m; ++j) {
    char name[8];
    std::snprintf(name, sizeof name, "%u", static_cast<unsigned>(j));
    SET_STRING_ELT(names, static_cast<R_xlen_t>(j), Rf_mkChar(name));
  }
  Rf_setAttrib(species, R_NamesSymbol, names);
  SEXP edges = PROTECT(Rf_allocVector(REALSXP, static_cast<R_xlen_t>(m + 1)));
  for (std::size_t j = 0; j <= m; ++j) {
    REAL(edges)[j] = edge_as_double(qor::preston_octave_edges.value[j]);
  }
  const char* list_names[] = {"counts", "edges"};
  const SEXP values[] = {species, edges};
  SEXP r = named_list(list_names, values, 2);
  UNPROTECT(4);
  return r;
}

// fit_logarithmic_classes(edges, counts, tiesplit): the fit, the species
// expected in each class and in what the classes leave out, and the
// covariance of prob and alpha by the delta method.
SEXP qor_r_class_fit(SEXP edges_in, SEXP counts_in, SEXP tiesplit_in) {
  SEXP edges = PROTECT(Rf_isNull(edges_in) ? R_NilValue : as_doubles(edges_in));
  SEXP counts = PROTECT(as_doubles(counts_in));
  const qor::logarithmic_classes c = classes_of_call(edges, counts, tiesplit_in);
  const qor::logarithmic_class_fit f = fit_or_error(c);
  const auto m = static_cast<R_xlen_t>(c.class_count);
  SEXP expected = PROTECT(Rf_allocVector(REALSXP, m));
  for (R_xlen_t j = 0; j < m; ++j) {
    REAL(expected)[j] = f.expected_species(static_cast<std::size_t>(j));
  }
  // alpha = n / L(p) falls as p rises: cov(p, alpha) = -SE(p) SE(alpha);
  // undefined at p = 0, where alpha is infinite.
  const double covariance = f.p > 0.0 ? -(f.standard_error * f.fisher_alpha_standard_error) : R_NaN;
  const char* names[] = {"n",
                         "prob",
                         "one_minus_prob",
                         "se",
                         "loglik",
                         "alpha",
                         "alpha_se",
                         "prob_alpha_cov",
                         "chisq",
                         "chisq_df",
                         "chisq_groups",
                         "chisq_p",
                         "expected_elsewhere",
                         "expected"};
  const double numbers[] = {f.species,
                            f.p,
                            f.one_minus_p,
                            f.standard_error,
                            f.log_likelihood,
                            f.fisher_alpha,
                            f.fisher_alpha_standard_error,
                            covariance,
                            f.degrees_of_freedom > 0 ? f.chi_square : R_NaN,
                            static_cast<double>(f.degrees_of_freedom),
                            static_cast<double>(f.chi_square_groups),
                            f.p_value,
                            f.expected_species_elsewhere()};
  constexpr int count = sizeof names / sizeof names[0];
  SEXP values[count];
  for (int i = 0; i < count - 1; ++i) {
    values[i] = PROTECT(Rf_ScalarReal(numbers[i]));
  }
  values[count - 1] = expected;
  SEXP r = named_list(names, values, count);
  UNPROTECT(3 + count - 1);
  return r;
}

// The likelihood-ratio interval at `level` of the classes' fit, refitted in
// the same call (the interval reads the classes): c(p lower, p upper, 1 - p
// at the lower, 1 - p at the upper, alpha lower, alpha upper).
SEXP qor_r_class_fit_interval(SEXP edges_in, SEXP counts_in, SEXP tiesplit_in, SEXP level_in) {
  SEXP edges = PROTECT(Rf_isNull(edges_in) ? R_NilValue : as_doubles(edges_in));
  SEXP counts = PROTECT(as_doubles(counts_in));
  const qor::logarithmic_classes c = classes_of_call(edges, counts, tiesplit_in);
  const qor::logarithmic_class_fit f = fit_or_error(c);
  const qor::logarithmic_interval ci = f.interval(Rf_asReal(level_in));
  const double bounds[] = {ci.p_lower,           ci.p_upper,     ci.one_minus_p_lower,
                           ci.one_minus_p_upper, ci.alpha_lower, ci.alpha_upper};
  SEXP r = real_vector(bounds, 6);
  UNPROTECT(2);
  return r;
}
