// The fit of every sample of a table in one call: _table_fit_dense over the
// rows (or columns) of a 2-D array, _table_fit_sparse over the compressed
// axis of a CSR or CSC matrix, and _table_interval, the likelihood-ratio
// intervals of the fitted samples at a level.
//
// Each sample is what qor.logarithmic.fit would read on its own: the
// non-zero entries of a row (or column) are its observations, zeros being
// absent species.  Its sums are a qor::logarithmic_sums, whose exact
// integers (n, S and the units of the sum of log k) are those of _sums in
// fit.cpp, and its fit, its interval and its
// chi-square test are those of _fit: the library's fit of the sums, the
// fit tool's bins cut at the fitted law's quantiles with their edges at
// the ends of value_histogram's buckets.  So each entry has the bits of
// the one-sample fit, whatever the table's layout or the thread count.
//
// The scan is memory-bound (a dense 2000 x 20000 table of int64 is
// 320 MB), so samples are shared among threads in blocks taken from an
// atomic counter; every sample is computed by one thread from its own
// entries in their own order and nothing is summed across samples, so the
// result does not depend on the number of threads.  The GIL is released
// throughout.  Bad data (a negative entry, a non-integral or too large
// float) are reported as the lowest sample holding one and its first
// position, for the caller to name.
#include "loops.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "goodness_of_fit.hpp"
#include "qor/logarithmic_fit.hpp"

namespace qor_python {
namespace {

using qor::tools::logarithmic_bins;
using qor::tools::value_histogram;

// The per-sample results, one entry per sample in each array.
struct table_out {
  std::uint64_t* count;
  std::uint64_t* sum_high;
  std::uint64_t* sum_low;
  std::uint64_t* log_units[3];  // the sum of log k in the sums' units, least significant word first
  double* mean;
  double* p;
  double* one_minus_p;
  double* standard_error;
  double* log_likelihood;
  double* fisher_alpha;
  double* fisher_alpha_standard_error;
  double* chi_square;
  double* p_value;
  std::int64_t* degrees_of_freedom;
};

// The sums of a sample.
qor::logarithmic_sums sums_of(const std::uint64_t* values, std::size_t size) {
  qor::logarithmic_sums s;
  for (std::size_t i = 0; i < size; ++i) {
    s.add(values[i], 1);
  }
  return s;
}

// Fits the sample of `size` values (each >= 1) into entry i of out; a
// sample of none gives NaN fields.
void fit_into(const std::uint64_t* values, std::size_t size, const table_out& out, std::size_t i) {
  const qor::logarithmic_sums s = sums_of(values, size);
  out.count[i] = s.count;
  out.sum_high[i] = s.sum.high;
  out.sum_low[i] = s.sum.low;
  for (int w = 0; w < 3; ++w) {
    out.log_units[w][i] = s.log_units.word[w];
  }
  out.chi_square[i] = out.p_value[i] = nan;
  out.degrees_of_freedom[i] = 0;
  const auto f = s.fit();
  if (!f) {
    out.mean[i] = out.p[i] = out.one_minus_p[i] = out.standard_error[i] = nan;
    out.log_likelihood[i] = out.fisher_alpha[i] = out.fisher_alpha_standard_error[i] = nan;
    return;
  }
  out.mean[i] = f->mean;
  out.p[i] = f->p;
  out.one_minus_p[i] = f->one_minus_p;
  out.standard_error[i] = f->standard_error;
  out.log_likelihood[i] = f->log_likelihood;
  out.fisher_alpha[i] = f->fisher_alpha;
  out.fisher_alpha_standard_error[i] = f->fisher_alpha_standard_error;
  if (valid_p(f->p)) {
    auto bins = logarithmic_bins::by_quantiles(f->p, f->count, 5.0, 30, &value_histogram::last_of_bucket);
    bins.set_fitted_parameters(1);
    for (std::size_t j = 0; j < size; ++j) {
      bins.add(value_histogram::first_of_bucket(value_histogram::bucket_of(values[j])), 1);
    }
    const unsigned dof = bins.degrees_of_freedom();
    out.degrees_of_freedom[i] = static_cast<std::int64_t>(dof);
    if (dof > 0) {  // else no test: NaN, not a statistic of 0
      out.chi_square[i] = bins.chi_square();
      out.p_value[i] = bins.p_value();
    }
  }
}

// An entry of a table as an observation: 0 for an absent species, the
// value for a whole number >= 1 below 2^64 (below 2^d for a float of d
// significant bits, beyond which a float may be the rounding of another
// whole number), false for anything else.
template <class T>
inline bool observation(T x, std::uint64_t& value) {
  if constexpr (std::is_floating_point<T>::value) {
    constexpr T limit = static_cast<T>(std::uint64_t{1} << std::numeric_limits<T>::digits);
    if (x == T(0)) {
      value = 0;
      return true;
    }
    if (!(x >= T(1) && x < limit && std::floor(x) == x)) {
      return false;
    }
    value = static_cast<std::uint64_t>(x);
    return true;
  } else {
    if constexpr (std::is_signed<T>::value) {
      if (x < 0) {
        return false;
      }
    }
    // Non-negative here: its unsigned form is its value.
    value = static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(x));
    return true;
  }
}

// Runs work(first, last) over blocks of [0, samples) on up to `threads`
// threads (fewer if the system gives fewer); false if the work ran out of
// memory.  Nothing is thrown out of a thread.
template <class Work>
bool in_blocks(std::size_t samples, std::size_t block, unsigned threads, Work work) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  const auto run = [&]() noexcept {
    try {
      for (;;) {
        const std::size_t first = next.fetch_add(block);
        if (first >= samples || failed.load()) {
          return;
        }
        work(first, std::min(samples, first + block));
      }
    } catch (...) {
      failed.store(true);
    }
  };
  const std::size_t blocks = (samples + block - 1) / block;
  const unsigned n = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, blocks)));
  std::vector<std::thread> pool;
  try {
    pool.reserve(n - 1);
    for (unsigned t = 1; t < n; ++t) {
      pool.emplace_back(run);
    }
  } catch (...) {
    // The threads started share the work.
  }
  run();
  for (auto& t : pool) {
    t.join();
  }
  return !failed.load();
}

