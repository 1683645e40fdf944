// qor._qor: the logarithmic distribution on numpy's C API.
//
// The functions of k and p, of a level and p, and of p alone are numpy
// ufuncs (their loops in k_and_p_*.cpp, levels_*.cpp and of_p.cpp); the
// sampler runs Kemp's algorithm LK on the doubles of a numpy bit generator
// with the GIL released (sampler.cpp); the fit's entry takes the exact sums
// of a sample (fit.cpp), the table fit every sample of a table
// (table_fit.cpp), the fit to species in classes of abundance and
// Preston's octaves (class_fit.cpp).  Here: the ufuncs' registration and
// the module's init, which fills numpy's C API table for every part
// (module.hpp).
#define QOR_PYTHON_IMPORTS_NUMPY
#include "module.hpp"

#include "docstrings.hpp"
#include "qor/logarithmic_fit.hpp"

namespace qor_python {
namespace {

// The dtypes of each loop: k and p in, the value out; the loops of a
// function of k and p in the order of module.hpp's k dtypes.
char k_and_p_types[k_types * 3] = {NPY_BYTE,   NPY_DOUBLE, NPY_DOUBLE, NPY_UBYTE,  NPY_DOUBLE, NPY_DOUBLE,
                                   NPY_SHORT,  NPY_DOUBLE, NPY_DOUBLE, NPY_USHORT, NPY_DOUBLE, NPY_DOUBLE,
                                   NPY_INT,    NPY_DOUBLE, NPY_DOUBLE, NPY_UINT,   NPY_DOUBLE, NPY_DOUBLE,
                                   NPY_INT64,  NPY_DOUBLE, NPY_DOUBLE, NPY_UINT64, NPY_DOUBLE, NPY_DOUBLE,
                                   NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE};
char two_doubles_types[3] = {NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE};
char one_double_types[2] = {NPY_DOUBLE, NPY_DOUBLE};

// No loop takes data.
void* no_data[k_types] = {};

bool add_ufunc(PyObject* module, PyUFuncGenericFunction* loops, char* types, int ntypes, int nin,
               const char* name, const char* doc) {
  PyObject* ufunc =
      PyUFunc_FromFuncAndData(loops, no_data, types, ntypes, nin, 1, PyUFunc_None, name, doc, 0);
  if (ufunc == nullptr) {
    return false;
  }
  if (PyModule_AddObject(module, name, ufunc) < 0) {
    Py_DECREF(ufunc);
    return false;
  }
  return true;
}

bool add_k_and_p(PyObject* module, PyUFuncGenericFunction* loops, const char* name, const char* doc) {
  return add_ufunc(module, loops, k_and_p_types, k_types, 2, name, doc);
}

bool add_level(PyObject* module, PyUFuncGenericFunction* loops, const char* name, const char* doc) {
  return add_ufunc(module, loops, two_doubles_types, 1, 2, name, doc);
}

bool add_of_p(PyObject* module, PyUFuncGenericFunction* loops, const char* name, const char* doc) {
  return add_ufunc(module, loops, one_double_types, 1, 1, name, doc);
}

PyMethodDef methods[] = {
    {"_sample", sample, METH_VARARGS, "Fill an int64 array with variates (the caller holds the lock)."},
    {"_c_sample", c_sample, METH_VARARGS, "qor_ran_logarithmic on the bit generator's doubles."},
    {"_sums", sums, METH_VARARGS, "Exact sums of a validated sample."},
    {"_fit", fit, METH_VARARGS, "The fit from exact sums."},
    {"_table_fit_dense", table_fit_dense, METH_VARARGS, "The fit of every row or column of a 2-D array."},
    {"_table_fit_sparse", table_fit_sparse, METH_VARARGS, "The fit of every sample of a compressed table."},
    {"_table_interval", table_interval, METH_VARARGS, "The intervals of fitted samples at a level."},
    {"_preston_octaves", preston_octaves, METH_VARARGS, "Species per Preston octave of abundances."},
    {"_class_fit", class_fit, METH_VARARGS, "The fit to species counted in classes of abundance."},
    {"_cpp_loop", cpp_loop, METH_VARARGS, "A C++ loop over a free function, for the benchmark."},
    {nullptr, nullptr, 0, nullptr}};

PyModuleDef module_def = {PyModuleDef_HEAD_INIT,
                          "_qor",
                          "qor's logarithmic distribution on numpy.",
                          -1,
                          methods,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr};

}  // namespace
}  // namespace qor_python

PyMODINIT_FUNC PyInit__qor(void);
PyMODINIT_FUNC PyInit__qor(void) {
  using namespace qor_python;
  import_array();
  import_umath();
  PyObject* m = PyModule_Create(&module_def);
  if (m == nullptr) {
    return nullptr;
  }
  const bool ok =
      add_k_and_p(m, pmf_loops, "pmf", doc_pmf) && add_k_and_p(m, logpmf_loops, "logpmf", doc_logpmf) &&
      add_k_and_p(m, cdf_loops, "cdf", doc_cdf) && add_k_and_p(m, logcdf_loops, "logcdf", doc_logcdf) &&
      add_k_and_p(m, sf_loops, "sf", doc_sf) && add_k_and_p(m, logsf_loops, "logsf", doc_logsf) &&
      add_level(m, ppf_loops, "ppf", doc_ppf) && add_level(m, isf_loops, "isf", doc_isf) &&
      add_of_p(m, mean_loops, "mean", doc_mean) && add_of_p(m, var_loops, "var", doc_var) &&
      add_of_p(m, std_loops, "std", doc_std) && add_of_p(m, skew_loops, "skew", doc_skew) &&
      add_of_p(m, kurtosis_loops, "kurtosis", doc_kurtosis) &&
      add_of_p(m, entropy_loops, "entropy", doc_entropy) &&
      add_of_p(m, fit_mean_loops, "fit_mean", doc_fit_mean) &&
      // The sums of logs of _sums and _fit count units of 2^-this.
      PyModule_AddIntConstant(m, "_log_unit_digits", qor::logarithmic_sums::log_unit_digits) == 0;
  if (!ok) {
    Py_DECREF(m);
    return nullptr;
  }
  return m;
}
