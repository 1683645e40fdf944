// What the functions of k (or of a level) and prob share (density.cpp,
// tails.cpp, quantiles.cpp): where a real k falls against 64-bit k, the
// values beyond it, the memo of small k for one prob, and the tail that
// lower.tail and log.p name.
#ifndef QOR_R_K_AND_PROB_H
#define QOR_R_K_AND_PROB_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "qor/logarithmic_distribution.hpp"

#include "conventions.h"
#include "logarithmic.h"

namespace qor_r {

// Where a real k falls: below 1, a whole k of 64 bits, or beyond 2^64 - 1.
enum class k_place { below, whole, beyond };

inline k_place place(double k, std::uint64_t& whole) {
  if (std::isless(k, 1.0)) {
    return k_place::below;
  }
  if (!std::isless(k, two_to_64)) {
    return k_place::beyond;
  }
  whole = static_cast<std::uint64_t>(k);
  return k_place::whole;
}

// The values of one function of k at one prob for k below 1024, each
// computed once a call: the library's own bits, kept, since tables of
// abundances and samples repeat small k.  Off for short vectors, where
// keeping them costs more than it saves.  Its memory is R_alloc's.
class small_k_memo {
 public:
  static constexpr std::uint64_t size = 1024;

  explicit small_k_memo(R_xlen_t n) {
    if (n >= 256) {
      value_ = reinterpret_cast<double*>(R_alloc(size, sizeof(double)));
      known_ = reinterpret_cast<unsigned char*>(R_alloc(size, 1));
      std::memset(known_, 0, size);
    }
  }

  template <class F>
  double operator()(std::uint64_t k, F f) {
    if (known_ == nullptr || k >= size) {
      return f(k);
    }
    if (known_[k] == 0) {
      value_[k] = f(k);
      known_[k] = 1;
    }
    return value_[k];
  }

 private:
  double* value_ = nullptr;
  unsigned char* known_ = nullptr;
};
static_assert(std::is_trivially_destructible<small_k_memo>::value, "alive across R's longjmp");

// Beyond 2^64 - 1 every double p < 1 has eps (k + 1) > 2^64 2^-53 = 2048:
// P(k) and P(X > k) round to 0 and P(X <= k) to 1.  Their logarithms are
// finite there, from the library's long double forms, which take any real k
// (-infinity only at k = infinity).
using real = long double;
inline double far_logpdf(double k, double p) {
  return static_cast<double>(qor::detail::logarithmic::logpdf(static_cast<real>(k), p));
}
inline double far_logsf(double k, double p) {
  return static_cast<double>(qor::detail::logarithmic::logsf(static_cast<real>(k), p));
}

// The tail that lower.tail and log.p name: P(X <= k), P(X > k) or the
// logarithm of either, of an evaluator or of a distribution, and the
// quantile that inverts it, with the flags as types so that each of the
// four loops over a vector calls its own function directly.
template <bool Lower, bool Log>
struct tail_of_flags {
  static double at(const evaluator& e, std::uint64_t k) {
    if constexpr (Lower) {
      return Log ? e.logcdf(k) : e.cdf(k);
    }
    return Log ? e.logsf(k) : e.sf(k);
  }
  static double at(const distribution& d, std::uint64_t k) {
    if constexpr (Lower) {
      return Log ? logcdf(d, k) : cdf(d, k);
    }
    return Log ? logsf(d, k) : sf(d, k);
  }
  static std::uint64_t quantile_of(const evaluator& e, double level) {
    if constexpr (Lower) {
      return Log ? e.quantile_logcdf(level) : e.quantile(level);
    }
    return Log ? e.quantile_logsf(level) : e.quantile_sf(level);
  }
  static std::uint64_t quantile_of(const distribution& d, double level) {
    if constexpr (Lower) {
      return Log ? quantile_logcdf(d, level) : quantile(d, level);
    }
    return Log ? quantile_logsf(d, level) : quantile_sf(d, level);
  }
};

// body(tail_of_flags<lower, give_log>{}).
template <class Body>
void with_tail(bool lower, bool give_log, Body&& body) {
  if (lower) {
    if (give_log) {
      body(tail_of_flags<true, true>{});
    } else {
      body(tail_of_flags<true, false>{});
    }
  } else if (give_log) {
    body(tail_of_flags<false, true>{});
  } else {
    body(tail_of_flags<false, false>{});
  }
}

}  // namespace qor_r

#endif  // QOR_R_K_AND_PROB_H
