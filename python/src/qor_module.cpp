// qor._qor: the logarithmic distribution on numpy's C API.
//
// The functions of k and p are numpy ufuncs whose inner loops call the C++
// free functions of qor/logarithmic_distribution.hpp on
// qor::logarithmic_distribution<std::uint64_t>, and the functions of p alone
// the C functions of qor_randist.h: nothing is computed here but the
// mapping of numpy's k (every integer type, and float64 with scipy's
// conventions) onto 64-bit k.  The sampler runs Kemp's algorithm LK on the
// doubles of a numpy bit generator with the GIL released; the fit's entry
// takes the exact sums of a sample.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/random/bitgen.h>
#include <numpy/ufuncobject.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "goodness_of_fit.hpp"
#include "qor/logarithmic_distribution.hpp"
#include "qor/logarithmic_fit.hpp"
#include "qor_randist.h"

// The loops inline the library's functions whole, as a C++ loop over an
// inline function does, so that what they compute of p alone can leave the
// loop.
#if defined(__GNUC__) || defined(__clang__)
#define QOR_FLATTEN __attribute__((flatten))
#else
#define QOR_FLATTEN
#endif

namespace {

using distribution = qor::logarithmic_distribution<std::uint64_t>;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double two_to_64 = 18446744073709551616.0;

using evaluator = qor::logarithmic_evaluator<std::uint64_t>;

// The evaluator's functions under the names of the free functions, so that
// an Op reads the same for both.
double pdf(const evaluator& e, std::uint64_t k) { return e.pdf(k); }
double logpdf(const evaluator& e, std::uint64_t k) { return e.logpdf(k); }
double cdf(const evaluator& e, std::uint64_t k) { return e.cdf(k); }
double logcdf(const evaluator& e, std::uint64_t k) { return e.logcdf(k); }
double sf(const evaluator& e, std::uint64_t k) { return e.sf(k); }
double logsf(const evaluator& e, std::uint64_t k) { return e.logsf(k); }
std::uint64_t quantile(const evaluator& e, double u) { return e.quantile(u); }
std::uint64_t quantile_sf(const evaluator& e, double s) { return e.quantile_sf(s); }

// 0 < p < 1, quietly (a NaN raises nothing), and a double's bits: the
// library's own.
using qor::detail::logarithmic::valid_p;
using qor::detail::special::bits_of;

// The distribution for the current element's p, rebuilt only when p
// changes (a scalar p costs one logarithm for the whole array).  Invalid p
// is never given to the constructor, whose log(1 - p) would raise
// FE_INVALID for p > 1: the loops write NaN for it themselves.
class distribution_cache {
 public:
  const distribution& of(double p) {
    const std::uint64_t b = bits_of(p);
    if (!have_ || b != bits_) {
      d_ = distribution(p);
      bits_ = b;
      have_ = true;
    }
    return d_;
  }

