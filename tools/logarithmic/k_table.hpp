// The subcommands that print a table over k = 1 .. K for a P: pmf and cdf.
#ifndef QOR_TOOLS_LOGARITHMIC_K_TABLE_HPP
#define QOR_TOOLS_LOGARITHMIC_K_TABLE_HPP

#include <cstdint>
#include <string>

#include "arguments.hpp"
#include "output.hpp"

namespace qor::cli {

// P [--kmax K]; Row::print(k, p) writes the line for k.
template <class Row>
struct k_table_command {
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
      Row::print(static_cast<unsigned>(k), p);
    }
    return exit_ok;
  }
};

}  // namespace qor::cli

#endif  // QOR_TOOLS_LOGARITHMIC_K_TABLE_HPP
