// qor-logarithmic cdf P [--kmax K]: k, P(X <= k) and P(X > k) for k = 1 .. K.
#include <cinttypes>
#include <cstdio>

#include "commands.hpp"
#include "output.hpp"
#include "qor_randist.h"

namespace qor::cli {

namespace {

struct cdf_command {
  double p = 0.0;
  std::uint64_t kmax = 10;

  void declare(arguments& args) {
    args.positional("P", [this](const std::string& t) { p = parse_p(t); });
    args.option("--kmax", "K", [this](const std::string& t) {
      kmax = parse_whole("K", t, 1, UINT32_MAX, "a positive whole number up to 4294967295");
    });
  }

  int run() const {
    for (std::uint64_t k = 1; k <= kmax && !(k % 4096 == 0 && output_failed()); ++k) {
      const auto kk = static_cast<unsigned>(k);
      std::printf("%" PRIu64 " %.17g %.17g\n", k, qor_ran_logarithmic_cdf(kk, p),
                  qor_ran_logarithmic_sf(kk, p));
    }
    return exit_ok;
  }
};

}  // namespace

int run_cdf(const std::vector<std::string>& words, std::string* synopsis) {
  return run_command<cdf_command>("cdf", words, synopsis);
}

}  // namespace qor::cli
