// The sampler on a numpy bit generator: Kemp's algorithm LK on the
// generator's doubles with the GIL released (_sample), and the C sampler
// on the same doubles (_c_sample), which the tests and the benchmark
// compare it with.
#include "loops.hpp"

#include <numpy/random/bitgen.h>

#include <cmath>
#include <cstdint>

#include "qor/logarithmic_distribution.hpp"
#include "qor_randist.h"

namespace qor_python {
namespace {

bitgen_t* bitgen_of(PyObject* capsule) {
  return static_cast<bitgen_t*>(PyCapsule_GetPointer(capsule, "BitGenerator"));
}

// The next nonzero double of the bit generator: exact zeros are skipped, as
// qor_rng_nonzero_double skips them.
double nonzero_double(bitgen_t* g) {
  double x;
  do {
    x = g->next_double(g->state);
  } while (std::fpclassify(x) == FP_ZERO);
  return x;
}

std::int64_t as_int64(std::uint64_t k) {
  return k > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(k);
}

// p is a valid parameter of the sampler: 0 <= p < 1 (p = 0 gives 1).
bool valid_sampler_p(double p) { return std::isgreaterequal(p, 0.0) && std::isless(p, 1.0); }

PyObject* bad_p(double p) {
  PyObject* value = PyFloat_FromDouble(p);
  if (value != nullptr) {
    PyErr_Format(PyExc_ValueError, "p must satisfy 0 <= p < 1, got %R", value);
    Py_DECREF(value);
  }
  return nullptr;
}

double bitgen_double(void* state) {
  auto* g = static_cast<bitgen_t*>(state);
  return g->next_double(g->state);
}

}  // namespace

// _sample(capsule, p, out): out (int64, C-contiguous) filled with variates
// for p (float64, a scalar or C-contiguous of out's size).  The caller holds
// the bit generator's lock; the GIL is released while drawing.
PyObject* sample(PyObject*, PyObject* args) {
  PyObject* capsule = nullptr;
  PyObject* p_object = nullptr;
  PyArrayObject* out = nullptr;
  if (!PyArg_ParseTuple(args, "OOO!", &capsule, &p_object, &PyArray_Type, &out)) {
    return nullptr;
  }
  bitgen_t* g = bitgen_of(capsule);
  if (g == nullptr) {
    return nullptr;
  }
  if (PyArray_TYPE(out) != NPY_INT64 || !PyArray_IS_C_CONTIGUOUS(out) || !PyArray_ISWRITEABLE(out)) {
    PyErr_SetString(PyExc_TypeError, "out must be a writeable C-contiguous int64 array");
    return nullptr;
  }
  auto* p_array =
      reinterpret_cast<PyArrayObject*>(PyArray_FROM_OTF(p_object, NPY_DOUBLE, NPY_ARRAY_IN_ARRAY));
  if (p_array == nullptr) {
    return nullptr;
  }
  const npy_intp n = PyArray_SIZE(out);
  const npy_intp np = PyArray_SIZE(p_array);
  if (np != 1 && np != n) {
    Py_DECREF(p_array);
    PyErr_SetString(PyExc_ValueError, "p must be a scalar or have the size of the output");
    return nullptr;
  }
  const auto* p = static_cast<const double*>(PyArray_DATA(p_array));
  for (npy_intp i = 0; i < np; ++i) {
    if (!valid_sampler_p(p[i])) {
      const double bad = p[i];
      Py_DECREF(p_array);
      return bad_p(bad);
    }
  }
  auto* k = static_cast<std::int64_t*>(PyArray_DATA(out));
  const auto next = [g] { return nonzero_double(g); };
  Py_BEGIN_ALLOW_THREADS
  if (np == 1) {
    const double c = qor::detail::runtime_log(1.0 - p[0]);
    for (npy_intp i = 0; i < n; ++i) {
      k[i] = as_int64(qor::detail::logarithmic_kemp<std::uint64_t>(p[0], c, next));
    }
  } else {
    double last = nan;
    double c = nan;
    for (npy_intp i = 0; i < n; ++i) {
      if (bits_of(p[i]) != bits_of(last)) {
        last = p[i];
        c = qor::detail::runtime_log(1.0 - last);
      }
      k[i] = as_int64(qor::detail::logarithmic_kemp<std::uint64_t>(last, c, next));
    }
  }
  Py_END_ALLOW_THREADS
  Py_DECREF(p_array);
  Py_RETURN_NONE;
}

// _c_sample(capsule, p, out): qor_ran_logarithmic through a qor_rng whose
// get_double is the bit generator's next_double, into a uint32 array; the
// reference the sampler is compared with, in the tests and the benchmark.
PyObject* c_sample(PyObject*, PyObject* args) {
  PyObject* capsule = nullptr;
  double p = 0.0;
  PyArrayObject* out = nullptr;
  if (!PyArg_ParseTuple(args, "OdO!", &capsule, &p, &PyArray_Type, &out)) {
    return nullptr;
  }
  bitgen_t* g = bitgen_of(capsule);
  if (g == nullptr) {
    return nullptr;
  }
  if (PyArray_TYPE(out) != NPY_UINT32 || !PyArray_IS_C_CONTIGUOUS(out) || !PyArray_ISWRITEABLE(out)) {
    PyErr_SetString(PyExc_TypeError, "out must be a writeable C-contiguous uint32 array");
    return nullptr;
  }
  static const qor_rng_type type = {"numpy bit generator", 0, 0, 0, nullptr, nullptr, &bitgen_double};
  const qor_rng rng = {&type, g};
  auto* k = static_cast<unsigned*>(PyArray_DATA(out));
  const npy_intp n = PyArray_SIZE(out);
  Py_BEGIN_ALLOW_THREADS
  for (npy_intp i = 0; i < n; ++i) {
    k[i] = qor_ran_logarithmic(&rng, p);
  }
  Py_END_ALLOW_THREADS
  Py_RETURN_NONE;
}

}  // namespace qor_python
