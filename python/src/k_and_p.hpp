// The loops of the functions of k and p: numpy's k of every integer dtype
// and float64 onto the library's 64-bit k, with scipy's conventions below
// the support, between integers and beyond 2^64 - 1.  Each function's loops
// are compiled in a file of their own (k_and_p_pmf.cpp, ...), and those of
// logcdf and logsf in two: flattened, the eighteen loops of one function
// (nine dtypes, a scalar p and an array of p) take up to half a minute to
// compile.
#ifndef QOR_PYTHON_K_AND_P_HPP
#define QOR_PYTHON_K_AND_P_HPP

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "loops.hpp"

namespace qor_python {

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

template <class Op, class K>
QOR_FLATTEN void k_and_p_loop(char** args, const npy_intp* dimensions, const npy_intp* steps, void* data) {
  x_and_p_loop<K, &at_k<Op, evaluator, K>, &at_k<Op, distribution, K>>(args, dimensions, steps, data);
}

// A loop's signature, for the explicit instantiations by which the slowest
// functions (logcdf, logsf) compile their loops of 8- to 32-bit k in a file
// of their own (k_and_p_logsf_narrow.cpp, ...), the others in the
// function's file.
using loop_signature = void(char**, const npy_intp*, const npy_intp*, void*);

// Those loops of Op for k of 8 to 32 bits: instantiated where `prefix` is
// empty, declared instantiated elsewhere where it is `extern`.
#define QOR_PYTHON_NARROW_K_LOOPS(prefix, Op)                  \
  prefix template loop_signature k_and_p_loop<Op, npy_byte>;   \
  prefix template loop_signature k_and_p_loop<Op, npy_ubyte>;  \
  prefix template loop_signature k_and_p_loop<Op, npy_short>;  \
  prefix template loop_signature k_and_p_loop<Op, npy_ushort>; \
  prefix template loop_signature k_and_p_loop<Op, npy_int>;    \
  prefix template loop_signature k_and_p_loop<Op, npy_uint>

// The loops of Op in the order of the k dtypes (module.hpp).
template <class Op>
struct k_and_p_loops {
  static inline PyUFuncGenericFunction functions[k_types] = {
      &k_and_p_loop<Op, npy_byte>,   &k_and_p_loop<Op, npy_ubyte>,  &k_and_p_loop<Op, npy_short>,
      &k_and_p_loop<Op, npy_ushort>, &k_and_p_loop<Op, npy_int>,    &k_and_p_loop<Op, npy_uint>,
      &k_and_p_loop<Op, npy_int64>,  &k_and_p_loop<Op, npy_uint64>, &k_and_p_loop<Op, npy_double>};
};

}  // namespace qor_python

#endif  // QOR_PYTHON_K_AND_P_HPP
