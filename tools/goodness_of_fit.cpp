#include "goodness_of_fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qor/detail/chi_square.hpp"
#include "qor/logarithmic_distribution.hpp"

namespace qor::tools {

double chi_square_survival(double x, unsigned dof) { return qor::detail::chi_square_survival(x, dof); }

namespace {

using distribution = qor::logarithmic_distribution<std::uint64_t>;
// The bins ask for many tails and quantiles of one p: what they share is
// computed once.
using evaluator = qor::logarithmic_evaluator<std::uint64_t>;

// P(first <= X <= last), as the difference of the two tails on the side
// where both are at most 1/2 or so: the upper tails where the bin starts
// beyond the median, so that a bin far in the tail keeps its full relative
// precision (1 - P(X <= k) would leave it the error of a number near 1),
// else the cdfs, which are small there.  A few ulps of the larger tail.
double bin_probability(const evaluator& d, std::uint64_t first, std::uint64_t last) {
  const double above_before = d.sf(first - 1);
  if (last == tail_end) {
    return above_before;
  }
  if (above_before <= 0.5) {
    return above_before - d.sf(last);
  }
  return d.cdf(last) - d.cdf(first - 1);
}

// The number of equiprobable bins for n draws: 2 n^(2/5), about half of
// Mann and Wald's optimum for a test at 5% (the usual lowered choice, which
// loses little power), no more than n / min_expected, so that each can
// expect its counts, and no more than max_bins; at least 1.
std::size_t bin_count(double n, double min_expected, std::size_t max_bins) {
  double target = std::fmin(static_cast<double>(max_bins), 2.0 * std::pow(n, 0.4));
  if (std::isgreater(min_expected, 0.0)) {
    target = std::fmin(target, n / min_expected);
  }
  return target >= 1.0 ? static_cast<std::size_t>(target) : 1;
}

}  // namespace

logarithmic_bins logarithmic_bins::by_quantiles(double p, std::uint64_t draws, double min_expected,
                                                std::size_t max_bins,
                                                std::uint64_t (*edge_at_or_after)(std::uint64_t)) {
  logarithmic_bins made(p, min_expected, empty_tag{});
  std::vector<fit_bin>& bins = made.bins_;
  const evaluator d(p);
  const double n = static_cast<double>(draws);
  const std::size_t b = bin_count(n, min_expected, max_bins);
  // The edges: bin j ends at the quantile of j / b, the smallest k with
  // P(X <= k) >= j / b.  The upper half asks quantile_sf for the upper
  // tail (b - j) / b, which is exact however small it is.  Edges that
  // coincide (P(k) above 1 / b) give one bin; a saturated quantile (no k
  // below 2^64 - 1) ends the edges, and the rest is the tail.
  std::vector<fit_bin> runs;
  std::uint64_t first = 1;
  const double bd = static_cast<double>(b);
  for (std::size_t j = 1; j < b; ++j) {
    std::uint64_t edge =
        2 * j <= b ? d.quantile(static_cast<double>(j) / bd) : d.quantile_sf(static_cast<double>(b - j) / bd);
    if (edge_at_or_after != nullptr && edge != distribution::max()) {
      edge = edge_at_or_after(edge);
    }
    if (edge == distribution::max()) {
      break;
    }
    if (edge >= first) {
      runs.push_back({first, edge, 0.0, 0});
      first = edge + 1;
    }
  }
  runs.push_back({first, tail_end, 0.0, 0});
  // A run that expects fewer than min_expected draws joins the next one,
  // and a short last run joins the one before it.
  const auto enough = [&](const fit_bin& bin) { return !(n * bin.probability < min_expected); };
  for (fit_bin& run : runs) {
    if (!bins.empty() && !enough(bins.back())) {
      bins.back().last_k = run.last_k;
    } else {
      bins.push_back(run);
    }
    bins.back().probability = bin_probability(d, bins.back().first_k, bins.back().last_k);
  }
  if (bins.size() > 1 && !enough(bins.back())) {
    bins.pop_back();
    bins.back().last_k = tail_end;
    bins.back().probability = bin_probability(d, bins.back().first_k, tail_end);
  }
  return made;
}

logarithmic_bins::logarithmic_bins(double p, std::uint64_t draws, double min_expected, std::size_t max_bins)
    : p_(p), min_expected_(min_expected) {
  const evaluator d(p);
  const double n = static_cast<double>(draws);
  // The tail is the last bin.
  const std::size_t open_bins = std::max<std::size_t>(max_bins, 2) - 1;
  double rest = 1.0;  // probability of k >= first
  std::uint64_t first = 1;
  while (bins_.size() < open_bins) {
    const double pk = d.pdf(first);
    // The tail itself, not 1 minus the bins: exact where it is small.
    const double after = d.sf(first);
    if (!(n * pk >= min_expected && n * after >= min_expected)) {
      break;
    }
    bins_.push_back({first, first, pk, 0});
    rest = after;
    ++first;
  }
  bins_.push_back({first, tail_end, rest, 0});
}

double logarithmic_bins::probability_above(std::uint64_t k) const { return sf(distribution(p_), k); }

void logarithmic_bins::add(std::uint64_t k) { add(k, 1); }

void logarithmic_bins::add(std::uint64_t k, std::uint64_t count) {
  // The last bin whose first k is at most k, by binary search over the
  // edges; k = 0 joins the first bin, which can only raise the statistic.
  const auto after = std::upper_bound(bins_.begin() + 1, bins_.end(), k,
                                      [](std::uint64_t x, const fit_bin& bin) { return x < bin.first_k; });
  (after - 1)->observed += count;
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

std::size_t value_histogram::bucket_of(std::uint64_t k) {
  if (k < (std::uint64_t{1} << exact_bits)) {
    return static_cast<std::size_t>(k);
  }
  unsigned e = exact_bits;  // the binade of k: 2^e <= k < 2^(e+1)
  while (e < 63 && (k >> (e + 1)) != 0) {
    ++e;
  }
  const unsigned shift = e - bucket_bits;
  const std::uint64_t within = (k >> shift) - (std::uint64_t{1} << bucket_bits);
  return (std::size_t{1} << exact_bits) + (e - exact_bits) * (std::size_t{1} << bucket_bits) +
         static_cast<std::size_t>(within);
}

std::uint64_t value_histogram::first_of_bucket(std::size_t i) {
  if (i < (std::size_t{1} << exact_bits)) {
    return i;
  }
  const std::size_t above = i - (std::size_t{1} << exact_bits);
  const unsigned e = exact_bits + static_cast<unsigned>(above >> bucket_bits);
  const std::uint64_t within = above & ((std::size_t{1} << bucket_bits) - 1);
  return ((std::uint64_t{1} << bucket_bits) + within) << (e - bucket_bits);
}

std::uint64_t value_histogram::last_of_bucket(std::uint64_t k) {
  const std::size_t next = bucket_of(k) + 1;
  return next < buckets ? first_of_bucket(next) - 1 : UINT64_MAX;
}

}  // namespace qor::tools