 private:
  distribution d_{0.5};
  std::uint64_t bits_ = 0;
  bool have_ = false;
};

// Where a numpy k falls: below 1, a whole k of 64 bits, a k between
// integers (its floor given), beyond 2^64 - 1 (+infinity included), or NaN.
enum class k_kind { below, whole, fractional, beyond, not_a_number };

template <class K>
k_kind classify(K k, std::uint64_t& whole) {
  if constexpr (std::is_floating_point<K>::value) {
    if (std::isnan(k)) {
      return k_kind::not_a_number;
    }
    if (std::isless(k, 1.0)) {
      return k_kind::below;
    }
    if (!std::isless(k, two_to_64)) {
      return k_kind::beyond;
    }
    const double f = std::floor(k);
    whole = static_cast<std::uint64_t>(f);
    return std::isless(f, k) ? k_kind::fractional : k_kind::whole;
  } else {
    if constexpr (std::is_signed<K>::value) {
      if (k < 1) {
        return k_kind::below;
      }
    } else {
      if (k == 0) {
        return k_kind::below;
      }
    }
    whole = static_cast<std::uint64_t>(k);
    return k_kind::whole;
  }
}

// The functions of k and p: the C++ free function, its values below the
// support and beyond 64-bit k, and whether it lives on whole k only (the
// probability) or is a step function of the floor of k (the tails).
//
// Beyond 2^64 - 1 every double p < 1 has eps (k + 1) > 2^64 2^-53 = 2048,
// so P(X > k) and P(k) are below e^-2048 and round to 0, and P(X <= k) to 1:
// those are the exact doubles.  Their logarithms are finite there (and
// -infinity only at k = +infinity): `far` takes them from the library's
// long double forms of log P(k) and log P(X > k), which take any real k.
struct pmf_op {
  static constexpr bool whole_only = true;
  static constexpr double below = 0.0, beyond = 0.0;
  template <class D>
  static double at(const D& d, std::uint64_t k) {
    return pdf(d, k);
  }
};
struct logpmf_op {
  static constexpr bool whole_only = true;
  static constexpr double below = -inf, beyond = -inf;
  template <class D>
  static double at(const D& d, std::uint64_t k) {
    return logpdf(d, k);
  }
  template <class D>
  static double far(const D& d, double k) {
    return static_cast<double>(qor::detail::logarithmic::logpdf(static_cast<long double>(k), d.p()));
  }
};
struct cdf_op {
  static constexpr bool whole_only = false;
  static constexpr double below = 0.0, beyond = 1.0;
  template <class D>
  static double at(const D& d, std::uint64_t k) {
    return cdf(d, k);
  }
};
struct logcdf_op {
  static constexpr bool whole_only = false;
  static constexpr double below = -inf, beyond = 0.0;
  template <class D>
  static double at(const D& d, std::uint64_t k) {
    return logcdf(d, k);
  }
};
struct sf_op {
  static constexpr bool whole_only = false;
  static constexpr double below = 1.0, beyond = 0.0;
  template <class D>
  static double at(const D& d, std::uint64_t k) {
    return sf(d, k);
  }
};
struct logsf_op {
  static constexpr bool whole_only = false;
  static constexpr double below = 0.0, beyond = -inf;
  template <class D>
  static double at(const D& d, std::uint64_t k) {
    return logsf(d, k);
  }
  template <class D>
  static double far(const D& d, double k) {
    return static_cast<double>(qor::detail::logarithmic::logsf(static_cast<long double>(k), d.p()));
  }
};

// numpy reports the floating-point flags a loop leaves raised.  The library
// raises those of its arithmetic, intermediates included (the cdf of k = 2
// at p = 1e-300 underflows on its way to 1.0), which numpy users would see
// as a warning, or under errstate(all='raise') as an error, for valid input
// and exact results; invalid input gives NaN quietly.  So each loop keeps
// the flags as they were before it.
class flags_kept {
 public:
  flags_kept() noexcept { std::feholdexcept(&saved_); }
  ~flags_kept() { std::fesetenv(&saved_); }
  flags_kept(const flags_kept&) = delete;
  flags_kept& operator=(const flags_kept&) = delete;