unsigned thread_count(long requested) {
  if (requested > 0) {
    return static_cast<unsigned>(std::min(requested, 256L));
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : std::min(hardware, 16U);
}

// The lowest bad sample and its first bad position across threads: each
// thread reports the first bad position of each bad sample it scans, and
// the lowest sample wins (positions within a sample are scanned in order).
class bad_entry {
 public:
  void report(std::int64_t sample, std::int64_t position) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sample < sample_) {
      sample_ = sample;
      position_ = position;
    }
  }
  bool any() const { return sample_ != std::numeric_limits<std::int64_t>::max(); }
  std::int64_t sample() const { return sample_; }
  std::int64_t position() const { return position_; }

 private:
  std::mutex mutex_;
  std::int64_t sample_ = std::numeric_limits<std::int64_t>::max();
  std::int64_t position_ = 0;
};

// Samples of a dense table: sample s, entry j at base + s * sample_step +
// j * entry_step (steps in bytes).  Where the entries of a sample lie next
// to each other (a row of a C-ordered table), each sample is read along;
// where the samples do (the columns of one), a block of samples is read
// across, entry by entry, so that each cache line serves every sample of
// the block.
template <class T>
bool fit_dense(const char* base, std::size_t samples, std::size_t entries, npy_intp sample_step,
               npy_intp entry_step, unsigned threads, const table_out& out, bad_entry& bad) {
  const bool along = std::abs(entry_step) <= std::abs(sample_step);
  const std::size_t block = along ? 8 : 64;
  return in_blocks(samples, block, threads, [&](std::size_t first, std::size_t last) {
    std::vector<std::vector<std::uint64_t>> values(last - first);
    std::vector<bool> bad_here(last - first, false);
    const auto at = [&](std::size_t s, std::size_t j) {
      T x;
      std::memcpy(&x, base + static_cast<npy_intp>(s) * sample_step + static_cast<npy_intp>(j) * entry_step,
                  sizeof x);
      return x;
    };
    const auto take = [&](std::size_t s, std::size_t j) {
      std::uint64_t v = 0;
      if (!observation(at(s, j), v)) {
        if (!bad_here[s - first]) {
          bad_here[s - first] = true;
          bad.report(static_cast<std::int64_t>(s), static_cast<std::int64_t>(j));
        }
      } else if (v != 0) {
        values[s - first].push_back(v);
      }
    };
    if (along) {
      for (std::size_t s = first; s < last; ++s) {
        for (std::size_t j = 0; j < entries; ++j) {
          take(s, j);
        }
      }
    } else {
      for (std::size_t j = 0; j < entries; ++j) {
        for (std::size_t s = first; s < last; ++s) {
          take(s, j);
        }
      }
    }
    for (std::size_t s = first; s < last; ++s) {
      const auto& v = values[s - first];
      fit_into(v.data(), v.size(), out, s);
    }
  });
}

