// The subcommands of qor-logarithmic, one file each.  A subcommand
// declares its arguments into the shared parser and runs on what it read.
#ifndef QOR_TOOLS_LOGARITHMIC_COMMANDS_HPP
#define QOR_TOOLS_LOGARITHMIC_COMMANDS_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "arguments.hpp"

namespace qor::cli {

struct command {
  const char* name;
  const char* help;  // what it does and what its arguments mean
  // Declares the arguments, parses `words` (everything after the
  // subcommand's name), runs, and returns the exit status.  With
  // `synopsis` set it only declares and writes the synopsis there.
  int (*run)(const std::vector<std::string>& words, std::string* synopsis);
};

const std::vector<command>& commands();

// --seed S, or a seed from std::random_device when none is given.
struct seed_option {
  std::uint64_t value = 0;
  bool given = false;
  void declare(arguments& args);
  std::uint64_t get();
};

// P [--count N] [--seed S]: the draws that sample and check make.
struct draws_option {
  double p = 0.0;
  std::uint64_t count;
  seed_option seed;
  explicit draws_option(std::uint64_t default_count) : count(default_count) {}
  void declare(arguments& args);
};

// Runs the declare-parse-run cycle for a subcommand type C, which has
// declare(arguments&) and run().
template <class C>
int run_command(const char* name, const std::vector<std::string>& words, std::string* synopsis) {
  C c;
  arguments args(name, words);
  c.declare(args);
  if (synopsis != nullptr) {
    *synopsis = args.synopsis();
    return 0;
  }
  args.parse();
  return c.run();
}

int run_sample(const std::vector<std::string>& words, std::string* synopsis);
int run_pmf(const std::vector<std::string>& words, std::string* synopsis);
int run_check(const std::vector<std::string>& words, std::string* synopsis);
int run_cdf(const std::vector<std::string>& words, std::string* synopsis);
int run_quantile(const std::vector<std::string>& words, std::string* synopsis);
int run_stats(const std::vector<std::string>& words, std::string* synopsis);
int run_fit(const std::vector<std::string>& words, std::string* synopsis);

}  // namespace qor::cli

#endif  // QOR_TOOLS_LOGARITHMIC_COMMANDS_HPP