 private:
  std::fenv_t saved_{};
};

// The value beyond 2^64 - 1: Op::far where the logarithm is finite, else
// the exact double Op::beyond.
template <class Op, class = void>
struct has_far : std::false_type {};
template <class Op>
struct has_far<Op, std::void_t<decltype(Op::far(std::declval<const distribution&>(), 0.0))>>
    : std::true_type {};

template <class Op, class D, class K>
double beyond_64_bits(const D& d, K k) {
  if constexpr (has_far<Op>::value && std::is_floating_point<K>::value) {
    if (std::isless(static_cast<double>(k), inf)) {
      return Op::far(d, static_cast<double>(k));
    }
  }
  static_cast<void>(d);
  static_cast<void>(k);
  return Op::beyond;
}

// The value at k for a distribution of valid p.
template <class Op, class D, class K>
double at_k(const D& d, K k) {
  std::uint64_t whole = 0;
  switch (classify(k, whole)) {
    case k_kind::not_a_number:
      return nan;
    case k_kind::below:
      return Op::below;
    case k_kind::beyond:
      return beyond_64_bits<Op, D>(d, k);
    case k_kind::fractional:
      return Op::whole_only ? Op::below : Op::at(d, whole);
    case k_kind::whole:
      break;
  }
  return Op::at(d, whole);
}

// The loop of a function of (x, p), x being k or a level, NaN for an
// invalid p.  A scalar p (stride 0, the common case) builds the library's
// evaluator once, outside the loop, which holds what the functions of one p
// share, and calls AtScalar(evaluator, x); an array of p calls the per-call
// functions, At(distribution, x), reusing the distribution while p repeats
// (an evaluator costs a few tails to build).
template <class X, double (*AtScalar)(const evaluator&, X), double (*At)(const distribution&, X)>
QOR_FLATTEN void x_and_p_loop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*) {
  const flags_kept quiet;
  const npy_intp n = dimensions[0];
  char* x = args[0];
  char* p = args[1];
  char* out = args[2];
  if (steps[1] == 0) {
    double pv;
    std::memcpy(&pv, p, sizeof pv);
    const bool valid = valid_p(pv);
    const evaluator e(valid ? pv : 0.5);
    for (npy_intp i = 0; i < n; ++i, x += steps[0], out += steps[2]) {
      X xv;
      std::memcpy(&xv, x, sizeof xv);
      const double r = valid ? AtScalar(e, xv) : nan;
      std::memcpy(out, &r, sizeof r);
    }
    return;
  }
  distribution_cache cache;
  for (npy_intp i = 0; i < n; ++i, x += steps[0], p += steps[1], out += steps[2]) {
    X xv;
    double pv;
    std::memcpy(&xv, x, sizeof xv);
    std::memcpy(&pv, p, sizeof pv);
    const double r = valid_p(pv) ? At(cache.of(pv), xv) : nan;
    std::memcpy(out, &r, sizeof r);
  }
}

template <class Op, class K>
QOR_FLATTEN void k_and_p_loop(char** args, const npy_intp* dimensions, const npy_intp* steps, void* data) {
  x_and_p_loop<K, &at_k<Op, evaluator, K>, &at_k<Op, distribution, K>>(args, dimensions, steps, data);
}

// ppf and isf as scipy has them: whole numbers in float64, ppf(0) = 0 and
// isf(1) = 0 (the k below the support), ppf(1) = isf(0) = infinity, NaN for
// a level outside [0, 1] or an invalid p.  Between, the smallest k of the
// C++ quantiles, exact as a 64-bit integer and rounded to double beyond
// 2^53; an answer beyond 2^64 - 1 (which no double p below 1 reaches) is
// 2^64.
struct ppf_op {
  template <class D>
  static double at(const D& d, double q) {
    if (!(std::isgreater(q, 0.0))) {
      return 0.0;
    }
    if (!std::isless(q, 1.0)) {
      return inf;
    }
    const std::uint64_t k = quantile(d, q);
    return k == distribution::max() ? two_to_64 : static_cast<double>(k);
  }
};
struct isf_op {
  template <class D>
  static double at(const D& d, double s) {
    if (!std::isgreater(s, 0.0)) {
      return inf;
    }
    if (!std::isless(s, 1.0)) {
      return 0.0;
    }
    const std::uint64_t k = quantile_sf(d, s);
    return k == distribution::max() ? two_to_64 : static_cast<double>(k);
  }
};

template <class Op, class D>
double at_level(const D& d, double q) {
  return std::isgreaterequal(q, 0.0) && std::islessequal(q, 1.0) ? Op::at(d, q) : nan;
}

template <class Op>
QOR_FLATTEN void level_and_p_loop(char** args, const npy_intp* dimensions, const npy_intp* steps,
                                  void* data) {
  x_and_p_loop<double, &at_level<Op, evaluator>, &at_level<Op, distribution>>(args, dimensions, steps, data);
}

// Functions of p alone (and the fit, of the mean): the C functions, which
// validate p themselves.
double standard_deviation(double p) { return std::sqrt(qor_ran_logarithmic_variance(p)); }

