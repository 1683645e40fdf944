// qor::logarithmic_distribution: the logarithmic series distribution as a
// C++ random number distribution.
//
//                  p^k
//   P(k) = ------------------- ,   k = 1, 2, 3, ...,   0 < p < 1.
//          k * log(1 / (1 - p))
//
//   std::mt19937_64 engine(42);
//   qor::logarithmic_distribution<> d(0.9);
//   unsigned k = d(engine);
//
// Variates are drawn with Kemp's accelerated generator (A. W. Kemp,
// "Efficient generation of logarithmically distributed pseudo-random
// variables", Applied Statistics 30 (1981) 249-253, algorithm LK), the same
// code as qor_ran_logarithmic runs: for unsigned int and any engine that
// qor::rng_view accepts, d(g) returns what
// qor_ran_logarithmic(qor::rng_view(g).handle(), p) returns from the same
// engine state, and consumes the same outputs.  The difference is that
// param_type computes c = log(1 - p) once, where the C function computes it
// on every call; it is the same double, one logarithm fewer per draw.
//
// IntType is any unsigned integer type.  Variates beyond max() saturate to
// max(), as the C function saturates at the largest unsigned int.  p is not
// validated: outside 0 < p < 1 the results are those of the C function.
//
// The distribution's functions are free functions, found by argument-
// dependent lookup: pdf(d, k), logpdf, cdf, sf, logsf, logcdf, quantile(d, u),
// quantile_sf(d, s), quantile_logcdf(d, log_u), quantile_logsf(d, log_s),
// mean(d), variance, skewness, kurtosis_excess, entropy, mode and median.
// k has the type result_type; they return what the C functions of
// qor_randist.h return wherever both apply (one implementation), and
// quantiles saturate to max().
#ifndef QOR_LOGARITHMIC_DISTRIBUTION_HPP
#define QOR_LOGARITHMIC_DISTRIBUTION_HPP

#include "qor/detail/requirements.hpp"

#include <cmath>
#include <istream>
#include <limits>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>

#include "qor/detail/logarithmic_functions.hpp"
#include "qor/detail/logarithmic_kemp.hpp"
#include "qor/detail/logarithmic_logcdf.hpp"
#include "qor/detail/logarithmic_pdf.hpp"
#include "qor/detail/logarithmic_pdf_accurate.hpp"
#include "qor/detail/uniform_double.hpp"

