// Chi-square goodness of fit of observed variates to the logarithmic law.
//
// The support is cut into bins: single values of k while each expects at
// least `min_expected` counts and leaves at least as much for the rest, and
// then the tail, all k from some point on, as one bin.  P(k) falls with k,
// so the bins end at the first k that expects too little: building them
// costs time in proportion to their number, whatever p and the number of
// draws.  Used by `qor-logarithmic check` and `fit` and by the statistical
// tests.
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
  // Bins sized for `draws` variates with parameter p (0 < p < 1), at most
  // `max_bins` of them, the tail included.
  logarithmic_bins(double p, std::uint64_t draws, double min_expected = 5.0, std::size_t max_bins = 1000);

  void add(std::uint64_t k);
  // `count` observations of k at once.
  void add(std::uint64_t k, std::uint64_t count);

  double p() const noexcept { return p_; }
  double min_expected() const noexcept { return min_expected_; }
  // Observations added so far.
  std::uint64_t total() const;
  // P(X > k) of the law, as the bins see it.
  double probability_above(std::uint64_t k) const;

  const std::vector<fit_bin>& bins() const noexcept { return bins_; }

  // Pearson's statistic over the bins, against as many expected variates as
  // were added.
  double chi_square() const;
  // Bins less one, less one more per parameter fitted to the same data.
  unsigned degrees_of_freedom() const;
  void set_fitted_parameters(unsigned n) noexcept { fitted_parameters_ = n; }
  // Probability that a chi-square variate with the bins' degrees of freedom
  // is at least chi_square().
  double p_value() const;

 private:
  double p_;
  double min_expected_;
  unsigned fitted_parameters_ = 0;
  std::vector<fit_bin> bins_;
};

// Upper tail Q(dof / 2, x / 2) of the chi-square distribution.
double chi_square_survival(double x, unsigned dof);

}  // namespace qor::tools

#endif  // QOR_TOOLS_GOODNESS_OF_FIT_HPP
