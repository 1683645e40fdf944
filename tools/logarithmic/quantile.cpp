// qor-logarithmic quantile P U... [--upper]: the smallest k with
// P(X <= k) >= U for each U, or with --upper the smallest k with P(X > k) <= U.
#include <cstdio>
#include <vector>

#include "commands.hpp"
#include "output.hpp"
#include "qor_randist.h"

namespace qor::cli {

namespace {

struct quantile_command {
  double p = 0.0;
  std::vector<double> levels;
  bool upper = false;

  void declare(arguments& args) {
    args.positional("P", [this](const std::string& t) { p = parse_p(t); });
    args.positional(
        "U", [this](const std::string& t) { levels.push_back(parse_probability("U", t)); }, false, true);
    args.flag("--upper", [this] { upper = true; });
  }

  int run() const {
    for (const double u : levels) {
      const unsigned k = upper ? qor_ran_logarithmic_quantile_sf(u, p) : qor_ran_logarithmic_quantile(u, p);
      std::printf("%s %u\n", shortest(u).c_str(), k);
    }
    return exit_ok;
  }
};

}  // namespace

int run_quantile(const std::vector<std::string>& words, std::string* synopsis) {
  return run_command<quantile_command>("quantile", words, synopsis);
}

}  // namespace qor::cli
