// qor-logarithmic sample P [--count N] [--seed S]: N variates, one per line.
#include <cinttypes>
#include <cstdio>
#include <random>

#include "commands.hpp"
#include "output.hpp"
#include "qor/rng_view.hpp"
#include "qor_randist.h"

namespace qor::cli {

namespace {

struct sample_command {
  draws_option draws{10};

  void declare(arguments& args) { draws.declare(args); }

  int run() {
    std::mt19937_64 engine(draws.seed.get());
    const qor::rng_view view(engine);
    for (std::uint64_t i = 0; i < draws.count; ++i) {
      std::printf("%u\n", qor_ran_logarithmic(view.handle(), draws.p));
      if (i % 4096 == 4095 && output_failed()) {
        break;  // reported by finish_output
      }
    }
    return exit_ok;
  }
};

}  // namespace

int run_sample(const std::vector<std::string>& words, std::string* synopsis) {
  return run_command<sample_command>("sample", words, synopsis);
}

}  // namespace qor::cli
