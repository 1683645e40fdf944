// Chi-square goodness of fit of observed variates to the logarithmic law.
//
// by_quantiles cuts the support at the quantiles of the law into bins of
// about equal probability, each a run of whole k: with B bins, bin j ends
// at quantile(j / B), the smallest k with P(X <= k) >= j / B.  So every
// bin, the last one included, holds about 1 / B of the mass at any p, and
// the test sees the whole distribution, its far tail as much as its head:
// at p = 1 - 10^-12 half of the mass lies beyond k = 561466 and a tenth
// beyond 3.7 * 10^10.  Where P(k) itself exceeds 1 / B (small k) a bin is
// the single k, and a bin that expects fewer than `min_expected` counts
// joins its neighbour.  B is about 2 N^(2/5) for N draws (the usual choice
// for equiprobable chi-square bins), at most N / min_expected and at most
// `max_bins`.  Building the bins costs B quantiles and at most 2 B tails,
// whatever p and N are; adding a variate is a binary search over the
// bins' first k.  Used by `qor-logarithmic check` and by the statistical
// tests.
//
// A caller that cannot keep every distinct value (fit reads any number of
// them) counts them in a value_histogram and passes its bucket ends to
// by_quantiles: each edge moves up to the end of its bucket, so that every
// bucket falls in one bin, and each bin's probability is that of its own
// run of k.  Below 2^10 a bucket is a single k, so the edges move only
// where k is large, and then by less than 2^-9 of k.
//
// The constructor makes bins of single values k = 1, 2, ... while each
// expects at least `min_expected` counts and leaves as much for the rest,
// and then the tail as one bin.  Near p = 1 that tail holds most of the
// mass, and a test on these bins sees nothing of it: the statistical tests
// keep it to show what the quantile bins see.
#ifndef QOR_TOOLS_GOODNESS_OF_FIT_HPP
#define QOR_TOOLS_GOODNESS_OF_FIT_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor::tools {

struct fit_bin {
  std::uint64_t first_k;
  std::uint64_t last_k;  // equal to tail_end for the tail bin
  double probability;    // expected probability of the bin
  std::uint64_t observed;
};

constexpr std::uint64_t tail_end = UINT64_MAX;

class logarithmic_bins {
 public:
  // Bins of about equal probability, cut at the quantiles, sized for
  // `draws` variates with parameter p (0 < p < 1), at most `max_bins` of
  // them.  Every k in 1 .. 2^64 - 1 falls in exactly one bin, k = 0 in the
  // first.
  // With `edge_at_or_after`, each bin ends at edge_at_or_after(quantile)
  // instead (a nondecreasing map with edge_at_or_after(k) >= k).
  static logarithmic_bins by_quantiles(double p, std::uint64_t draws, double min_expected = 5.0,
                                       std::size_t max_bins = 1000,
                                       std::uint64_t (*edge_at_or_after)(std::uint64_t) = nullptr);

  // Single values of k and the tail, at most `max_bins` bins in all.
  logarithmic_bins(double p, std::uint64_t draws, double min_expected = 5.0, std::size_t max_bins = 1000);

  void add(std::uint64_t k);
  // `count` observations of k at once.
  void add(std::uint64_t k, std::uint64_t count);

  double p() const noexcept { return p_; }
  double min_expected() const noexcept { return min_expected_; }
  // Observations added so far.
  std::uint64_t total() const;
  // P(X > k) of the law, to full relative precision in the far tail.
  double probability_above(std::uint64_t k) const;

  const std::vector<fit_bin>& bins() const noexcept { return bins_; }

  // Pearson's statistic over the bins, against as many expected variates as
  // were added.
  double chi_square() const;
  // Bins less one, less one more per parameter fitted to the same data.
  unsigned degrees_of_freedom() const;
  void set_fitted_parameters(unsigned n) noexcept { fitted_parameters_ = n; }
  unsigned fitted_parameters() const noexcept { return fitted_parameters_; }
  // Probability that a chi-square variate with the bins' degrees of freedom
  // is at least chi_square().
  double p_value() const;

 private:
  struct empty_tag {};
  logarithmic_bins(double p, double min_expected, empty_tag /*unused*/)
      : p_(p), min_expected_(min_expected) {}

  double p_;
  double min_expected_;
  unsigned fitted_parameters_ = 0;
  std::vector<fit_bin> bins_;
};

// Counts of values k >= 1 in fixed memory (224 KiB): each k below 2^10 on
// its own, and each binade [2^e, 2^(e+1)) above in 512 buckets of width
// 2^(e-9).  Zero is not counted.
class value_histogram {
 public:
  value_histogram() : counts_(buckets, 0) {}

  // `count` more observations of k (k >= 1); the caller keeps the total
  // below 2^64.
  void add(std::uint64_t k, std::uint64_t count) { counts_[bucket_of(k)] += count; }

  // The last k of the bucket that holds k.
  static std::uint64_t last_of_bucket(std::uint64_t k);

  // f(first k of the bucket, count) for every bucket that holds a count.
  template <class F>
  void for_each(F f) const {
    for (std::size_t i = 1; i < buckets; ++i) {
      if (counts_[i] != 0) {
        f(first_of_bucket(i), counts_[i]);
      }
    }
  }

  // The buckets by index, for a caller that keeps counts of its own (wider
  // than 64 bits): bucket 0 holds k = 0 alone.
  static constexpr unsigned exact_bits = 10;  // k < 2^10 on its own
  static constexpr unsigned bucket_bits = 9;  // 2^9 buckets per binade above
  static constexpr std::size_t buckets =
      (std::size_t{1} << exact_bits) + (64 - exact_bits) * (std::size_t{1} << bucket_bits);
  static std::size_t bucket_of(std::uint64_t k);
  static std::uint64_t first_of_bucket(std::size_t index);

 private:
  std::vector<std::uint64_t> counts_;
};

// Upper tail Q(dof / 2, x / 2) of the chi-square distribution.
double chi_square_survival(double x, unsigned dof);

}  // namespace qor::tools

#endif  // QOR_TOOLS_GOODNESS_OF_FIT_HPP
