#include "arguments.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace qor::cli {

void fail(const std::string& message) { throw usage_error{message}; }

arguments& arguments::positional(std::string name, take_text take, bool optional, bool repeated) {
  positionals_.push_back({std::move(name), std::move(take), optional, repeated});
  return *this;
}

arguments& arguments::option(std::string name, std::string value_name, take_text take) {
  options_.push_back({std::move(name), std::move(value_name), std::move(take), nullptr});
  return *this;
}

arguments& arguments::flag(std::string name, std::function<void()> set) {
  options_.push_back({std::move(name), "", nullptr, std::move(set)});
  return *this;
}

const arguments::option_argument* arguments::find(const std::string& name) const {
  for (const auto& entry : options_) {
    if (entry.name == name) {
      return &entry;
    }
  }
  return nullptr;
}

std::string arguments::synopsis() const {
  std::string text = command_;
  for (const auto& entry : positionals_) {
    const std::string word = entry.repeated ? entry.name + "..." : entry.name;
    text += entry.optional ? " [" + word + "]" : " " + word;
  }
  for (const auto& entry : options_) {
    text += " [" + entry.name + (entry.value_name.empty() ? "" : " " + entry.value_name) + "]";
  }
  return text;
}

void arguments::parse() {
  std::size_t next_positional = 0;
  std::size_t taken_by_current = 0;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    const std::string& word = words_[i];
    if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
      const auto eq = word.find('=');
      const std::string name = word.substr(0, eq);
      const option_argument* known = find(name);
      if (known == nullptr) {
        std::string names;
        for (const auto& o : options_) {
          names += (names.empty() ? "" : ", ") + o.name;
        }
        fail("unknown option '" + name + "' for " + command_ +
             (names.empty() ? ": it takes no options" : ": expected " + names));
      }
      if (known->value_name.empty()) {
        if (eq != std::string::npos) {
          fail("option '" + name + "' takes no value");
        }
        known->set();
      } else if (eq != std::string::npos) {
        known->take(word.substr(eq + 1));
      } else if (i + 1 < words_.size()) {
        known->take(words_[++i]);
      } else {
        fail("missing value after '" + name + "': expected " + known->value_name);
      }
      continue;
    }
    if (next_positional >= positionals_.size()) {
      fail("unexpected argument '" + word + "' (see --help)");
    }
    const positional_argument& slot = positionals_[next_positional];
    slot.take(word);
    ++taken_by_current;
    if (!slot.repeated) {
      ++next_positional;
      taken_by_current = 0;
    }
  }
  for (std::size_t j = next_positional; j < positionals_.size(); ++j) {
    const positional_argument& slot = positionals_[j];
    const bool satisfied = slot.optional || (slot.repeated && j == next_positional && taken_by_current > 0);
    if (!satisfied) {
      fail("missing " + slot.name + " after '" + command_ + "' (see --help)");
    }
  }
}

namespace {

// A number written in full (no leading space, nothing after it) that
// `accept` takes; anything else fails with `message`.
template <class Accept>
double parse_number(const std::string& text, const std::string& message, Accept accept) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) != 0) {
    fail(message);
  }
  char* end = nullptr;
  const double x = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !accept(x)) {
    fail(message);
  }
  return x;
}

}  // namespace

double parse_p(const std::string& text) {
  return parse_number(text, "invalid P '" + text + "': expected a number with 0 < P < 1",
                      [](double p) { return std::isgreater(p, 0.0) && std::isless(p, 1.0); });
}

double parse_probability(const std::string& what, const std::string& text) {
  return parse_number(text, "invalid " + what + " '" + text + "': expected a number from 0 to 1",
                      [](double x) { return std::isgreaterequal(x, 0.0) && std::islessequal(x, 1.0); });
}

std::uint64_t parse_whole(const std::string& what, const std::string& text, std::uint64_t min,
                          std::uint64_t max, const std::string& accepted) {
  const std::string message = "invalid " + what + " '" + text + "': expected " + accepted;
  // digits [. digits] [e [+-] digits], read exactly as digits * 10^exponent.
  std::size_t i = 0;
  std::string digits;
  long exponent = 0;
  const auto is_digit = [&](std::size_t at) {
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0;
  };
  while (is_digit(i)) {
    digits += text[i++];
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (is_digit(i)) {
      digits += text[i++];
      --exponent;
    }
  }
  if (digits.empty()) {
    fail(message);
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      negative = text[i++] == '-';
    }
    if (!is_digit(i)) {
      fail(message);
    }
    long e = 0;
    while (is_digit(i)) {
      e = std::min(e * 10 + (text[i++] - '0'), 100000L);
    }
    exponent += negative ? -e : e;
  }
  if (i != text.size()) {
    fail(message);
  }
  const auto nonzero = digits.find_first_not_of('0');
  digits = nonzero == std::string::npos ? "0" : digits.substr(nonzero);
  // A negative exponent must drop only zeros; a positive one appends them.
  while (exponent < 0 && digits != "0") {
    if (digits.back() != '0') {
      fail(message);
    }
    digits.pop_back();
    ++exponent;
  }
  if (digits != "0") {
    if (exponent > 20) {
      fail(message);
    }
    digits.append(static_cast<std::size_t>(std::max(exponent, 0L)), '0');
  }
  std::uint64_t value = 0;
  for (const char c : digits) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) {
      fail(message);
    }
    value = value * 10 + digit;
  }
  if (value < min || value > max) {
    fail(message);
  }
  return value;
}

}  // namespace qor::cli
