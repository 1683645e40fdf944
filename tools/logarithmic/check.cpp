// qor-logarithmic check P [--count N] [--seed S] [--alpha A]: N draws
// against P(k), as a table and a chi-square test.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <random>

#include "commands.hpp"
#include "goodness_of_fit.hpp"
#include "output.hpp"
#include "qor/logarithmic_distribution.hpp"
#include "report.hpp"

namespace qor::cli {

namespace {

// Bins of about equal probability, as many as the draws support up to
// this many: enough to see the shape of the law and of its tail, few
// enough for a table on a screen.
constexpr std::size_t max_bins = 50;

struct check_command {
  draws_option draws{1000000};
  alpha_option alpha;

  void declare(arguments& args) {
    draws.declare(args);
    alpha.declare(args);
  }

  int run() {
    const double p = draws.p;
    const std::uint64_t count = draws.count;
    const std::uint64_t s = draws.seed.get();
    // The seed comes first, so that an interrupted run can be repeated.
    std::printf("logarithmic distribution with p = %s: %s, seed %" PRIu64 "\n\n", shortest(p).c_str(),
                counted(count, "draw").c_str(), s);
    std::fflush(stdout);
    if (output_failed()) {
      return exit_ok;  // reported by finish_output, before any draw
    }
    // The draws of `sample` with the same seed, in 64-bit k.
    std::mt19937_64 engine(s);
    qor::logarithmic_distribution<std::uint64_t> d(p);
    auto fit = qor::tools::logarithmic_bins::by_quantiles(p, count, 5.0, max_bins);
    const bool progress = count >= 10000000 && isatty(STDERR_FILENO) == 1;
    const std::uint64_t step = count / 100;
    for (std::uint64_t i = 0; i < count; ++i) {
      fit.add(d(engine));
      if (progress && (i + 1) % step == 0) {
        std::fprintf(stderr, "\rdrawing: %3" PRIu64 "%%", (i + 1) / step);
      }
    }
    if (progress) {
      std::fprintf(stderr, "\r              \r");
    }
    return print_goodness_of_fit(fit, alpha);
  }
};

}  // namespace

int run_check(const std::vector<std::string>& words, std::string* synopsis) {
  return run_command<check_command>("check", words, synopsis);
}

}  // namespace qor::cli
