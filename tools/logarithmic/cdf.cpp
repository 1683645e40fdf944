// qor-logarithmic cdf P [--kmax K]: k, P(X <= k) and P(X > k) for k = 1 .. K.
#include <cstdio>

#include "commands.hpp"
#include "k_table.hpp"
#include "qor_randist.h"

namespace qor::cli {

namespace {

struct cdf_row {
  static void print(unsigned k, double p) {
    std::printf("%u %.17g %.17g\n", k, qor_ran_logarithmic_cdf(k, p), qor_ran_logarithmic_sf(k, p));
  }
};

}  // namespace

int run_cdf(const std::vector<std::string>& words, std::string* synopsis) {
  return run_command<k_table_command<cdf_row>>("cdf", words, synopsis);
}

}  // namespace qor::cli
