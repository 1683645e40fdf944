// qor-logarithmic sample P [--count N] [--seed S]: N variates, one per line.
#include <cinttypes>
#include <cstdio>
#include <random>

#include "commands.hpp"
#include "output.hpp"
#include "qor/logarithmic_distribution.hpp"

namespace qor::cli {

namespace {

struct sample_command {
  draws_option draws{10};

  void declare(arguments& args) { draws.declare(args); }

  // Draws in 64-bit k: below 2^32 the variates and the engine outputs
  // consumed are those of qor_ran_logarithmic on the same engine, so a seed
  // gives what it gave; beyond, p near 1 gets its true variates instead of
  // the C function's cap at 4294967295.  No variate reaches the 64-bit cap:
  // with uniforms of at least 2^-53 and p at most 1 - 2^-53 a variate is at
  // most 1 + log(2^-53) / log(1 - 2^-53), about 3.3 * 10^17.
  int run() {
    std::mt19937_64 engine(draws.seed.get());
    qor::logarithmic_distribution<std::uint64_t> d(draws.p);
    for (std::uint64_t i = 0; i < draws.count; ++i) {
      std::printf("%" PRIu64 "\n", d(engine));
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
