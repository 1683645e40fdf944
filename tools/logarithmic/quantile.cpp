// qor-logarithmic quantile P U... [--upper]: the smallest k with
// P(X <= k) >= U for each U, or with --upper the smallest k with P(X > k) <= U.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.hpp"
#include "output.hpp"
#include "qor/logarithmic_distribution.hpp"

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

  // Every answer is found before the first is printed, so that one beyond
  // the range of k leaves standard output empty.
  int run() const {
    const qor::logarithmic_distribution<std::uint64_t> d(p);
    std::vector<std::string> lines;
    for (const double u : levels) {
      const std::uint64_t k = upper ? quantile_sf(d, u) : quantile(d, u);
      const std::string level = shortest(u);
      lines.push_back(level + " " + quantile_text(k, u, upper, "the quantile of " + level));
    }
    for (const auto& line : lines) {
      std::printf("%s\n", line.c_str());
    }
    return exit_ok;
  }
};

}  // namespace

int run_quantile(const std::vector<std::string>& words, std::string* synopsis) {
  return run_command<quantile_command>("quantile", words, synopsis);
}

}  // namespace qor::cli
