// qor-logarithmic cdf P [--kmax K]: k, P(X <= k) and P(X > k) for k = 1 .. K.
#include <cinttypes>
#include <cstdio>

#include "commands.hpp"
#include "k_table.hpp"

namespace qor::cli {

namespace {

struct cdf_row {
  static void print(const qor::logarithmic_evaluator<std::uint64_t>& d, std::uint64_t k) {
    std::printf("%" PRIu64 " %.17g %.17g\n", k, d.cdf(k), d.sf(k));
  }
};

}  // namespace

int run_cdf(const std::vector<std::string>& words, std::string* synopsis) {
  return run_command<k_table_command<cdf_row>>("cdf", words, synopsis);
}

}  // namespace qor::cli