template <double (*F)(double)>
void of_p_loop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*) {
  const flags_kept quiet;
  const npy_intp n = dimensions[0];
  char* p = args[0];
  char* out = args[1];
  for (npy_intp i = 0; i < n; ++i, p += steps[0], out += steps[1]) {
    double pv;
    std::memcpy(&pv, p, sizeof pv);
    const double r = F(pv);
    std::memcpy(out, &r, sizeof r);
  }
}

// --- Registration -----------------------------------------------------------

constexpr int k_types = 9;

template <class Op>
struct k_and_p_loops {
  static inline PyUFuncGenericFunction functions[k_types] = {
      &k_and_p_loop<Op, npy_byte>,   &k_and_p_loop<Op, npy_ubyte>,  &k_and_p_loop<Op, npy_short>,
      &k_and_p_loop<Op, npy_ushort>, &k_and_p_loop<Op, npy_int>,    &k_and_p_loop<Op, npy_uint>,
      &k_and_p_loop<Op, npy_int64>,  &k_and_p_loop<Op, npy_uint64>, &k_and_p_loop<Op, npy_double>};
  static inline void* data[k_types] = {};
};

char k_and_p_types[k_types * 3] = {NPY_BYTE,   NPY_DOUBLE, NPY_DOUBLE, NPY_UBYTE,  NPY_DOUBLE, NPY_DOUBLE,
                                   NPY_SHORT,  NPY_DOUBLE, NPY_DOUBLE, NPY_USHORT, NPY_DOUBLE, NPY_DOUBLE,
                                   NPY_INT,    NPY_DOUBLE, NPY_DOUBLE, NPY_UINT,   NPY_DOUBLE, NPY_DOUBLE,
                                   NPY_INT64,  NPY_DOUBLE, NPY_DOUBLE, NPY_UINT64, NPY_DOUBLE, NPY_DOUBLE,
                                   NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE};
char two_doubles_types[3] = {NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE};
char one_double_types[2] = {NPY_DOUBLE, NPY_DOUBLE};

template <class Op>
struct level_loops {
  static inline PyUFuncGenericFunction functions[1] = {&level_and_p_loop<Op>};
  static inline void* data[1] = {};
};

template <double (*F)(double)>
struct of_p_loops {
  static inline PyUFuncGenericFunction functions[1] = {&of_p_loop<F>};
  static inline void* data[1] = {};
};

bool add_ufunc(PyObject* module, PyObject* ufunc, const char* name) {
  if (ufunc == nullptr) {
    return false;
  }
  if (PyModule_AddObject(module, name, ufunc) < 0) {
    Py_DECREF(ufunc);
    return false;
  }
  return true;
}

template <class Op>
bool add_k_and_p(PyObject* module, const char* name, const char* doc) {
  return add_ufunc(module,
                   PyUFunc_FromFuncAndData(k_and_p_loops<Op>::functions, k_and_p_loops<Op>::data,
                                           k_and_p_types, k_types, 2, 1, PyUFunc_None, name, doc, 0),
                   name);
}

template <class Op>
bool add_level(PyObject* module, const char* name, const char* doc) {
  return add_ufunc(module,
                   PyUFunc_FromFuncAndData(level_loops<Op>::functions, level_loops<Op>::data,
                                           two_doubles_types, 1, 2, 1, PyUFunc_None, name, doc, 0),
                   name);
}

template <double (*F)(double)>
bool add_of_p(PyObject* module, const char* name, const char* doc) {
  return add_ufunc(module,
                   PyUFunc_FromFuncAndData(of_p_loops<F>::functions, of_p_loops<F>::data, one_double_types, 1,
                                           1, 1, PyUFunc_None, name, doc, 0),
                   name);
}

// --- Sampling on a numpy bit generator --------------------------------------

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
  Py_BEGIN_ALLOW_THREADS if (np == 1) {
    const double c = qor::detail::runtime_log(1.0 - p[0]);
    for (npy_intp i = 0; i < n; ++i) {
      k[i] = as_int64(qor::detail::logarithmic_kemp<std::uint64_t>(p[0], c, next));
    }
  }
  else {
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
  Py_END_ALLOW_THREADS Py_DECREF(p_array);
  Py_RETURN_NONE;
}