// Samples of a compressed table: sample s holds entries start[s] ..
// start[s + 1] - 1, at positions index[] (sorted within a sample).
template <class T>
bool fit_compressed(const std::int64_t* start, const std::int64_t* index, const char* data,
                    std::size_t samples, unsigned threads, const table_out& out, bad_entry& bad) {
  return in_blocks(samples, 16, threads, [&](std::size_t first, std::size_t last) {
    std::vector<std::uint64_t> values;
    for (std::size_t s = first; s < last; ++s) {
      values.clear();
      for (std::int64_t e = start[s]; e < start[s + 1]; ++e) {
        T x;
        std::memcpy(&x, data + static_cast<std::size_t>(e) * sizeof(T), sizeof x);
        std::uint64_t v = 0;
        if (!observation(x, v)) {
          bad.report(static_cast<std::int64_t>(s), index[e]);
          break;
        }
        if (v != 0) {
          values.push_back(v);
        }
      }
      fit_into(values.data(), values.size(), out, s);
    }
  });
}

// Calls f with a value of the C++ type of numpy's dtype code, or returns
// false for a dtype the fit does not read.
template <class F>
bool with_type(int type, F f) {
  switch (type) {
    case NPY_BYTE:
      f(std::int8_t{});
      return true;
    case NPY_UBYTE:
      f(std::uint8_t{});
      return true;
    case NPY_SHORT:
      f(std::int16_t{});
      return true;
    case NPY_USHORT:
      f(std::uint16_t{});
      return true;
    case NPY_INT:
      f(std::int32_t{});
      return true;
    case NPY_UINT:
      f(std::uint32_t{});
      return true;
    case NPY_LONG:
      f(static_cast<long>(0));
      return true;
    case NPY_ULONG:
      f(static_cast<unsigned long>(0));
      return true;
    case NPY_LONGLONG:
      f(static_cast<long long>(0));
      return true;
    case NPY_ULONGLONG:
      f(static_cast<unsigned long long>(0));
      return true;
    case NPY_FLOAT:
      f(0.0F);
      return true;
    case NPY_DOUBLE:
      f(0.0);
      return true;
    default:
      return false;
  }
}

// The output arrays of `samples` entries, in a dict under the fields'
// names, and the table_out pointing into them; nullptr on failure.
PyObject* new_outputs(npy_intp samples, table_out& out) {
  PyObject* d = PyDict_New();
  if (d == nullptr) {
    return nullptr;
  }
  const auto add = [&](const char* name, int type, auto*& pointer) {
    npy_intp dims[1] = {samples};
    PyObject* a = PyArray_ZEROS(1, dims, type, 0);
    if (a == nullptr) {
      return false;
    }
    using pointer_type = std::remove_reference_t<decltype(pointer)>;
    pointer = static_cast<pointer_type>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(a)));
    const int failed = PyDict_SetItemString(d, name, a);
    Py_DECREF(a);
    return failed == 0;
  };
  const bool ok = add("count", NPY_UINT64, out.count) && add("sum_high", NPY_UINT64, out.sum_high) &&
                  add("sum_low", NPY_UINT64, out.sum_low) &&
                  add("log_units_0", NPY_UINT64, out.log_units[0]) &&
                  add("log_units_1", NPY_UINT64, out.log_units[1]) &&
                  add("log_units_2", NPY_UINT64, out.log_units[2]) && add("mean", NPY_DOUBLE, out.mean) &&
                  add("p", NPY_DOUBLE, out.p) && add("one_minus_p", NPY_DOUBLE, out.one_minus_p) &&
                  add("standard_error", NPY_DOUBLE, out.standard_error) &&
                  add("log_likelihood", NPY_DOUBLE, out.log_likelihood) &&
                  add("fisher_alpha", NPY_DOUBLE, out.fisher_alpha) &&
                  add("fisher_alpha_standard_error", NPY_DOUBLE, out.fisher_alpha_standard_error) &&
                  add("chi_square", NPY_DOUBLE, out.chi_square) && add("p_value", NPY_DOUBLE, out.p_value) &&
                  add("degrees_of_freedom", NPY_INT64, out.degrees_of_freedom);
  if (!ok) {
    Py_DECREF(d);
    return nullptr;
  }
  return d;
}

