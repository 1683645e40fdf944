#include "report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "output.hpp"

namespace qor::cli {

namespace {

using qor::tools::fit_bin;
using qor::tools::tail_end;

std::string bin_label(const fit_bin& bin) {
  if (bin.last_k == tail_end) {
    return ">=" + std::to_string(bin.first_k);
  }
  if (bin.first_k == bin.last_k) {
    return std::to_string(bin.first_k);
  }
  return std::to_string(bin.first_k) + "-" + std::to_string(bin.last_k);
}

// The observed frequency as a bar of '#', the expected one as a '|' at its
// cell.  An observed count above the expected one always reaches past the
// mark, however small the excess; a bar longer than the width (the tail,
// for p near 1) is cut and ends in '>'.
std::string bar(double observed, double expected, double scale, std::size_t width) {
  const auto cells = [&](double x) {
    return static_cast<std::size_t>(
        std::min(std::lround(x / scale * static_cast<double>(width)), static_cast<long>(width + 1)));
  };
  const std::size_t mark = cells(expected);
  std::size_t filled = cells(observed);
  if (observed > expected) {
    filled = std::max(filled, mark + 2);  // a '#' beyond the '|'
  } else if (observed < expected) {
    filled = std::min(filled, mark);
  }
  const std::size_t length = std::min(std::max(filled, mark + 1), width + 1);
  std::string text(length, ' ');
  std::fill_n(text.begin(), std::min(filled, length), '#');
  if (mark < length) {
    text[mark] = '|';
  }
  if (filled > width || mark > width) {
    text.back() = '>';
  }
  return text;
}

// The fewest observations of the law whose quantile bins number `wanted`
// (each expecting min_expected), by doubling and then bisection: the count
// of bins rises with the number of observations.  0 where none below 2^64
// reach it.
std::uint64_t observations_for_bins(const qor::tools::logarithmic_bins& fit, std::size_t wanted) {
  const auto enough = [&](std::uint64_t n) {
    return qor::tools::logarithmic_bins::by_quantiles(fit.p(), n, fit.min_expected(), wanted).bins().size() >=
           wanted;
  };
  std::uint64_t low = 1;  // too few
  std::uint64_t high = 2;
  while (!enough(high)) {
    if (high > UINT64_MAX / 2) {
      return 0;
    }
    low = high;
    high *= 2;
  }
  while (high - low > 1) {
    const std::uint64_t mid = low + (high - low) / 2;
    (enough(mid) ? high : low) = mid;
  }
  return high;
}

// Why there is no test, when there is none: too few bins for a degree of
// freedom, one bin for the total and one more per fitted parameter.
std::string no_test_reason(const qor::tools::logarithmic_bins& fit, const std::string& unit) {
  const double beyond_one = fit.probability_above(1);
  const double most_draws = 0x1p64;
  if (most_draws * beyond_one < fit.min_expected()) {
    return "no chi-square test: P(X > 1) = " + shortest(beyond_one) + ", so nearly every " + unit +
           " is 1 and no number of " + unit + "s can expect " + shortest(fit.min_expected()) + " beyond it";
  }
  const std::size_t wanted = 2 + std::size_t{fit.fitted_parameters()};
  const std::uint64_t needed = observations_for_bins(fit, wanted);
  const std::string count = wanted == 2 ? "two" : wanted == 3 ? "three" : std::to_string(wanted);
  std::string reason = "no chi-square test: too few " + unit + "s for " + count +
                       " bins that each expect at least " + shortest(fit.min_expected());
  if (needed != 0) {
    reason += " (" + std::to_string(needed) + (wanted > 2 ? " needed at this p)" : " needed)");
  }
  return reason;
}

}  // namespace

void alpha_option::declare(arguments& args) {
  args.option("--alpha", "A", [this](const std::string& t) {
    value = parse_probability("A", t);
    given = true;
  });
}

int print_goodness_of_fit(const qor::tools::logarithmic_bins& fit, const alpha_option& alpha,
                          const std::string& unit) {
  const double n = static_cast<double>(fit.total());
  const auto& bins = fit.bins();
  // Bars are scaled to the largest bin, expected or observed; the bins are
  // of about equal probability, except where a single k holds more.
  double scale = 0.0;
  for (const auto& b : bins) {
    scale = std::max({scale, b.probability, static_cast<double>(b.observed) / n});
  }
  // The column of k is as wide as its widest label: near p = 1 the bins
  // reach k of twelve digits and more.
  int width = 12;
  for (const auto& b : bins) {
    width = std::max(width, static_cast<int>(bin_label(b).size()));
  }
  std::printf("%*s  %-12s  %-12s  # observed, | expected\n", width, "k", "expected", "observed");
  for (const auto& b : bins) {
    const double observed = n > 0 ? static_cast<double>(b.observed) / n : 0.0;
    std::printf("%*s  %-12.6g  %-12.6g  %s\n", width, bin_label(b).c_str(), b.probability, observed,
                bar(observed, b.probability, scale, 40).c_str());
  }
  std::printf("\n");
  if (fit.degrees_of_freedom() == 0) {
    std::printf("%s\n", no_test_reason(fit, unit).c_str());
    return exit_ok;
  }
  const double p_value = fit.p_value();
  const bool rejected = p_value < alpha.value;
  std::printf("chi-square %.4f on %s\n", fit.chi_square(),
              counted(fit.degrees_of_freedom(), "degree of freedom", "degrees of freedom").c_str());
  std::printf("%s with P(k) at level %s: chi-square p-value %.4g\n",
              rejected ? "not consistent" : "consistent", shortest(alpha.value).c_str(), p_value);
  return rejected && alpha.given ? exit_failure : exit_ok;
}

std::string print_p_interval(const qor::logarithmic_interval& ci, double level) {
  char percent[32];
  std::snprintf(percent, sizeof percent, "%.6g%%", 100.0 * level);
  std::printf("%s likelihood-ratio interval: p in [%s, %s]", percent, shortest(ci.p_lower).c_str(),
              shortest(ci.p_upper).c_str());
  if (ci.p_upper > 0.99) {
    std::printf(", 1 - p in [%s, %s]", shortest(ci.one_minus_p_upper).c_str(),
                shortest(ci.one_minus_p_lower).c_str());
  }
  std::printf("\n");
  return percent;
}

}  // namespace qor::cli
