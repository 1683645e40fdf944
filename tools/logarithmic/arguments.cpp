/*
 * Turns a command's words into calls on handlers registered beforehand, and reads numbers from
 * text strictly. The chained calls that register positionals, options and flags fill two tables;
 * synopsis prints from them and parse matches against them, so registration must come before
 * either. Each rejection ends in fail, which throws. The number parsers share no state with the
 * class: each takes text and either returns a checked value or fails with a message that quotes
 * the text.
 */
#include "arguments.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace qor::cli {

// Does not return. Callers rely on that: parse uses `known` straight after its null check, and
// parse_p ends in a call to this.
void fail(const std::string& message) { throw usage_error{message}; }

// Slots are filled in the order they are registered. A repeated slot must come last, since parse
// does not move past it and a later slot would get no word.
arguments& arguments::positional(std::string name, take_text take, bool optional, bool repeated) {
  positionals_.push_back({std::move(name), std::move(take), optional, repeated});
  return *this;
}

// The name includes the leading dashes, as parse compares it with the word up to '='. The value
// name must not be empty: an empty one marks a flag, and parse would then call the null `set`.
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

// A command "fit" with an optional repeated "FILE" and an option "--bins" taking "N" gives "fit
// [FILE...] [--bins N]". Positionals come first, whatever the order of registration.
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

// Options may stand anywhere among the positionals. Handlers run as their words are met, so when a
// later word fails, the effects of the earlier ones remain.
void arguments::parse() {
  std::size_t next_positional = 0;
  std::size_t taken_by_current = 0;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    const std::string& word = words_[i];
    // "-", "--" and "-0.5" are not options here; they go to the positionals, so a negative number
    // reaches its own parser.
    if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
      const auto eq = word.find('=');
      // Without '=', eq is npos and substr keeps the whole word; "--bins=20" gives "--bins" here
      // and "20" below.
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
        // The next word is the value even if it starts with "--"; advancing i keeps the loop from
        // reading it again.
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
    // A repeated slot stays current after taking words, so only its count tells whether it got
    // one.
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
  // strtod would skip leading space by itself, and empty text would pass the end test below as 0.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) != 0) {
    fail(message);
  }
  char* end = nullptr;
  const double x = std::strtod(text.c_str(), &end);
  // When strtod converts nothing, `end` stays at the start, so "abc" fails here too. Overflow
  // arrives as an infinity, and is left to `accept`.
  if (*end != '\0' || !accept(x)) {
    fail(message);
  }
  return x;
}

// Whether a decimal numeral ([+-] digits [. digits] [e [+-] digits]) is
// exactly `value`, 0 or 1: the digits, stripped of leading and trailing
// zeros, are none for 0 and "1" at exponent 0 for 1.  Other forms (hex,
// inf, nan) count as exact, so that nothing is said of their rounding.
bool decimal_is_exactly(const std::string& text, int value) {
  std::size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  std::string digits;
  long exponent = 0;
  bool seen_point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      digits += c;
      // Keeps the value equal to digits * 10^exponent: "0.10" gives "010" and -2.
      exponent -= seen_point ? 1 : 0;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  if (i < text.size()) {
    if (text[i] != 'e' && text[i] != 'E') {
      return true;
    }
    // strtod has read the whole text, so the exponent is well formed; its
    // magnitude is capped, far beyond any that a double can hold.
    std::size_t j = i + 1;
    const bool negative = j < text.size() && text[j] == '-';
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      ++j;
    }
    long e = 0;
    for (; j < text.size(); ++j) {
      e = std::min(e * 10 + (text[j] - '0'), 100000L);
    }
    exponent += negative ? -e : e;
  }
  const auto first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    return value == 0;
  }
  const auto last = digits.find_last_not_of('0');
  // Each trailing zero dropped raises the exponent by one: "10e-1" has digits "10" and exponent
  // -1, which becomes 0, so it is exactly 1.
  exponent += static_cast<long>(digits.size() - 1 - last);
  return value == 1 && first == last && digits[first] == '1' && exponent == 0;
}

}  // namespace