// The results, with the bad entry (sample, position) or None.
PyObject* finish(PyObject* results, const bad_entry& bad) {
  if (bad.any()) {
    return Py_BuildValue("(N(LL))", results, static_cast<long long>(bad.sample()),
                         static_cast<long long>(bad.position()));
  }
  return Py_BuildValue("(NO)", results, Py_None);
}

// fit(type tag, bad) for the entries' dtype, without the GIL; then the
// results, or the error: a dtype the fits do not read (wrong_dtype), or
// too little memory for the threads' work (fit returned false).
template <class Fit>
PyObject* fit_without_the_gil(PyObject* results, int dtype, const char* wrong_dtype, Fit fit) {
  bad_entry bad;
  bool known = false;
  bool enough_memory = true;
  Py_BEGIN_ALLOW_THREADS
  known = with_type(dtype, [&](auto type) { enough_memory = fit(type, bad); });
  Py_END_ALLOW_THREADS
  if (!known) {
    Py_DECREF(results);
    PyErr_SetString(PyExc_TypeError, wrong_dtype);
    return nullptr;
  }
  if (!enough_memory) {
    Py_DECREF(results);
    return PyErr_NoMemory();
  }
  return finish(results, bad);
}

}  // namespace

// _table_fit_dense(table, axis, threads): table a 2-D array of an integer
// dtype, float32 or float64; the samples are its rows for axis 1, its
// columns for axis 0.  Returns (results, bad): results a dict of arrays,
// one entry per sample; bad None or (sample, position) of the first bad
// entry of the lowest sample holding one (the results are then partial).
PyObject* table_fit_dense(PyObject*, PyObject* args) {
  PyArrayObject* table = nullptr;
  int axis = 1;
  long threads = 0;
  if (!PyArg_ParseTuple(args, "O!il", &PyArray_Type, &table, &axis, &threads)) {
    return nullptr;
  }
  if (PyArray_NDIM(table) != 2 || (axis != 0 && axis != 1)) {
    PyErr_SetString(PyExc_ValueError, "a 2-D table and axis 0 or 1");
    return nullptr;
  }
  const int sample_axis = axis == 1 ? 0 : 1;
  const npy_intp samples = PyArray_DIM(table, sample_axis);
  const npy_intp entries = PyArray_DIM(table, 1 - sample_axis);
  const npy_intp sample_step = PyArray_STRIDE(table, sample_axis);
  const npy_intp entry_step = PyArray_STRIDE(table, 1 - sample_axis);
  const auto* base = static_cast<const char*>(PyArray_DATA(table));
  table_out out{};
  PyObject* results = new_outputs(samples, out);
  if (results == nullptr) {
    return nullptr;
  }
  const unsigned n = thread_count(threads);
  return fit_without_the_gil(results, PyArray_TYPE(table), "a table of an integer dtype, float32 or float64",
                             [&](auto type, bad_entry& bad) {
                               return fit_dense<decltype(type)>(base, static_cast<std::size_t>(samples),
                                                                static_cast<std::size_t>(entries),
                                                                sample_step, entry_step, n, out, bad);
                             });
}

// _table_fit_sparse(start, index, data, threads): a compressed table (CSR
// for rows as samples, CSC for columns) in canonical form: start int64 of
// samples + 1 entries, index int64 and data (an integer dtype, float32 or
// float64) of start[-1] entries, all C-contiguous.  Returns as
// _table_fit_dense does, a bad position being the entry's index.
PyObject* table_fit_sparse(PyObject*, PyObject* args) {
  PyArrayObject* start = nullptr;
  PyArrayObject* index = nullptr;
  PyArrayObject* data = nullptr;
  long threads = 0;
  if (!PyArg_ParseTuple(args, "O!O!O!l", &PyArray_Type, &start, &PyArray_Type, &index, &PyArray_Type, &data,
                        &threads)) {
    return nullptr;
  }
  const auto contiguous = [](PyArrayObject* a) { return PyArray_NDIM(a) == 1 && PyArray_IS_C_CONTIGUOUS(a); };
  if (!contiguous(start) || !contiguous(index) || !contiguous(data) || PyArray_TYPE(start) != NPY_INT64 ||
      PyArray_TYPE(index) != NPY_INT64 || PyArray_SIZE(start) < 1) {
    PyErr_SetString(PyExc_TypeError, "start and index must be contiguous int64 arrays, data contiguous");
    return nullptr;
  }
  const npy_intp samples = PyArray_SIZE(start) - 1;
  const auto* s = static_cast<const std::int64_t*>(PyArray_DATA(start));
  for (npy_intp i = 0; i < samples; ++i) {
    if (s[i] < 0 || s[i] > s[i + 1]) {
      PyErr_SetString(PyExc_ValueError, "the sample starts must rise from 0");
      return nullptr;
    }
  }
  if (s[0] != 0 || s[samples] != PyArray_SIZE(index) || s[samples] != PyArray_SIZE(data)) {
    PyErr_SetString(PyExc_ValueError, "the sample starts must run from 0 to the number of entries");
    return nullptr;
  }
  table_out out{};
  PyObject* results = new_outputs(samples, out);
  if (results == nullptr) {
    return nullptr;
  }
  const auto* ix = static_cast<const std::int64_t*>(PyArray_DATA(index));
  const auto* values = static_cast<const char*>(PyArray_DATA(data));
  const unsigned n = thread_count(threads);
  return fit_without_the_gil(
      results, PyArray_TYPE(data), "table entries of an integer dtype, float32 or float64",
      [&](auto type, bad_entry& bad) {
        return fit_compressed<decltype(type)>(s, ix, values, static_cast<std::size_t>(samples), n, out, bad);
      });
}

