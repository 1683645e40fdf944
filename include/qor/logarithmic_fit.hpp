// qor::fit_logarithmic: the maximum-likelihood fit of the logarithmic
// distribution to a sample.
//
//   std::vector<unsigned> sample = ...;                 // values 1, 2, 3, ...
//   if (auto fit = qor::fit_logarithmic(sample.begin(), sample.end())) {
//     fit->p;  fit->standard_error;  fit->fisher_alpha;
//   }
//
// The likelihood depends on the sample through its mean alone: the estimate
// p is the root of mean(p) = sample mean (qor_ran_logarithmic_fit).  Its
// standard error comes from the Fisher information n Var(X) / p^2.  Fisher's
// alpha, the diversity index of his log-series model of species abundance,
// is S (1 - p) / p for a sample total S (the number of individuals, when each
// value counts the individuals of one species), with the standard error
// S / p^2 times that of p.
//
// A second form reads (value, count) pairs, the shape of abundance tables.
// An empty sample, a value below 1 or a negative count gives an empty
// optional.  Nothing allocates or throws; one pass over the range.
#ifndef QOR_LOGARITHMIC_FIT_HPP
#define QOR_LOGARITHMIC_FIT_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <type_traits>

#include "qor/detail/logarithmic_functions.hpp"

namespace qor {

struct logarithmic_fit {
  std::uint64_t count = 0;  // observations
  double mean = 0.0;
  double p = 0.0;
  double standard_error = 0.0;  // of p; 0 at p = 0
  double log_likelihood = 0.0;  // at p
  double fisher_alpha = 0.0;    // +infinity at p = 0 (every value is 1)
  double fisher_alpha_standard_error = 0.0;
};

namespace detail {

// Count, sum and sum of logs of a sample, in long double: sums of integers
// stay exact to 2^64.
struct logarithmic_sample_sums {
  logarithmic::real count = 0.0L;
  logarithmic::real sum = 0.0L;
  logarithmic::real sum_log = 0.0L;
  bool valid = true;

  template <class V, class C>
  void add(V value, C times) {
    bool negative_count = false;
    if constexpr (std::is_signed<C>::value) {
      negative_count = times < 0;
    }
    if (!(value >= 1) || negative_count) {
      valid = false;
      return;
    }
    const auto n = static_cast<logarithmic::real>(times);
    const auto v = static_cast<logarithmic::real>(value);
    count += n;
    sum += n * v;
    sum_log += n * std::log(v);
  }
};

inline std::optional<logarithmic_fit> fit_from_sums(const logarithmic_sample_sums& s) {
  if (!s.valid || !(s.count > 0.0L)) {
    return std::nullopt;
  }
  using logarithmic::real;
  logarithmic_fit f;
  f.count = s.count >= 0x1p64L ? UINT64_MAX : static_cast<std::uint64_t>(s.count);
  const real mean = s.sum / s.count;
  f.mean = static_cast<double>(mean);
  const real p = logarithmic::fit(f.mean);
  f.p = static_cast<double>(p);
  constexpr double inf = std::numeric_limits<double>::infinity();
  if (!(p > 0.0L)) {  // every value 1: the likelihood p / L tends to 1 as p -> 0
    f.standard_error = 0.0;
    f.log_likelihood = static_cast<double>(-s.sum_log);
    f.fisher_alpha = inf;
    f.fisher_alpha_standard_error = inf;
    return f;
  }
  if (!logarithmic::valid_p(f.p)) {  // p rounds to 1: the information is unbounded
    f.standard_error = std::numeric_limits<double>::quiet_NaN();
    f.log_likelihood = std::numeric_limits<double>::quiet_NaN();
    f.fisher_alpha = static_cast<double>(s.sum * (1.0L - p) / p);
    f.fisher_alpha_standard_error = std::numeric_limits<double>::quiet_NaN();
    return f;
  }
  const real variance = logarithmic::variance(f.p);
  const real se = p / std::sqrt(s.count * variance);
  f.standard_error = static_cast<double>(se);
  // S log p - n log L - sum log x = -n (log(L / p) + (mean - 1) eps) - sum log x,
  // in terms that keep their precision at small p.
  const real eps = logarithmic::minus_log(p);
  const real log_L_over_p = std::log1p(logarithmic::log_reciprocal_complement_minus_p(p) / p);
  f.log_likelihood = static_cast<double>(-s.count * (log_L_over_p + (mean - 1.0L) * eps) - s.sum_log);
  f.fisher_alpha = static_cast<double>(s.sum * (1.0L - p) / p);
  f.fisher_alpha_standard_error = static_cast<double>(s.sum / (p * p) * se);
  return f;
}

template <class T, class = void>
struct is_value_count_pair : std::false_type {};
template <class T>
struct is_value_count_pair<T,
                           std::void_t<decltype(std::declval<T>().first), decltype(std::declval<T>().second)>>
    : std::true_type {};

}  // namespace detail

// Fits a range of observations (positive integers), or of (value, count)
// pairs such as std::pair or the entries of a std::map<value, count>.
template <class InputIt>
std::optional<logarithmic_fit> fit_logarithmic(InputIt first, InputIt last) {
  using value_type = typename std::iterator_traits<InputIt>::value_type;
  detail::logarithmic_sample_sums sums;
  for (; first != last && sums.valid; ++first) {
    if constexpr (detail::is_value_count_pair<value_type>::value) {
      const auto& entry = *first;
      sums.add(entry.first, entry.second);
    } else {
      static_assert(std::is_integral<value_type>::value,
                    "fit_logarithmic reads integers or (value, count) pairs");
      sums.add(*first, 1);
    }
  }
  return detail::fit_from_sums(sums);
}

}  // namespace qor

#endif  // QOR_LOGARITHMIC_FIT_HPP
