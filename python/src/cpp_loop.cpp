// _cpp_loop, for the benchmark: the functions of the ufuncs in a plain C++
// loop through the library's evaluator.
#include "loops.hpp"

#include <cstdint>
#include <string>

namespace qor_python {

// _cpp_loop(name, k, p, out): the same function over k (uint64) at one p,
// in a plain C++ loop through the library's evaluator, as a C++ user holds
// the work of one p, for the per-element comparison with the ufunc.
PyObject* cpp_loop(PyObject*, PyObject* args) {
  const char* name = nullptr;
  PyArrayObject* k = nullptr;
  double p = 0.0;
  PyArrayObject* out = nullptr;
  if (!PyArg_ParseTuple(args, "sO!dO!", &name, &PyArray_Type, &k, &p, &PyArray_Type, &out)) {
    return nullptr;
  }
  const npy_intp n = PyArray_SIZE(out);
  if (PyArray_TYPE(out) != NPY_DOUBLE || PyArray_TYPE(k) != NPY_DOUBLE || PyArray_SIZE(k) != n ||
      !PyArray_IS_C_CONTIGUOUS(k) || !PyArray_IS_C_CONTIGUOUS(out)) {
    PyErr_SetString(PyExc_TypeError, "k and out must be C-contiguous float64 arrays of one size");
    return nullptr;
  }
  const auto* x = static_cast<const double*>(PyArray_DATA(k));
  auto* r = static_cast<double*>(PyArray_DATA(out));
  const evaluator d(p);
  const std::string which(name);
  const auto run = [&](auto f) {
    for (npy_intp i = 0; i < n; ++i) {
      r[i] = f(x[i]);
    }
  };
  const auto whole = [](double v) { return static_cast<std::uint64_t>(v); };
  if (which == "pmf") {
    run([&](double v) { return pdf(d, whole(v)); });
  } else if (which == "logpmf") {
    run([&](double v) { return logpdf(d, whole(v)); });
  } else if (which == "cdf") {
    run([&](double v) { return cdf(d, whole(v)); });
  } else if (which == "logcdf") {
    run([&](double v) { return logcdf(d, whole(v)); });
  } else if (which == "sf") {
    run([&](double v) { return sf(d, whole(v)); });
  } else if (which == "logsf") {
    run([&](double v) { return logsf(d, whole(v)); });
  } else if (which == "ppf") {
    run([&](double v) { return static_cast<double>(quantile(d, v)); });
  } else if (which == "isf") {
    run([&](double v) { return static_cast<double>(quantile_sf(d, v)); });
  } else if (which == "mean") {
    run([](double v) { return qor_ran_logarithmic_mean(v); });
  } else if (which == "var") {
    run([](double v) { return qor_ran_logarithmic_variance(v); });
  } else if (which == "std") {
    run([](double v) { return standard_deviation(v); });
  } else if (which == "skew") {
    run([](double v) { return qor_ran_logarithmic_skewness(v); });
  } else if (which == "kurtosis") {
    run([](double v) { return qor_ran_logarithmic_kurtosis_excess(v); });
  } else if (which == "entropy") {
    run([](double v) { return qor_ran_logarithmic_entropy(v); });
  } else if (which == "fit_mean") {
    run([](double v) { return qor_ran_logarithmic_fit(v); });
  } else {
    PyErr_Format(PyExc_ValueError, "no function %s", name);
    return nullptr;
  }
  Py_RETURN_NONE;
}

}  // namespace qor_python
