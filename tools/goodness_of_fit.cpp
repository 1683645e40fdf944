#include "goodness_of_fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qor_randist.h"

namespace qor::tools {

namespace {

// Regularized lower incomplete gamma P(a, x) by its power series,
// e^-x x^a / Gamma(a + 1) * sum x^n / ((a + 1) ... (a + n)); converges fast
// for x < a + 1.
double lower_gamma_series(double a, double x) {
  double term = 1.0 / a;
  double sum = term;
  for (int n = 1; n < 100000; ++n) {
    term *= x / (a + n);
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * 1e-16) {
      break;
    }
  }
  return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// Regularized upper incomplete gamma Q(a, x) by its continued fraction
// e^-x x^a / Gamma(a) * 1 / (x + 1 - a - 1 (1 - a) / (x + 3 - a - ...)),
// evaluated with the modified Lentz method; converges fast for x >= a + 1.
double upper_gamma_fraction(double a, double x) {
  constexpr double tiny = 1e-300;
  double b = x + 1.0 - a;
  double c = 1.0 / tiny;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i < 100000; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < tiny) {
      d = tiny;
    }
    c = b + an / c;
    if (std::fabs(c) < tiny) {
      c = tiny;
    }
    d = 1.0 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1.0) < 1e-16) {
      break;
    }
  }
  return h * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

}  // namespace

double chi_square_survival(double x, unsigned dof) {
  if (dof == 0 || std::isnan(x)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (x <= 0.0) {
    return 1.0;
  }
  const double a = 0.5 * dof;
  const double half_x = 0.5 * x;
  if (half_x < a + 1.0) {
    return 1.0 - lower_gamma_series(a, half_x);
  }
  return upper_gamma_fraction(a, half_x);
}

logarithmic_fit::logarithmic_fit(double p, std::uint64_t draws, double min_expected, std::size_t max_bins) {
  const double n = static_cast<double>(draws);
  // The tail is the last bin.
  const std::size_t open_bins = std::max<std::size_t>(max_bins, 2) - 1;
  // Probability of the closed bins, and of the bin being filled.
  double covered = 0.0;
  double pending = 0.0;
  std::uint64_t first = 1;
  for (std::uint64_t k = 1; bins_.size() < open_bins; ++k) {
    const double pk = qor_ran_logarithmic_pdf(static_cast<unsigned>(k), p);
    if (!(pk > 0.0) || k == UINT32_MAX) {
      break;
    }
    pending += pk;
    if (n * pending >= min_expected) {
      // Close the bin only if what is left can still fill the tail.
      if (n * (1.0 - covered - pending) < min_expected) {
        break;
      }
      bins_.push_back({first, k, pending, 0});
      covered += pending;
      pending = 0.0;
      first = k + 1;
    }
  }
  bins_.push_back({first, tail_end, std::max(0.0, 1.0 - covered), 0});
  for (std::size_t i = 0; i < bins_.size() && bins_[i].first_k == bins_[i].last_k; ++i) {
    bin_of_k_.push_back(i);  // bin_of_k_[k - 1] for the single-valued bins
  }
}

void logarithmic_fit::add(std::uint64_t k) {
  if (k >= 1 && k <= bin_of_k_.size()) {
    ++bins_[bin_of_k_[k - 1]].observed;
    return;
  }
  // The last bin whose first value is at most k; k = 0 joins the first bin,
  // which can only raise the statistic.
  auto it = std::upper_bound(bins_.begin(), bins_.end(), k,
                             [](std::uint64_t value, const fit_bin& bin) { return value < bin.first_k; });
  if (it != bins_.begin()) {
    --it;
  }
  ++it->observed;
}

double logarithmic_fit::chi_square() const {
  std::uint64_t added = 0;
  for (const fit_bin& bin : bins_) {
    added += bin.observed;
  }
  const double n = static_cast<double>(added);
  double sum = 0.0;
  for (const fit_bin& bin : bins_) {
    const double expected = n * bin.probability;
    const double diff = static_cast<double>(bin.observed) - expected;
    sum += expected > 0.0 ? diff * diff / expected
                          : (bin.observed > 0 ? std::numeric_limits<double>::infinity() : 0.0);
  }
  return sum;
}

unsigned logarithmic_fit::degrees_of_freedom() const { return static_cast<unsigned>(bins_.size() - 1); }

double logarithmic_fit::p_value() const { return chi_square_survival(chi_square(), degrees_of_freedom()); }

}  // namespace qor::tools
