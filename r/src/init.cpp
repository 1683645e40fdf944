// The registration of the package's .Call entry points (entry_points.h)
// under their own names: the R code calls them as C_<name>
// (useDynLib(qor, .registration = TRUE, .fixes = "C_")), and R finds no
// other symbol.
#include "contraction_off.h"

#include <R_ext/Rdynload.h>

#include "entry_points.h"

namespace {

// An entry point as R's registration table holds it: through void (*)(void),
// which GCC accepts as a cast to and from any function type.
template <class F>
DL_FUNC entry(F* f) {
  return reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(f));
}

const R_CallMethodDef call_methods[] = {{"qor_r_dlogarithmic", entry(&qor_r_dlogarithmic), 3},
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
                                        {"qor_r_octaves", entry(&qor_r_octaves), 2},
                                        {"qor_r_class_fit", entry(&qor_r_class_fit), 3},
                                        {"qor_r_class_fit_interval", entry(&qor_r_class_fit_interval), 4},
                                        {nullptr, nullptr, 0}};

}  // namespace

extern "C" {

void R_init_qor(DllInfo* dll);
void R_init_qor(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, call_methods, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
  R_forceSymbols(dll, TRUE);
}

}  // extern "C"
