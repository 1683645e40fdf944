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

logarithmic_bins::logarithmic_bins(double p, std::uint64_t draws, double min_expected, std::size_t max_bins)
    : p_(p), min_expected_(min_expected) {
  const double n = static_cast<double>(draws);
  // The tail is the last bin.
  const std::size_t open_bins = std::max<std::size_t>(max_bins, 2) - 1;
  double rest = 1.0;  // probability of k >= first
  std::uint64_t first = 1;
  while (bins_.size() < open_bins && first < UINT32_MAX) {
    const double pk = qor_ran_logarithmic_pdf(static_cast<unsigned>(first), p);
    // The tail itself, not 1 minus the bins: exact where it is small.
    const double after = qor_ran_logarithmic_sf(static_cast<unsigned>(first), p);
    if (!(n * pk >= min_expected && n * after >= min_expected)) {
      break;
    }
    bins_.push_back({first, first, pk, 0});
    rest = after;
    ++first;
  }
  bins_.push_back({first, tail_end, rest, 0});
}

double logarithmic_bins::probability_above(std::uint64_t k) const {
  return k >= UINT32_MAX ? 0.0 : qor_ran_logarithmic_sf(static_cast<unsigned>(k), p_);
}

void logarithmic_bins::add(std::uint64_t k) { add(k, 1); }

void logarithmic_bins::add(std::uint64_t k, std::uint64_t count) {
  // Single-valued bins hold k = 1 .. bins - 1 in order; k = 0 joins the
  // first bin, which can only raise the statistic.
  const std::size_t singles = bins_.size() - 1;
  const std::size_t index = k == 0 ? 0 : k <= singles ? static_cast<std::size_t>(k - 1) : singles;
  bins_[index].observed += count;
}

std::uint64_t logarithmic_bins::total() const {
  std::uint64_t added = 0;
  for (const fit_bin& bin : bins_) {
    added += bin.observed;
  }
  return added;
}

double logarithmic_bins::chi_square() const {
  const double n = static_cast<double>(total());
  double sum = 0.0;
  for (const fit_bin& bin : bins_) {
    const double expected = n * bin.probability;
    const double diff = static_cast<double>(bin.observed) - expected;
    sum += expected > 0.0 ? diff * diff / expected
                          : (bin.observed > 0 ? std::numeric_limits<double>::infinity() : 0.0);
  }
  return sum;
}

unsigned logarithmic_bins::degrees_of_freedom() const {
  const std::size_t lost = 1 + fitted_parameters_;
  return bins_.size() > lost ? static_cast<unsigned>(bins_.size() - lost) : 0U;
}

double logarithmic_bins::p_value() const { return chi_square_survival(chi_square(), degrees_of_freedom()); }

}  // namespace qor::tools
