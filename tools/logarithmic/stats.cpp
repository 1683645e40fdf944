// qor-logarithmic stats P: moments, entropy, mode, median and two upper
// quantiles of the distribution.
#include <cmath>
#include <cstdio>

#include "commands.hpp"
#include "output.hpp"
#include "qor_randist.h"

namespace qor::cli {

namespace {

struct stats_command {
  double p = 0.0;

  void declare(arguments& args) {
    args.positional("P", [this](const std::string& t) { p = parse_p(t); });
  }

  int run() const {
    const double variance = qor_ran_logarithmic_variance(p);
    std::printf("p                   %s\n", shortest(p).c_str());
    std::printf("mean                %.17g\n", qor_ran_logarithmic_mean(p));
    std::printf("variance            %.17g\n", variance);
    std::printf("standard deviation  %.17g\n", std::sqrt(variance));
    std::printf("skewness            %.17g\n", qor_ran_logarithmic_skewness(p));
    std::printf("excess kurtosis     %.17g\n", qor_ran_logarithmic_kurtosis_excess(p));
    std::printf("entropy             %.17g nats\n", qor_ran_logarithmic_entropy(p));
    std::printf("mode                1\n");
    std::printf("median              %u\n", qor_ran_logarithmic_quantile(0.5, p));
    std::printf("quantile 0.99       %u\n", qor_ran_logarithmic_quantile(0.99, p));
    // 1 - 10^-6 as the upper tail 10^-6, which is exact.
    std::printf("quantile 1 - 1e-6   %u\n", qor_ran_logarithmic_quantile_sf(1e-6, p));
    return exit_ok;
  }
};

}  // namespace

int run_stats(const std::vector<std::string>& words, std::string* synopsis) {
  return run_command<stats_command>("stats", words, synopsis);
}

}  // namespace qor::cli
