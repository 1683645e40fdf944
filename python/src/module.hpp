// The parts of qor._qor, each compiled on its own: what registration
// (module.cpp) takes from the loops' files, the sampler's and the fit's.
//
//   k_and_p_*.cpp   the loops of the six functions of k and p, a file each
//                   (two for logcdf and logsf, the slowest to compile)
//   levels_*.cpp    the loops of ppf and of isf
//   of_p.cpp        the loops of the functions of p alone
//   sampler.cpp     _sample and _c_sample on a numpy bit generator
//   fit.cpp         _sums and _fit
//   table_fit.cpp   _table_fit_dense, _table_fit_sparse and _table_interval:
//                   every sample of a table
//   class_fit.cpp   _preston_octaves and _class_fit: species in classes of
//                   abundance
//   cpp_loop.cpp    _cpp_loop, the benchmark's C++ loop
//   module.cpp      the ufuncs' registration and the module's init
//
// The files share one table of numpy's C API, which module.cpp's
// import_array() fills.
#ifndef QOR_PYTHON_MODULE_HPP
#define QOR_PYTHON_MODULE_HPP

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#define PY_ARRAY_UNIQUE_SYMBOL qor_python_array_api
#define PY_UFUNC_UNIQUE_SYMBOL qor_python_ufunc_api
#ifndef QOR_PYTHON_IMPORTS_NUMPY
#define NO_IMPORT_ARRAY
#define NO_IMPORT_UFUNC
#endif
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

namespace qor_python {

// The k dtypes of a function of k and p, in the order of its loops:
// int8, uint8, int16, uint16, int32, uint32, int64, uint64, float64.
constexpr int k_types = 9;

// The loops of each function of k and p, one per k dtype.
extern PyUFuncGenericFunction* const pmf_loops;
extern PyUFuncGenericFunction* const logpmf_loops;
extern PyUFuncGenericFunction* const cdf_loops;
extern PyUFuncGenericFunction* const logcdf_loops;
extern PyUFuncGenericFunction* const sf_loops;
extern PyUFuncGenericFunction* const logsf_loops;

// The loops of a level and p (float64, float64).
extern PyUFuncGenericFunction* const ppf_loops;
extern PyUFuncGenericFunction* const isf_loops;

// The loops of p alone (float64).
extern PyUFuncGenericFunction* const mean_loops;
extern PyUFuncGenericFunction* const var_loops;
extern PyUFuncGenericFunction* const std_loops;
extern PyUFuncGenericFunction* const skew_loops;
extern PyUFuncGenericFunction* const kurtosis_loops;
extern PyUFuncGenericFunction* const entropy_loops;
extern PyUFuncGenericFunction* const fit_mean_loops;

// The module's functions (METH_VARARGS), described where they are defined.
PyObject* sample(PyObject*, PyObject* args);
PyObject* c_sample(PyObject*, PyObject* args);
PyObject* sums(PyObject*, PyObject* args);
PyObject* fit(PyObject*, PyObject* args);
PyObject* table_fit_dense(PyObject*, PyObject* args);
PyObject* table_fit_sparse(PyObject*, PyObject* args);
PyObject* table_interval(PyObject*, PyObject* args);
PyObject* preston_octaves(PyObject*, PyObject* args);
PyObject* class_fit(PyObject*, PyObject* args);
PyObject* cpp_loop(PyObject*, PyObject* args);

}  // namespace qor_python

#endif  // QOR_PYTHON_MODULE_HPP
