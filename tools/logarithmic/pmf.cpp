// qor-logarithmic pmf P [--kmax K]: k and P(k) for k = 1 .. K.
#include <cinttypes>
#include <cstdio>

#include "commands.hpp"
#include "k_table.hpp"

namespace qor::cli {

namespace {

// P(k) from the evaluator of P, pdf(d, k) of the 64-bit distribution, for every k below 2^64;
// not from qor_ran_logarithmic_pdf, whose fixed arithmetic is prescribed
// to the bit rather than accurate.
struct pmf_row {
  static void print(const qor::logarithmic_evaluator<std::uint64_t>& d, std::uint64_t k) {
    std::printf("%" PRIu64 " %.17g\n", k, d.pdf(k));
  }
};

}  // namespace

int run_pmf(const std::vector<std::string>& words, std::string* synopsis) {
  return run_command<k_table_command<pmf_row>>("pmf", words, synopsis);
}

}  // namespace qor::cli
