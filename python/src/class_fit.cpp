// The class fit's entries: Preston's octaves of abundances
// (_preston_octaves) and the fit of qor/logarithmic_class_fit.hpp to
// species counted in classes of abundance (_class_fit).
#include "module.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "qor/logarithmic_class_fit.hpp"
#include "qor/preston_octaves.hpp"

namespace qor_python {
namespace {

bool is_contiguous(PyArrayObject* a, int type) {
  return PyArray_TYPE(a) == type && PyArray_IS_C_CONTIGUOUS(a) && PyArray_NDIM(a) == 1;
}

// A new 1-D array of `size` elements of `type`, or nullptr with the error set.
PyArrayObject* new_vector(npy_intp size, int type) {
  return reinterpret_cast<PyArrayObject*>(PyArray_SimpleNew(1, &size, type));
}

}  // namespace

// _preston_octaves(abundances, tiesplit): abundances a C-contiguous uint64
// array (zeros skipped); returns (species, edges), the species of octaves
// 0 .. octaves() - 1 as float64 and their octaves() + 1 edges as uint64,
// the last UINT64_MAX (open) where octave 64 holds species.
PyObject* preston_octaves(PyObject*, PyObject* args) {
  PyArrayObject* values = nullptr;
  int tiesplit = 1;
  if (!PyArg_ParseTuple(args, "O!p", &PyArray_Type, &values, &tiesplit)) {
    return nullptr;
  }
  if (!is_contiguous(values, NPY_UINT64)) {
    PyErr_SetString(PyExc_TypeError, "abundances must be a C-contiguous 1-D uint64 array");
    return nullptr;
  }
  const auto* v = static_cast<const std::uint64_t*>(PyArray_DATA(values));
  const npy_intp size = PyArray_SIZE(values);
  qor::preston_octaves o(tiesplit != 0);
  Py_BEGIN_ALLOW_THREADS
  for (npy_intp i = 0; i < size; ++i) {
    o.add(v[i]);
  }
  Py_END_ALLOW_THREADS
  const auto m = static_cast<npy_intp>(o.octaves());
  PyArrayObject* species = new_vector(m, NPY_DOUBLE);
  PyArrayObject* edges = new_vector(m + 1, NPY_UINT64);
  if (species == nullptr || edges == nullptr) {
    Py_XDECREF(species);
    Py_XDECREF(edges);
    return nullptr;
  }
  auto* s = static_cast<double*>(PyArray_DATA(species));
  auto* e = static_cast<std::uint64_t*>(PyArray_DATA(edges));
  for (npy_intp j = 0; j <= m; ++j) {
    const auto u = static_cast<std::size_t>(j);
    if (j < m) {
      s[j] = o.species[u];
    }
    e[j] = qor::preston_octaves::edge(u);
  }
  return Py_BuildValue("(NN)", species, edges);
}

// _class_fit(edges, species, share, level): edges a C-contiguous uint64
// array of the classes' first abundances and the end of the last
// (UINT64_MAX for an open class), species float64 of one fewer; returns
// the fit's fields, its likelihood-ratio interval at `level`, the species
// expected in each class and elsewhere, or None where there is no fit.
// The fit reads the arrays through pointers: all of it is computed here,
// while they are alive.
PyObject* class_fit(PyObject*, PyObject* args) {
  PyArrayObject* edges = nullptr;
  PyArrayObject* species = nullptr;
  double share = 0.0;
  double level = 0.0;
  if (!PyArg_ParseTuple(args, "O!O!dd", &PyArray_Type, &edges, &PyArray_Type, &species, &share, &level)) {
    return nullptr;
  }
  if (!is_contiguous(edges, NPY_UINT64) || !is_contiguous(species, NPY_DOUBLE) ||
      PyArray_SIZE(edges) != PyArray_SIZE(species) + 1) {
    PyErr_SetString(PyExc_TypeError,
                    "edges and species must be C-contiguous 1-D uint64 and float64 arrays, one more edge");
    return nullptr;
  }
  const auto classes = static_cast<std::size_t>(PyArray_SIZE(species));
  const auto* e = static_cast<const std::uint64_t*>(PyArray_DATA(edges));
  const auto* c = static_cast<const double*>(PyArray_DATA(species));
  std::optional<qor::logarithmic_class_fit> f;
  qor::logarithmic_interval ci;
  double elsewhere = 0.0;
  PyArrayObject* expected = new_vector(static_cast<npy_intp>(classes), NPY_DOUBLE);
  if (expected == nullptr) {
    return nullptr;
  }
  auto* x = static_cast<double*>(PyArray_DATA(expected));
  Py_BEGIN_ALLOW_THREADS
  f = qor::fit_logarithmic_classes(e, c, classes, share);
  if (f) {
    ci = f->interval(level);
    for (std::size_t j = 0; j < classes; ++j) {
      x[j] = f->expected_species(j);
    }
    elsewhere = f->expected_species_elsewhere();
  }
  Py_END_ALLOW_THREADS
  if (!f) {
    Py_DECREF(expected);
    Py_RETURN_NONE;
  }
  return Py_BuildValue(
      "{sdsdsdsdsdsdsdsdsnsIsdsdsdsdsdsdsdsdsN}", "n", f->species, "p", f->p, "one_minus_p", f->one_minus_p,
      "standard_error", f->standard_error, "log_likelihood", f->log_likelihood, "fisher_alpha",
      f->fisher_alpha, "fisher_alpha_standard_error", f->fisher_alpha_standard_error, "chi_square",
      f->chi_square, "chi_square_groups", static_cast<Py_ssize_t>(f->chi_square_groups), "degrees_of_freedom",
      f->degrees_of_freedom, "p_value", f->p_value, "low", ci.p_lower, "high", ci.p_upper, "one_minus_low",
      ci.one_minus_p_lower, "one_minus_high", ci.one_minus_p_upper, "alpha_low", ci.alpha_lower, "alpha_high",
      ci.alpha_upper, "expected_elsewhere", elsewhere, "expected", expected);
}

}  // namespace qor_python