// _c_sample(capsule, p, out): qor_ran_logarithmic through a qor_rng whose
// get_double is the bit generator's next_double, into a uint32 array; the
// reference the sampler is compared with, in the tests and the benchmark.
double bitgen_double(void* state) {
  auto* g = static_cast<bitgen_t*>(state);
  return g->next_double(g->state);
}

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
  Py_BEGIN_ALLOW_THREADS for (npy_intp i = 0; i < n; ++i) { k[i] = qor_ran_logarithmic(&rng, p); }
  Py_END_ALLOW_THREADS Py_RETURN_NONE;
}

// A scripted bit generator for the tests: it replays given doubles, in a
// cycle, and counts its calls.  A "rendezvous" pair of them waits, at its
// first double, until the other of the pair has been called as well (for
// at most a few seconds): two threads drawing from the pair finish at once
// only when both draw at the same time, that is, when the GIL is released.
struct scripted {
  bitgen_t bitgen{};
  std::vector<double> values;
  std::size_t calls = 0;
  std::atomic<int>* partner_started = nullptr;  // the other's flag
  std::atomic<int> started{0};
  bool met = true;
  std::atomic<int>* shared_pair = nullptr;  // owned by the first of a pair

  static double next(void* state) {
    auto& s = *static_cast<scripted*>(state);
    if (s.calls == 0 && s.partner_started != nullptr) {
      s.started.store(1);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (s.partner_started->load() == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          s.met = false;
          break;
        }
        std::this_thread::yield();
      }
    }
    const double x = s.values[s.calls % s.values.size()];
    ++s.calls;
    return x;
  }
  static uint64_t next64(void* state) { return static_cast<uint64_t>(next(state) * 0x1p64); }
  static uint32_t next32(void* state) { return static_cast<uint32_t>(next(state) * 0x1p32); }
};

void free_scripted(PyObject* capsule) { delete static_cast<scripted*>(PyCapsule_GetContext(capsule)); }

scripted* scripted_of(PyObject* capsule) {
  if (PyCapsule_GetPointer(capsule, "BitGenerator") == nullptr) {
    return nullptr;
  }
  auto* s = static_cast<scripted*>(PyCapsule_GetContext(capsule));
  if (s == nullptr) {
    PyErr_SetString(PyExc_TypeError, "not a scripted bit generator");
  }
  return s;
}

PyObject* new_scripted(std::vector<double> values, scripted** made) {
  auto* s = new (std::nothrow) scripted;
  if (s == nullptr) {
    return PyErr_NoMemory();
  }
  s->values = std::move(values);
  s->bitgen.state = s;
  s->bitgen.next_double = &scripted::next;
  s->bitgen.next_uint64 = &scripted::next64;
  s->bitgen.next_uint32 = &scripted::next32;
  s->bitgen.next_raw = &scripted::next64;
  PyObject* capsule = PyCapsule_New(&s->bitgen, "BitGenerator", &free_scripted);
  if (capsule == nullptr || PyCapsule_SetContext(capsule, s) != 0) {
    delete s;
    Py_XDECREF(capsule);
    return nullptr;
  }
  *made = s;
  return capsule;
}

// _scripted(values): the capsule of a bit generator replaying values.
PyObject* make_scripted(PyObject*, PyObject* arg) {
  auto* a = reinterpret_cast<PyArrayObject*>(PyArray_FROM_OTF(arg, NPY_DOUBLE, NPY_ARRAY_IN_ARRAY));
  if (a == nullptr) {
    return nullptr;
  }
  const auto* x = static_cast<const double*>(PyArray_DATA(a));
  std::vector<double> values(x, x + PyArray_SIZE(a));
  Py_DECREF(a);
  if (values.empty()) {
    PyErr_SetString(PyExc_ValueError, "a scripted bit generator needs values");
    return nullptr;
  }
  scripted* s = nullptr;
  return new_scripted(std::move(values), &s);
}

