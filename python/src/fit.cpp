// The fit's entry: the exact sums of a sample (_sums), mergeable across
// chunks, and the fit of qor/logarithmic_fit.hpp from them (_fit).
#include "loops.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "goodness_of_fit.hpp"
#include "qor/logarithmic_fit.hpp"

namespace qor_python {
namespace {

using product = qor::uint128_words;
constexpr auto multiply = &qor::detail::logarithmic_sample_sums::multiply;

// An unsigned integer of `words` 64-bit words, least significant first,
// to which 128-bit products are added exactly.
template <std::size_t words>
struct wide {
  std::uint64_t w[words] = {};
  void add(product x) { add_words(x.low, x.high, 0); }
  void add(std::uint64_t x) { add_words(x, 0, 0); }
  void add(const qor::uint192_words& x) { add_words(x.word[0], x.word[1], x.word[2]); }
  // Adds the three-word number (a2 a1 a0), carrying through every word.
  void add_words(std::uint64_t a0, std::uint64_t a1, std::uint64_t a2) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < words; ++i) {
      const std::uint64_t part = i == 0 ? a0 : i == 1 ? a1 : i == 2 ? a2 : 0;
      const std::uint64_t s1 = w[i] + part;
      const std::uint64_t c1 = s1 < part ? 1 : 0;
      const std::uint64_t s2 = s1 + carry;
      const std::uint64_t c2 = s2 < carry ? 1 : 0;
      w[i] = s2;
      carry = c1 + c2;
    }
  }
  PyObject* to_python() const {
    PyObject* result = PyLong_FromUnsignedLongLong(w[words - 1]);
    PyObject* shift = PyLong_FromLong(64);
    for (std::size_t i = words - 1; i-- > 0 && result != nullptr && shift != nullptr;) {
      PyObject* shifted = PyNumber_Lshift(result, shift);
      Py_DECREF(result);
      result = nullptr;
      if (shifted == nullptr) {
        break;
      }
      PyObject* low = PyLong_FromUnsignedLongLong(w[i]);
      if (low != nullptr) {
        result = PyNumber_Or(shifted, low);
        Py_DECREF(low);
      }
      Py_DECREF(shifted);
    }
    Py_XDECREF(shift);
    return result;
  }
};

using qor::tools::value_histogram;

}  // namespace

// _sums(values, counts): values uint64 >= 1 and counts uint64 (or None for
// one each), of one size, already validated; returns (n, S, sum of log k in
// the units of qor::logarithmic_sums, histogram), all as exact Python ints,
// the histogram a dict from the first k of each bucket of value_histogram
// (the fit tool's buckets: k on its own below 2^10, 2^-9 of a binade above)
// to its count.  The long double log k of k >= 2 is a whole number of
// units of 2^-(long double digits) (see _log_unit_digits), and its sum over
// any partition of the sample is the same integer: the one that
// logarithmic_sums keeps for the whole sample.
PyObject* sums(PyObject*, PyObject* args) {
  PyArrayObject* values = nullptr;
  PyObject* counts_object = nullptr;
  if (!PyArg_ParseTuple(args, "O!O", &PyArray_Type, &values, &counts_object)) {
    return nullptr;
  }
  PyArrayObject* counts = nullptr;
  if (counts_object != Py_None) {
    if (!PyArray_Check(counts_object)) {
      PyErr_SetString(PyExc_TypeError, "counts must be an array");
      return nullptr;
    }
    counts = reinterpret_cast<PyArrayObject*>(counts_object);
  }
  const auto fits = [](PyArrayObject* a) {
    return PyArray_TYPE(a) == NPY_UINT64 && PyArray_IS_C_CONTIGUOUS(a);
  };
  if (!fits(values) ||
      (counts != nullptr && (!fits(counts) || PyArray_SIZE(counts) != PyArray_SIZE(values)))) {
    PyErr_SetString(PyExc_TypeError, "values and counts must be C-contiguous uint64 arrays of one size");
    return nullptr;
  }
  const auto* v = static_cast<const std::uint64_t*>(PyArray_DATA(values));
  const auto* c = counts != nullptr ? static_cast<const std::uint64_t*>(PyArray_DATA(counts)) : nullptr;
  const npy_intp size = PyArray_SIZE(values);
  wide<2> n;
  wide<3> total;
  wide<4> log_units;
  std::vector<wide<2>> histogram(value_histogram::buckets);
  Py_BEGIN_ALLOW_THREADS
  for (npy_intp i = 0; i < size; ++i) {
    const std::uint64_t times = c != nullptr ? c[i] : 1;
    const std::uint64_t k = v[i];
    n.add(times);
    total.add(multiply(k, times));
    if (k >= 2) {
      log_units.add(qor::logarithmic_sums::times_count(qor::logarithmic_sums::log_units_of(k), times));
    }
    histogram[value_histogram::bucket_of(k)].add(times);
  }
  Py_END_ALLOW_THREADS
  PyObject* h = PyDict_New();
  if (h == nullptr) {
    return nullptr;
  }
  for (std::size_t i = 1; i < value_histogram::buckets; ++i) {
    if (histogram[i].w[0] == 0 && histogram[i].w[1] == 0) {
      continue;
    }
    PyObject* key = PyLong_FromUnsignedLongLong(value_histogram::first_of_bucket(i));
    PyObject* x = histogram[i].to_python();
    const int failed = key == nullptr || x == nullptr || PyDict_SetItem(h, key, x) != 0;
    Py_XDECREF(key);
    Py_XDECREF(x);
    if (failed) {
      Py_DECREF(h);
      return nullptr;
    }
  }
  return Py_BuildValue("(NNNN)", n.to_python(), total.to_python(), log_units.to_python(), h);
}

