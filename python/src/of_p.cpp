// The loops of the functions of p alone (and of the fit, of the mean): the
// C functions, which validate p themselves.
#include <cstring>

#include "loops.hpp"

namespace qor_python {
namespace {

// F is a template argument, so each function gets its own inner loop and the ufunc's data pointer
// goes unused.
template <double (*F)(double)>
void of_p_loop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*) {
  // Lives until the loop returns, so flags raised inside F never reach numpy as warnings.
  const flags_kept quiet;
  const npy_intp n = dimensions[0];
  char* p = args[0];
  char* out = args[1];
  // Steps are in bytes, hence the char pointers; a stride of 0 rereads the same element.
  for (npy_intp i = 0; i < n; ++i, p += steps[0], out += steps[1]) {
    double pv;
    std::memcpy(&pv, p, sizeof pv);
    const double r = F(pv);
    std::memcpy(out, &r, sizeof r);
  }
}

template <double (*F)(double)>
struct of_p_loops {
  // Static because a ufunc keeps the pointer to its loop array without copying it.
  static inline PyUFuncGenericFunction functions[1] = {&of_p_loop<F>};
};

}  // namespace

// A namespace-scope const pointer is internal to its file unless declared extern first, as
// module.hpp does for these.
PyUFuncGenericFunction* const mean_loops = of_p_loops<qor_ran_logarithmic_mean>::functions;
PyUFuncGenericFunction* const var_loops = of_p_loops<qor_ran_logarithmic_variance>::functions;
PyUFuncGenericFunction* const std_loops = of_p_loops<standard_deviation>::functions;
PyUFuncGenericFunction* const skew_loops = of_p_loops<qor_ran_logarithmic_skewness>::functions;
PyUFuncGenericFunction* const kurtosis_loops = of_p_loops<qor_ran_logarithmic_kurtosis_excess>::functions;
PyUFuncGenericFunction* const entropy_loops = of_p_loops<qor_ran_logarithmic_entropy>::functions;
PyUFuncGenericFunction* const fit_mean_loops = of_p_loops<qor_ran_logarithmic_fit>::functions;

}  // namespace qor_python
