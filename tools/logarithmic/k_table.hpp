// The subcommands that print a table over k = 1 .. K for a P: pmf and cdf.
#ifndef QOR_TOOLS_LOGARITHMIC_K_TABLE_HPP
#define QOR_TOOLS_LOGARITHMIC_K_TABLE_HPP

#include <cstdint>
#include <string>

#include "arguments.hpp"
#include "output.hpp"
#include "qor/logarithmic_distribution.hpp"

namespace qor::cli {

using distribution = qor::logarithmic_distribution<std::uint64_t>;

// P [--kmax K], K up to 2^64 - 1; Row::print(d, k) writes the line for k
// from the evaluator d of P.
template <class Row>
struct k_table_command {
  double p = 0.0;
  std::uint64_t kmax = 10;

  void declare(arguments& args) {
    args.positional("P", [this](const std::string& t) { p = parse_p(t); });
    args.option("--kmax", "K", [this](const std::string& t) {
      kmax = parse_whole("K", t, 1, UINT64_MAX, "a positive whole number");
    });
  }

  int run() const {
    // Every row has the same p: what its functions share is computed once.
    const qor::logarithmic_evaluator<std::uint64_t> d(p);
    // k = kmax ends the loop before ++k could wrap at 2^64 - 1.
    for (std::uint64_t k = 1;; ++k) {
      Row::print(d, k);
      if (k == kmax || (k % 4096 == 0 && output_failed())) {
        break;
      }
    }
    return exit_ok;
  }
};

}  // namespace qor::cli

#endif  // QOR_TOOLS_LOGARITHMIC_K_TABLE_HPP
