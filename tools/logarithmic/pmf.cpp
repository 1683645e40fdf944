// qor-logarithmic pmf P [--kmax K]: k and P(k) for k = 1 .. K.
#include <cstdio>

#include "commands.hpp"
#include "k_table.hpp"
#include "qor_randist.h"

namespace qor::cli {

namespace {

struct pmf_row {
  static void print(unsigned k, double p) { std::printf("%u %.17g\n", k, qor_ran_logarithmic_pdf(k, p)); }
};

}  // namespace

int run_pmf(const std::vector<std::string>& words, std::string* synopsis) {
  return run_command<k_table_command<pmf_row>>("pmf", words, synopsis);
}

}  // namespace qor::cli