// _rendezvous(): two capsules that wait for each other at their first draw.
PyObject* make_rendezvous(PyObject*, PyObject*) {
  scripted* a = nullptr;
  scripted* b = nullptr;
  PyObject* ca = new_scripted({0.5}, &a);
  if (ca == nullptr) {
    return nullptr;
  }
  PyObject* cb = new_scripted({0.5}, &b);
  if (cb == nullptr) {
    Py_DECREF(ca);
    return nullptr;
  }
  a->partner_started = &b->started;
  b->partner_started = &a->started;
  // Each keeps the other alive: the pair is freed with the tuple's owner
  // only once both capsules are gone, which the tests guarantee by keeping
  // both until the threads end.
  return Py_BuildValue("(NN)", ca, cb);
}

// _scripted_state(capsule): (calls, met).
PyObject* scripted_state(PyObject*, PyObject* capsule) {
  scripted* s = scripted_of(capsule);
  if (s == nullptr) {
    return nullptr;
  }
  return Py_BuildValue("(nO)", static_cast<Py_ssize_t>(s->calls), s->met ? Py_True : Py_False);
}

// --- The sums of a sample and the fit ---------------------------------------

using product = qor::uint128_words;
constexpr auto multiply = &qor::detail::logarithmic_sample_sums::multiply;

// An unsigned integer of `words` 64-bit words, least significant first,
// to which 128-bit products are added exactly.
template <std::size_t words>
struct wide {
  std::uint64_t w[words] = {};
  void add(product x) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < words; ++i) {
      const std::uint64_t part = i == 0 ? x.low : i == 1 ? x.high : 0;
      const std::uint64_t s1 = w[i] + part;
      const std::uint64_t c1 = s1 < part ? 1 : 0;
      const std::uint64_t s2 = s1 + carry;
      const std::uint64_t c2 = s2 < carry ? 1 : 0;
      w[i] = s2;
      carry = c1 + c2;
    }
  }
  void add(std::uint64_t x) { add(product{0, x}); }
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

// _sums(values, counts): values uint64 >= 1 and counts uint64 (or None for
// one each), of one size, already validated; returns (n, S, sum of log k in
// units of 2^-53, histogram), all as exact Python ints, the histogram a dict
// from the first k of each bucket of value_histogram (the fit tool's
// buckets: k on its own below 2^10, 2^-9 of a binade above) to its count.
// For k >= 2 the double log k is at least log 2 > 1/2, so it is a whole
// number of 2^-53 units, and its sum over any partition of the sample is the
// same integer.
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
  wide<3> log_units;
  std::vector<wide<2>> histogram(value_histogram::buckets);
  Py_BEGIN_ALLOW_THREADS for (npy_intp i = 0; i < size; ++i) {
    const std::uint64_t times = c != nullptr ? c[i] : 1;
    const std::uint64_t k = v[i];
    n.add(times);
    total.add(multiply(k, times));
    if (k >= 2) {
      // log k of the double nearest k, as a count of 2^-53 (below 2^59).
      const double units = std::log(static_cast<double>(k)) * 0x1p53;
      log_units.add(multiply(static_cast<std::uint64_t>(units), times));
    }
    histogram[value_histogram::bucket_of(k)].add(times);
  }
  Py_END_ALLOW_THREADS PyObject* h = PyDict_New();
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

// A nonnegative Python int as long double, from its most significant word
// down: the same rounding for the same integer, however it was summed.
bool long_double_of(PyObject* x, long double& out) {
  std::vector<std::uint64_t> words;
  PyObject* rest = PyNumber_Long(x);
  PyObject* shift = PyLong_FromLong(64);
  PyObject* zero = PyLong_FromLong(0);
  bool ok = rest != nullptr && shift != nullptr && zero != nullptr;
  while (ok) {
    const int more = PyObject_RichCompareBool(rest, zero, Py_GT);
    if (more <= 0) {
      ok = more == 0;
      break;
    }
    words.push_back(PyLong_AsUnsignedLongLongMask(rest));
    PyObject* next = PyNumber_Rshift(rest, shift);
    Py_DECREF(rest);
    rest = next;
    ok = rest != nullptr && !PyErr_Occurred();
  }
  Py_XDECREF(rest);
  Py_XDECREF(shift);
  Py_XDECREF(zero);
  long double v = 0.0L;
  for (auto w = words.rbegin(); w != words.rend(); ++w) {
    v = v * 0x1p64L + static_cast<long double>(*w);
  }
  out = v;
  return ok;
}

