// qor-logarithmic check P [--count N] [--seed S] [--alpha A]: N draws
// against P(k), as a table and a chi-square test.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <random>

#include "commands.hpp"
#include "goodness_of_fit.hpp"
#include "output.hpp"
#include "qor/rng_view.hpp"
#include "qor_randist.h"
#include "report.hpp"

namespace qor::cli {

namespace {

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
    std::mt19937_64 engine(s);
    const qor::rng_view view(engine);
    qor::tools::logarithmic_bins fit(p, count, 5.0, 30);
    const bool progress = count >= 10000000 && isatty(STDERR_FILENO) == 1;
    const std::uint64_t step = count / 100;
    for (std::uint64_t i = 0; i < count; ++i) {
      fit.add(qor_ran_logarithmic(view.handle(), p));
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