namespace qor {

namespace detail {

// log(x) evaluated at run time.  A compiler folds the logarithm of a
// constant with a correctly rounded library of its own, which differs from
// the C library's log in the last bit for about one argument in a thousand;
// the C function never sees a constant, so neither must the cached value.
inline double runtime_log(double x) {
  const volatile double hidden = x;
  return std::log(hidden);
}

// p as text that reads back to the same double: 17 significant digits in
// the classic locale; NaN and infinities by name, with their sign.
inline std::string exact_text(double x) {
  if (std::isnan(x)) {
    return std::signbit(x) ? "-nan" : "nan";
  }
  if (std::isinf(x)) {
    return x < 0 ? "-inf" : "inf";
  }
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(std::numeric_limits<double>::max_digits10);
  out << x;
  return out.str();
}

inline bool parse_exact_text(const std::string& text, double& x) {
  if (text == "nan" || text == "-nan") {
    x = std::copysign(std::numeric_limits<double>::quiet_NaN(), text[0] == '-' ? -1.0 : 1.0);
    return true;
  }
  if (text == "inf" || text == "-inf") {
    x = text[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double value = 0.0;
  if (!(in >> value) || in.peek() != std::istringstream::traits_type::eof()) {
    return false;
  }
  x = value;
  return true;
}

}  // namespace detail

template <class IntType = unsigned int>
class logarithmic_distribution {
  static_assert(std::is_integral<IntType>::value && std::is_unsigned<IntType>::value &&
                    !std::is_same<IntType, bool>::value,
                "qor::logarithmic_distribution needs an unsigned integer type");

 public:
  using result_type = IntType;

  class param_type {
   public:
    using distribution_type = logarithmic_distribution;

    explicit param_type(double p = 0.5) : p_(p), log_1mp_(detail::runtime_log(1.0 - p)) {}

    double p() const noexcept { return p_; }

    // Parameters that draw alike compare equal, a NaN p included.
    friend bool operator==(const param_type& a, const param_type& b) noexcept {
      // Equal values, or both NaN; quiet comparisons, which raise nothing.
      return std::isunordered(a.p_, b.p_) ? std::isnan(a.p_) && std::isnan(b.p_)
                                          : !std::islessgreater(a.p_, b.p_);
    }
    friend bool operator!=(const param_type& a, const param_type& b) noexcept { return !(a == b); }

   private:
    friend class logarithmic_distribution;

    double p_;
    double log_1mp_;  // log(1.0 - p), the sampler's c
  };

  logarithmic_distribution() = default;  // p = 0.5, the param_type default
  explicit logarithmic_distribution(double p) : param_(p) {}
  explicit logarithmic_distribution(const param_type& param) : param_(param) {}

  void reset() noexcept {}

  template <class URBG>
  result_type operator()(URBG& g) {
    return (*this)(g, param_);
  }

  template <class URBG>
  result_type operator()(URBG& g, const param_type& param) {
    return detail::logarithmic_kemp<IntType>(param.p_, param.log_1mp_,
                                             [&g] { return detail::nonzero_uniform_double(g); });
  }

  double p() const noexcept { return param_.p(); }
  param_type param() const noexcept { return param_; }
  void param(const param_type& param) noexcept { param_ = param; }

  static constexpr result_type min() noexcept { return 1; }
  static constexpr result_type max() noexcept { return std::numeric_limits<result_type>::max(); }

  friend bool operator==(const logarithmic_distribution& a, const logarithmic_distribution& b) noexcept {
    return a.param_ == b.param_;
  }
  friend bool operator!=(const logarithmic_distribution& a, const logarithmic_distribution& b) noexcept {
    return !(a == b);
  }

  template <class CharT, class Traits>
  friend std::basic_ostream<CharT, Traits>& operator<<(std::basic_ostream<CharT, Traits>& os,
                                                       const logarithmic_distribution& d) {
    return os << detail::exact_text(d.p()).c_str();
  }

  // Reads p as written by <<; on bad input sets failbit and leaves d as it was.
  template <class CharT, class Traits>
  friend std::basic_istream<CharT, Traits>& operator>>(std::basic_istream<CharT, Traits>& is,
                                                       logarithmic_distribution& d) {
    std::basic_string<CharT, Traits> token;
    if (!(is >> token)) {
      return is;
    }
    const auto& ctype = std::use_facet<std::ctype<CharT>>(is.getloc());
    std::string narrow(token.size(), '\0');
    for (std::size_t i = 0; i < token.size(); ++i) {
      narrow[i] = ctype.narrow(token[i], '?');
    }
    double p = 0.0;
    if (detail::parse_exact_text(narrow, p)) {
      d.param(param_type(p));
    } else {
      is.setstate(std::ios_base::failbit);
    }
    return is;
  }

 private:
  param_type param_;
};

namespace detail {
template <class IntType>
using logarithmic_value = typename logarithmic_distribution<IntType>::result_type;

}  // namespace detail

// P(k) within 2 ulps for every k, as qor_ran_logarithmic_pdf_accurate;
// 0 at k = 0, NaN for p NaN or outside 0 < p < 1.
template <class IntType>
double pdf(const logarithmic_distribution<IntType>& d, detail::logarithmic_value<IntType> k) {
  return detail::logarithmic::of_valid_p_and_k(d.p(), k, 0.0, detail::logarithmic::pdf);
}

// log P(k) to within an ulp and a half; -infinity at k = 0.
template <class IntType>
double logpdf(const logarithmic_distribution<IntType>& d, detail::logarithmic_value<IntType> k) {
  return detail::logarithmic::of_valid_p_and_k(d.p(), k, -std::numeric_limits<double>::infinity(),
                                               detail::logarithmic::logpdf);
}

// P(X <= k), to full relative precision.
template <class IntType>
double cdf(const logarithmic_distribution<IntType>& d, detail::logarithmic_value<IntType> k) {
  return detail::logarithmic::of_valid_p_and_k(d.p(), k, 0.0, detail::logarithmic::cdf);
}

// P(X > k), to full relative precision in the far tail.
template <class IntType>
double sf(const logarithmic_distribution<IntType>& d, detail::logarithmic_value<IntType> k) {
  return detail::logarithmic::of_valid_p_and_k(d.p(), k, 1.0, detail::logarithmic::sf);
}

// log P(X > k), finite where P(X > k) underflows.
template <class IntType>
double logsf(const logarithmic_distribution<IntType>& d, detail::logarithmic_value<IntType> k) {
  return detail::logarithmic::of_valid_p_and_k(d.p(), k, 0.0, detail::logarithmic::logsf);
}

// log P(X <= k), to full relative precision where P(X <= k) is near 1;
// -infinity at k = 0.
template <class IntType>
double logcdf(const logarithmic_distribution<IntType>& d, detail::logarithmic_value<IntType> k) {
  return detail::logarithmic::of_valid_p_and_k(d.p(), k, -std::numeric_limits<double>::infinity(),
                                               detail::logarithmic::logcdf);
}

// The smallest k with P(X <= k) >= u; 0 for a NaN p or u outside [0, 1],
// max() for u = 1 and for answers beyond max().
template <class IntType>
IntType quantile(const logarithmic_distribution<IntType>& d, double u) {
  return detail::logarithmic::integer_of<IntType>(detail::logarithmic::quantile(
      u, d.p(), static_cast<detail::logarithmic::real>(logarithmic_distribution<IntType>::max())));
}

// The smallest k >= 1 with P(X > k) <= s, exact for tiny s.
template <class IntType>
IntType quantile_sf(const logarithmic_distribution<IntType>& d, double s) {
  return detail::logarithmic::integer_of<IntType>(detail::logarithmic::quantile_sf(
      s, d.p(), static_cast<detail::logarithmic::real>(logarithmic_distribution<IntType>::max())));
}

// The smallest k with log P(X <= k) >= log_u, logcdf(d, k) as it rounds:
// 1 for log_u = -infinity, max() for log_u = 0 and for answers beyond
// max(), 0 for a NaN p or a log_u NaN or above 0.
template <class IntType>
IntType quantile_logcdf(const logarithmic_distribution<IntType>& d, double log_u) {
  return detail::logarithmic::integer_of<IntType>(detail::logarithmic::quantile_logcdf(
      log_u, d.p(), static_cast<detail::logarithmic::real>(logarithmic_distribution<IntType>::max())));
}

// The smallest k >= 1 with log P(X > k) <= log_s, logsf(d, k) as it rounds,
// for levels far below the doubles too (log_s = -2000 at p = 1/2 gives
// 2875): 1 for log_s = 0, max() for log_s = -infinity and for answers
// beyond max(), 0 for a NaN p or a log_s NaN or above 0.
template <class IntType>
IntType quantile_logsf(const logarithmic_distribution<IntType>& d, double log_s) {
  return detail::logarithmic::integer_of<IntType>(detail::logarithmic::quantile_logsf(
      log_s, d.p(), static_cast<detail::logarithmic::real>(logarithmic_distribution<IntType>::max())));
}

template <class IntType>
double mean(const logarithmic_distribution<IntType>& d) {
  return detail::logarithmic::of_valid_p(d.p(), detail::logarithmic::mean);
}

template <class IntType>
double variance(const logarithmic_distribution<IntType>& d) {
  return detail::logarithmic::of_valid_p(d.p(), detail::logarithmic::variance);
}

template <class IntType>
double skewness(const logarithmic_distribution<IntType>& d) {
  return detail::logarithmic::of_valid_p(d.p(), detail::logarithmic::skewness);
}

template <class IntType>
double kurtosis_excess(const logarithmic_distribution<IntType>& d) {
  return detail::logarithmic::of_valid_p(d.p(), detail::logarithmic::kurtosis_excess);
}

// Entropy in nats.
template <class IntType>
double entropy(const logarithmic_distribution<IntType>& d) {
  return detail::logarithmic::of_valid_p(d.p(), detail::logarithmic::entropy);
}

// P(k) falls with k for every p, so the mode is 1; 0 for p outside (0, 1).
template <class IntType>
IntType mode(const logarithmic_distribution<IntType>& d) {
  return detail::logarithmic::valid_p(d.p()) ? 1 : 0;
}

template <class IntType>
IntType median(const logarithmic_distribution<IntType>& d) {
  return quantile(d, 0.5);
}

// The functions of k of one p, with what they share computed once: for many
// k of one p, at a fraction of the free functions' cost.  The same values,
// to the bit, as the free functions and the C functions, from the same code.
//
//   const qor::logarithmic_evaluator<> at(0.9);
//   for (unsigned k = 1; k <= 100; ++k) use(at.cdf(k), at.sf(k));
//
// Building one costs about as much as a few calls of sf; a distribution
// object, which draws, computes none of it.  Holds no reference, is
// copyable, and may be shared by threads.
template <class IntType = unsigned int>
class logarithmic_evaluator {
 public:
  using result_type = typename logarithmic_distribution<IntType>::result_type;

  explicit logarithmic_evaluator(double p) noexcept
      : valid_(detail::logarithmic::valid_p(p)),
        p_(p),
        at_(valid_ ? detail::logarithmic::constants(p) : detail::logarithmic::constants()),
        logpdf_(valid_ ? detail::logarithmic::logpdf_terms(p) : detail::logarithmic::logpdf_terms()) {}
  explicit logarithmic_evaluator(const logarithmic_distribution<IntType>& d) noexcept
      : logarithmic_evaluator(d.p()) {}

  double p() const noexcept { return p_; }

  // As pdf(d, k), logpdf(d, k), logcdf(d, k) and so on, of
  // logarithmic_distribution<IntType>(p).
  double pdf(result_type k) const noexcept {
    return of_k(k, 0.0, [](real kk, const constants& c) {
      return detail::logarithmic::pdf_at(kk, c.p, [&c] { return c.L_accurate(); });
    });
  }
  // log P(k) with its terms of p (-log p, log L or log(L / p)) looked up:
  // one logarithm a k where the free function takes three.
  double logpdf(result_type k) const noexcept {
    return of_k(k, -std::numeric_limits<double>::infinity(), [this](real kk, const constants& /*unused*/) {
      return detail::logarithmic::logpdf_with(kk, logpdf_);
    });
  }
  double cdf(result_type k) const noexcept {
    return of_k(k, 0.0, [](real kk, const constants& c) { return detail::logarithmic::cdf_at(kk, c); });
  }
  double sf(result_type k) const noexcept {
    return of_k(k, 1.0, [](real kk, const constants& c) { return detail::logarithmic::sf_at(kk, c); });
  }
  double logsf(result_type k) const noexcept {
    return of_k(k, 0.0, [](real kk, const constants& c) { return detail::logarithmic::logsf_at(kk, c); });
  }
  double logcdf(result_type k) const noexcept {
    return of_k(k, -std::numeric_limits<double>::infinity(),
                [](real kk, const constants& c) { return detail::logarithmic::logcdf_at(kk, c); });
  }
  IntType quantile(double u) const noexcept {
    return valid_
               ? detail::logarithmic::integer_of<IntType>(detail::logarithmic::quantile_at(u, at_, largest()))
               : IntType{0};
  }
  IntType quantile_sf(double s) const noexcept {
    return valid_ ? detail::logarithmic::integer_of<IntType>(
                        detail::logarithmic::quantile_sf_at(s, at_, largest()))
                  : IntType{0};
  }
  IntType quantile_logcdf(double log_u) const noexcept {
    return valid_ ? detail::logarithmic::integer_of<IntType>(
                        detail::logarithmic::quantile_logcdf_at(log_u, at_, largest()))
                  : IntType{0};
  }
  IntType quantile_logsf(double log_s) const noexcept {
    return valid_ ? detail::logarithmic::integer_of<IntType>(
                        detail::logarithmic::quantile_logsf_at(log_s, at_, largest()))
                  : IntType{0};
  }

 private:
  using real = detail::logarithmic::real;
  using constants = detail::logarithmic::constants;

  static real largest() noexcept { return static_cast<real>(logarithmic_distribution<IntType>::max()); }

  // f(k, constants) rounded once, its value at k = 0, NaN for an invalid p:
  // as of_valid_p_and_k does on each call.
  template <class F>
  double of_k(result_type k, double at_zero, F f) const noexcept {
    if (!valid_) {
      return std::numeric_limits<double>::quiet_NaN();
    }
    return static_cast<double>(k == 0 ? static_cast<real>(at_zero) : f(static_cast<real>(k), at_));
  }

  bool valid_;
  double p_;
  constants at_;
  detail::logarithmic::logpdf_terms logpdf_;
};

}  // namespace qor

#endif  // QOR_LOGARITHMIC_DISTRIBUTION_HPP