// _fit(n, S_high, S_low, log_units, histogram, level): the fit of
// qor/logarithmic_fit.hpp from the exact sums (n below 2^64, S in two words,
// the sum of log k in 2^-53 units), its likelihood-ratio interval at `level`,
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
  qor::detail::logarithmic_sample_sums s;
  s.count = count;
  s.sum.high = sum_high;
  s.sum.low = sum_low;
  long double log_units = 0.0L;
  if (!long_double_of(log_object, log_units)) {
    return nullptr;
  }
  s.sum_log = log_units * 0x1p-53L;
  const auto f = qor::detail::fit_from_sums(s);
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
  return Py_BuildValue("{sdsdsdsdsdsdsdsdsdsdsdsdsdsdsdsl}", "mean", f->mean, "p", f->p, "one_minus_p",
                       f->one_minus_p, "standard_error", f->standard_error, "log_likelihood",
                       f->log_likelihood, "fisher_alpha", f->fisher_alpha, "fisher_alpha_standard_error",
                       f->fisher_alpha_standard_error, "low", ci.p_lower, "high", ci.p_upper, "one_minus_low",
                       ci.one_minus_p_lower, "one_minus_high", ci.one_minus_p_upper, "alpha_low",
                       ci.alpha_lower, "alpha_high", ci.alpha_upper, "chi_square", chi_square, "p_value",
                       p_value, "degrees_of_freedom", dof);
}

// --- Loops in C++ for the benchmark -------------------------------------------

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

PyMethodDef methods[] = {
    {"_sample", sample, METH_VARARGS, "Fill an int64 array with variates (the caller holds the lock)."},
    {"_c_sample", c_sample, METH_VARARGS, "qor_ran_logarithmic on the bit generator's doubles."},
    {"_scripted", make_scripted, METH_O, "A bit generator capsule replaying the given doubles."},
    {"_rendezvous", make_rendezvous, METH_NOARGS,
     "Two capsules that wait for each other at their first draw."},
    {"_scripted_state", scripted_state, METH_O, "(calls, met) of a scripted bit generator."},
    {"_sums", sums, METH_VARARGS, "Exact sums of a validated sample."},
    {"_fit", fit, METH_VARARGS, "The fit from exact sums."},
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

#include "docstrings.hpp"

PyMODINIT_FUNC PyInit__qor(void);
PyMODINIT_FUNC PyInit__qor(void) {
  import_array();
  import_umath();
  PyObject* m = PyModule_Create(&module_def);
  if (m == nullptr) {
    return nullptr;
  }
  const bool ok = add_k_and_p<pmf_op>(m, "pmf", doc_pmf) && add_k_and_p<logpmf_op>(m, "logpmf", doc_logpmf) &&
                  add_k_and_p<cdf_op>(m, "cdf", doc_cdf) && add_k_and_p<logcdf_op>(m, "logcdf", doc_logcdf) &&
                  add_k_and_p<sf_op>(m, "sf", doc_sf) && add_k_and_p<logsf_op>(m, "logsf", doc_logsf) &&
                  add_level<ppf_op>(m, "ppf", doc_ppf) && add_level<isf_op>(m, "isf", doc_isf) &&
                  add_of_p<qor_ran_logarithmic_mean>(m, "mean", doc_mean) &&
                  add_of_p<qor_ran_logarithmic_variance>(m, "var", doc_var) &&
                  add_of_p<standard_deviation>(m, "std", doc_std) &&
                  add_of_p<qor_ran_logarithmic_skewness>(m, "skew", doc_skew) &&
                  add_of_p<qor_ran_logarithmic_kurtosis_excess>(m, "kurtosis", doc_kurtosis) &&
                  add_of_p<qor_ran_logarithmic_entropy>(m, "entropy", doc_entropy) &&
                  add_of_p<qor_ran_logarithmic_fit>(m, "fit_mean", doc_fit_mean);
  if (!ok) {
    Py_DECREF(m);
    return nullptr;
  }
  return m;
}
