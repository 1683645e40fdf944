// The package's .Call entry points, registered in init.cpp under their own
// names (the R code calls them as C_<name>), each defined in the source of
// its family: density.cpp, tails.cpp, quantiles.cpp, draws.cpp, moments.cpp,
// fit.cpp, fisher_alpha.cpp and class_fit.cpp.  Hidden: R finds them only through the
// registration.
#ifndef QOR_R_ENTRY_POINTS_H
#define QOR_R_ENTRY_POINTS_H

#define R_NO_REMAP
#include <R_ext/Visibility.h>
#include <Rinternals.h>

extern "C" {

// dlogarithmic(x, prob, log)
attribute_hidden SEXP qor_r_dlogarithmic(SEXP x_in, SEXP p_in, SEXP log_in);
// plogarithmic(q, prob, lower.tail, log.p)
attribute_hidden SEXP qor_r_plogarithmic(SEXP q_in, SEXP p_in, SEXP lower_in, SEXP log_in);
// qlogarithmic(p, prob, lower.tail, log.p)
attribute_hidden SEXP qor_r_qlogarithmic(SEXP u_in, SEXP p_in, SEXP lower_in, SEXP log_in);
// rlogarithmic(n, prob)
attribute_hidden SEXP qor_r_rlogarithmic(SEXP n_in, SEXP p_in);

// logarithmic_mean(prob) and the other functions of prob alone.
attribute_hidden SEXP qor_r_mean(SEXP p);
attribute_hidden SEXP qor_r_variance(SEXP p);
attribute_hidden SEXP qor_r_sd(SEXP p);
attribute_hidden SEXP qor_r_skewness(SEXP p);
attribute_hidden SEXP qor_r_kurtosis(SEXP p);
attribute_hidden SEXP qor_r_entropy(SEXP p);
attribute_hidden SEXP qor_r_long_double_digits();

// fit_logarithmic(x, counts) and confint() of its result.
attribute_hidden SEXP qor_r_fit(SEXP x_in, SEXP counts_in);
attribute_hidden SEXP qor_r_fit_interval(SEXP words, SEXP level_in);

// fisher_alpha of a dense table and of a Matrix::dgCMatrix.
attribute_hidden SEXP qor_r_fisher_alpha_dense(SEXP x_in, SEXP nrow_in, SEXP ncol_in, SEXP margin_in,
                                               SEXP se_in, SEXP level_in);
attribute_hidden SEXP qor_r_fisher_alpha_csc(SEXP i_in, SEXP p_in, SEXP x_in, SEXP nrow_in, SEXP ncol_in,
                                             SEXP margin_in, SEXP se_in, SEXP level_in);

// as_octaves(x, tiesplit), fit_logarithmic_classes(edges, counts, tiesplit)
// (edges NULL for Preston's octaves) and confint() of its result.
attribute_hidden SEXP qor_r_octaves(SEXP x_in, SEXP tiesplit_in);
attribute_hidden SEXP qor_r_class_fit(SEXP edges_in, SEXP counts_in, SEXP tiesplit_in);
attribute_hidden SEXP qor_r_class_fit_interval(SEXP edges_in, SEXP counts_in, SEXP tiesplit_in,
                                               SEXP level_in);

}  // extern "C"

#endif  // QOR_R_ENTRY_POINTS_H