// _table_interval(count, sum_high, sum_low, level, threads): for each
// sample of the exact n and S (uint64 arrays), the likelihood-ratio
// interval of _fit at `level`: a dict of arrays low, high, one_minus_low,
// one_minus_high, alpha_low, alpha_high (NaN for a sample of none).
PyObject* table_interval(PyObject*, PyObject* args) {
  PyArrayObject* count = nullptr;
  PyArrayObject* sum_high = nullptr;
  PyArrayObject* sum_low = nullptr;
  double level = 0.0;
  long threads = 0;
  if (!PyArg_ParseTuple(args, "O!O!O!dl", &PyArray_Type, &count, &PyArray_Type, &sum_high, &PyArray_Type,
                        &sum_low, &level, &threads)) {
    return nullptr;
  }
  const auto fits = [&](PyArrayObject* a) {
    return PyArray_NDIM(a) == 1 && PyArray_IS_C_CONTIGUOUS(a) && PyArray_TYPE(a) == NPY_UINT64 &&
           PyArray_SIZE(a) == PyArray_SIZE(count);
  };
  if (!fits(count) || !fits(sum_high) || !fits(sum_low)) {
    PyErr_SetString(PyExc_TypeError, "count and sums must be contiguous uint64 arrays of one size");
    return nullptr;
  }
  const npy_intp samples = PyArray_SIZE(count);
  PyObject* d = PyDict_New();
  if (d == nullptr) {
    return nullptr;
  }
  double* columns[6] = {};
  const char* names[6] = {"low", "high", "one_minus_low", "one_minus_high", "alpha_low", "alpha_high"};
  for (int c = 0; c < 6; ++c) {
    npy_intp dims[1] = {samples};
    PyObject* a = PyArray_ZEROS(1, dims, NPY_DOUBLE, 0);
    if (a == nullptr || PyDict_SetItemString(d, names[c], a) != 0) {
      Py_XDECREF(a);
      Py_DECREF(d);
      return nullptr;
    }
    columns[c] = static_cast<double*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(a)));
    Py_DECREF(a);
  }
  const auto* n = static_cast<const std::uint64_t*>(PyArray_DATA(count));
  const auto* high = static_cast<const std::uint64_t*>(PyArray_DATA(sum_high));
  const auto* low = static_cast<const std::uint64_t*>(PyArray_DATA(sum_low));
  const unsigned t = thread_count(threads);
  bool enough_memory = true;
  Py_BEGIN_ALLOW_THREADS
  enough_memory =
      in_blocks(static_cast<std::size_t>(samples), 16, t, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
          qor::logarithmic_sums s;
          s.count = n[i];
          s.sum.high = high[i];
          s.sum.low = low[i];
          const auto f = s.fit();
          if (!f) {
            for (auto* c : columns) {
              c[i] = nan;
            }
            continue;
          }
          const auto ci = f->interval(level);
          columns[0][i] = ci.p_lower;
          columns[1][i] = ci.p_upper;
          columns[2][i] = ci.one_minus_p_lower;
          columns[3][i] = ci.one_minus_p_upper;
          columns[4][i] = ci.alpha_lower;
          columns[5][i] = ci.alpha_upper;
        }
      });
  Py_END_ALLOW_THREADS
  if (!enough_memory) {
    Py_DECREF(d);
    return PyErr_NoMemory();
  }
  return d;
}

}  // namespace qor_python
