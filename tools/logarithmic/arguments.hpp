// The argument parser that every subcommand of qor-logarithmic shares.
//
// A subcommand lists its positional arguments and its options, each with
// the function that takes its text; parse() then walks the command line
// once.  Options are --name VALUE, --name=VALUE or, for flags, --name
// alone.  Anything the table does not know is reported as unknown before a
// value is looked at, and every problem is a usage_error: one line of text,
// exit status 2.
#ifndef QOR_TOOLS_LOGARITHMIC_ARGUMENTS_HPP
#define QOR_TOOLS_LOGARITHMIC_ARGUMENTS_HPP

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qor::cli {

struct usage_error {
  std::string message;
};

[[noreturn]] void fail(const std::string& message);

class arguments {
 public:
  using take_text = std::function<void(const std::string&)>;

  arguments(std::string command, std::vector<std::string> words)
      : command_(std::move(command)), words_(std::move(words)) {}

  // A positional argument; `repeated` ones take every remaining word, and
  // optional ones may be left out.
  arguments& positional(std::string name, take_text take, bool optional = false, bool repeated = false);
  arguments& option(std::string name, std::string value_name, take_text take);
  arguments& flag(std::string name, std::function<void()> set);

  void parse();

  // "sample P [--count N] [--seed S]", from the table.
  std::string synopsis() const;

 private:
  struct positional_argument {
    std::string name;
    take_text take;
    bool optional;
    bool repeated;
  };
  struct option_argument {
    std::string name;
    std::string value_name;  // empty for a flag
    take_text take;
    std::function<void()> set;
  };

  const option_argument* find(const std::string& name) const;

  std::string command_;
  std::vector<std::string> words_;
  std::vector<positional_argument> positionals_;
  std::vector<option_argument> options_;
};

// Parsers of the values that the subcommands take.
double parse_p(const std::string& text);
// A whole number in [min, max], in digits or exact scientific notation
// ("10000000", "1e7", "2.5e3"); `what` is the value's name in messages.
std::uint64_t parse_whole(const std::string& what, const std::string& text, std::uint64_t min,
                          std::uint64_t max, const std::string& accepted);
// A probability in [0, 1] (a level, or the argument of a quantile).
double parse_probability(const std::string& what, const std::string& text);

}  // namespace qor::cli

#endif  // QOR_TOOLS_LOGARITHMIC_ARGUMENTS_HPP