namespace {

// A nonnegative Python int below 2^192 as three words; false (with a
// Python error) for anything else.
bool words_of(PyObject* x, qor::uint192_words& out) {
  PyObject* rest = PyNumber_Long(x);
  PyObject* shift = PyLong_FromLong(64);
  PyObject* zero = PyLong_FromLong(0);
  bool ok = rest != nullptr && shift != nullptr && zero != nullptr;
  if (ok && PyObject_RichCompareBool(rest, zero, Py_LT) != 0) {
    ok = false;
    if (!PyErr_Occurred()) {
      PyErr_SetString(PyExc_ValueError, "a sum of logarithms below 0");
    }
  }
  Py_XDECREF(zero);
  for (int i = 0; ok && i < 3; ++i) {
    out.word[i] = PyLong_AsUnsignedLongLongMask(rest);
    PyObject* next = PyNumber_Rshift(rest, shift);
    Py_DECREF(rest);
    rest = next;
    ok = rest != nullptr && !PyErr_Occurred();
  }
  if (ok && PyObject_IsTrue(rest) != 0) {
    ok = false;
    PyErr_SetString(PyExc_ValueError, "a sum of logarithms at or above 2**192 units");
  }
  Py_XDECREF(rest);
  Py_XDECREF(shift);
  return ok && !PyErr_Occurred();
}

}  // namespace

// _fit(n, S_high, S_low, log_units, histogram, level): the fit of
// qor/logarithmic_fit.hpp from the exact sums (n below 2^64, S in two words,
// the sum of log k in the units of logarithmic_sums, below 2^192), its
// likelihood-ratio interval at `level`,
// and the chi-square test on the fit tool's bins: cut at the fitted law's
// quantiles, their edges at the ends of the histogram's buckets.
PyObject* fit(PyObject*, PyObject* args) {
  unsigned long long count = 0, sum_high = 0, sum_low = 0;
  PyObject *log_object = nullptr, *histogram = nullptr;
  double level = 0.0;
  if (!PyArg_ParseTuple(args, "KKKOO!d", &count, &sum_high, &sum_low, &log_object, &PyDict_Type, &histogram,
                        &level)) {
    return nullptr;
  }
  qor::logarithmic_sums s;
  s.count = count;
  s.sum.high = sum_high;
  s.sum.low = sum_low;
  if (!words_of(log_object, s.log_units)) {
    return nullptr;
  }
  const auto f = s.fit();
  if (!f) {
    PyErr_SetString(PyExc_ValueError, "no fit of an empty sample");
    return nullptr;
  }
  const auto ci = f->interval(level);
  double chi_square = nan, p_value = nan;
  long dof = 0;
  if (valid_p(f->p)) {
    auto bins =
        qor::tools::logarithmic_bins::by_quantiles(f->p, f->count, 5.0, 30, &value_histogram::last_of_bucket);
    bins.set_fitted_parameters(1);
    PyObject *key = nullptr, *value = nullptr;
    Py_ssize_t at = 0;
    while (PyDict_Next(histogram, &at, &key, &value)) {
      const unsigned long long k = PyLong_AsUnsignedLongLong(key);
      const unsigned long long times = PyLong_AsUnsignedLongLong(value);
      if (PyErr_Occurred()) {
        return nullptr;
      }
      bins.add(k, times);
    }
    chi_square = bins.chi_square();
    dof = static_cast<long>(bins.degrees_of_freedom());
    p_value = bins.p_value();
  }
  return Py_BuildValue("{sdsdsdsdsdsdsdsdsdsdsdsdsdsdsdsdsl}", "sum_log", f->sum_log, "mean", f->mean, "p",
                       f->p, "one_minus_p", f->one_minus_p, "standard_error", f->standard_error,
                       "log_likelihood", f->log_likelihood, "fisher_alpha", f->fisher_alpha,
                       "fisher_alpha_standard_error", f->fisher_alpha_standard_error, "low", ci.p_lower,
                       "high", ci.p_upper, "one_minus_low", ci.one_minus_p_lower, "one_minus_high",
                       ci.one_minus_p_upper, "alpha_low", ci.alpha_lower, "alpha_high", ci.alpha_upper,
                       "chi_square", chi_square, "p_value", p_value, "degrees_of_freedom", dof);
}

}  // namespace qor_python
