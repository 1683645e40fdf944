// qor-logarithmic stats P: moments, entropy, mode, median and two upper
// quantiles of the distribution.
#include <cmath>
#include <cstdio>
#include <string>

#include "commands.hpp"
#include "output.hpp"
#include "qor/logarithmic_distribution.hpp"
#include "qor_randist.h"

namespace qor::cli {

namespace {

struct stats_command {
  double p = 0.0;

  void declare(arguments& args) {
    args.positional("P", [this](const std::string& t) { p = parse_p(t); });
  }

  // The median and the quantiles come from the 64-bit distribution: near
  // p = 1 they lie far beyond 2^32 (the 0.99 quantile at p = 1 - 10^-12 is
  // 865610435293); they are found before anything is printed.  The
  // functions of p alone come through the C interface, which runs the same
  // code (and so the installed tool runs on the installed library).
  int run() const {
    const qor::logarithmic_distribution<std::uint64_t> d(p);
    const std::string med = quantile_text(median(d), 0.5, false, "the median");
    const std::string q99 = quantile_text(quantile(d, 0.99), 0.99, false, "the quantile 0.99");
    // 1 - 10^-6 as the upper tail 10^-6, which is exact.
    const std::string q6 = quantile_text(quantile_sf(d, 1e-6), 1e-6, true, "the quantile 1 - 1e-6");
    const double var = qor_ran_logarithmic_variance(p);
    std::printf("p                   %s\n", shortest(p).c_str());
    std::printf("mean                %.17g\n", qor_ran_logarithmic_mean(p));
    std::printf("variance            %.17g\n", var);
    std::printf("standard deviation  %.17g\n", std::sqrt(var));
    std::printf("skewness            %.17g\n", qor_ran_logarithmic_skewness(p));
    std::printf("excess kurtosis     %.17g\n", qor_ran_logarithmic_kurtosis_excess(p));
    std::printf("entropy             %.17g nats\n", qor_ran_logarithmic_entropy(p));
    std::printf("mode                %s\n", std::to_string(mode(d)).c_str());
    std::printf("median              %s\n", med.c_str());
    std::printf("quantile 0.99       %s\n", q99.c_str());
    std::printf("quantile 1 - 1e-6   %s\n", q6.c_str());
    return exit_ok;
  }
};

}  // namespace

int run_stats(const std::vector<std::string>& words, std::string* synopsis) {
  return run_command<stats_command>("stats", words, synopsis);
}

}  // namespace qor::cli