// A number that strtod rounds to 1 or 0 (0.99999999999999999, 1e-400) is
// refused with that said: the written number lies inside (0, 1), its
// double does not.
double parse_p(const std::string& text) {
  const std::string invalid = "invalid P '" + text + "': ";
  const std::string expected = "expected a number with 0 < P < 1";
  // Everything is accepted here so that the range test below can choose among three messages. NaN
  // fails each comparison and gets the last one.
  const double p = parse_number(text, invalid + expected, [](double) { return true; });
  if (std::isgreater(p, 0.0) && std::isless(p, 1.0)) {
    return p;
  }
  const bool negative = text[0] == '-';
  const auto equals = [p](double x) { return std::isgreaterequal(p, x) && std::islessequal(p, x); };
  if (equals(1.0) && !decimal_is_exactly(text, 1)) {
    fail(invalid + "it rounds to 1 in double precision; " + expected +
         " (the largest double below 1 is 0.99999999999999989)");
  }
  // A negative such as "-1e-400" also rounds to zero, but as written it lies outside the range, so
  // it gets the general message.
  if (equals(0.0) && !negative && !decimal_is_exactly(text, 0)) {
    fail(invalid + "it rounds to 0 in double precision; " + expected +
         " (the smallest double above 0 is 4.9406564584124654e-324)");
  }
  fail(invalid + expected);
}

// -0 is read as 0, so that no minus sign is ever printed before a zero.
double parse_probability(const std::string& what, const std::string& text) {
  const double x =
      parse_number(text, "invalid " + what + " '" + text + "': expected a number from 0 to 1",
                   [](double y) { return std::isgreaterequal(y, 0.0) && std::islessequal(y, 1.0); });
  return std::fpclassify(x) == FP_ZERO ? 0.0 : x;
}

// Works on the decimal digits, not on a double, so values above 2^53 stay exact. "1.5e3" becomes
// "15" with exponent 2, then "1500". No sign is accepted before the number.
std::uint64_t parse_whole(const std::string& what, const std::string& text, std::uint64_t min,
                          std::uint64_t max, const std::string& accepted) {
  const std::string message = "invalid " + what + " '" + text + "': expected " + accepted;
  // A whole number beyond max is said to be too large, not malformed.
  const std::string too_large =
      "invalid " + what + " '" + text + "': too large, at most " + std::to_string(max);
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
  // One digit on either side of the point is enough: "5." and ".5e1" go on, "." and "e5" fail.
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
  // Leaves "0" as the only form of zero, which the steps below test for; zero is then accepted
  // with any exponent.
  digits = nonzero == std::string::npos ? "0" : digits.substr(nonzero);
  // A negative exponent must drop only zeros; a positive one appends them.
  while (exponent < 0 && digits != "0") {
    // "1200e-2" loses two zeros and is 12; "125e-1" is not whole and fails.
    if (digits.back() != '0') {
      fail(message);
    }
    digits.pop_back();
    ++exponent;
  }
  if (digits != "0") {
    // 2^64 - 1 has 20 digits, so more than 20 appended zeros cannot fit; this also bounds the
    // length of the string.
    if (exponent > 20) {
      fail(too_large);
    }
    digits.append(static_cast<std::size_t>(std::max(exponent, 0L)), '0');
  }
  std::uint64_t value = 0;
  for (const char c : digits) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, as the product could wrap. After 1844674407370955161 a final 5
    // still fits, giving 2^64 - 1, and a 6 does not.
    if (value > (UINT64_MAX - digit) / 10) {
      fail(too_large);
    }
    value = value * 10 + digit;
  }
  if (value > max) {
    fail(too_large);
  }
  if (value < min) {
    fail(message);
  }
  return value;
}

}  // namespace qor::cli
