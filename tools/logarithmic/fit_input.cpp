/*
 * Opens the input, passes on the fields of its data lines and turns bad fields into messages that
 * suggest a way out. A caller loops on next(), which swallows the header line and notes where the
 * header and the data begin, hands fields to whole() or bad(), and calls finish() at the end to
 * learn of a read error. The separator that the reader chose decides both whether a comma is a
 * decimal mark and which hint a complaint gives.
 */
#include "fit_input.hpp"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "arguments.hpp"

namespace qor::cli {

// By long division in 32-bit digits.
std::string decimal(qor::uint128_words x) {
  // Each pass divides the whole number by 10 and puts the remainder in front. For 2^64 the parts
  // are {0, 1, 0, 0}, the remainders run 0, 1, 6, 6, and the last digit is 6. The do-while makes 0
  // come out as "0" rather than as nothing.
  std::string digits;
  do {
    std::uint64_t rest = 0;
    std::uint32_t parts[4] = {static_cast<std::uint32_t>(x.high >> 32), static_cast<std::uint32_t>(x.high),
                              static_cast<std::uint32_t>(x.low >> 32), static_cast<std::uint32_t>(x.low)};
    for (auto& part : parts) {
      // rest is at most 9, so current stays below 10 * 2^32 and its quotient fits the 32-bit part
      // again.
      const std::uint64_t current = (rest << 32) | part;
      part = static_cast<std::uint32_t>(current / 10);
      rest = current % 10;
    }
    x.high = (static_cast<std::uint64_t>(parts[0]) << 32) | parts[1];
    x.low = (static_cast<std::uint64_t>(parts[2]) << 32) | parts[3];
    digits.insert(digits.begin(), static_cast<char>('0' + rest));
  } while (x.high != 0 || x.low != 0);
  return digits;
}

std::string at(std::uint64_t line) { return "line " + std::to_string(line) + ": "; }

qor::tools::logarithmic_bins fit_bins(const qor::logarithmic_fit& f) {
  auto bins = qor::tools::logarithmic_bins::by_quantiles(f.p, f.count, 5.0, 30,
                                                         &qor::tools::value_histogram::last_of_bucket);
  bins.set_fitted_parameters(1);
  return bins;
}

// in_ is declared before reader_ and so is set first. When the file can't be opened the reader is
// given stdin merely to have a valid stream; the body then fails before anything is read.
fit_input::fit_input(const std::string& path, std::optional<separator> given, bool header)
    : path_(path),
      in_(path.empty() || path == "-" ? stdin : std::fopen(path.c_str(), "rb")),
      reader_(in_ != nullptr ? in_ : stdin, given, header),
      header_(header) {
  if (in_ == nullptr) {
    closed_ = true;
    fail("cannot open '" + shown(path) + "': " + std::strerror(errno));
  }
}

// Closes a file that finish() never reached; standard input is left open, as it isn't owned here.
fit_input::~fit_input() {
  if (!closed_ && in_ != stdin) {
    std::fclose(in_);
  }
}

void fit_input::finish() {
  // Asked while the stream is still open, then reported after closing; closed_ is set before
  // fail() so that the destructor can't close the file twice.
  const bool read_failed = reader_.failed();
  if (!closed_ && in_ != stdin) {
    std::fclose(in_);
  }
  closed_ = true;
  if (read_failed) {
    fail("cannot read " + (in_ == stdin ? std::string("standard input") : "'" + shown(path_) + "'"));
  }
}

bool fit_input::next(table_field& field, std::vector<std::string>* names) {
  for (;;) {
    if (!reader_.next(field)) {
      return false;
    }
    if (field.number == 1) {
      // A header_line_ of 0 means no header has been seen, so only the first record can be one;
      // in_header_ then holds for its remaining fields until the next field number 1.
      if (header_ && header_line_ == 0) {
        header_line_ = field.record_line;
        in_header_ = true;
      } else {
        in_header_ = false;
        if (first_data_line_ == 0) {
          first_data_line_ = field.record_line;
        }
      }
    }
    if (!in_header_) {
      return true;
    }
    if (names != nullptr) {
      names->push_back(field.text);
    }
  }
}

std::uint64_t fit_input::whole(const table_field& field, const std::string& expected,
                               const std::string& where) const {
  std::uint64_t x = 0;
  // The 64-byte cut is for display alone; parsing takes the full text.
  const std::string token = field.text.substr(0, 64);
  const bool cut = field.truncated || field.text.size() > 64;
  // A token cut at kept_bytes is not read: its digits go on past the cut.
  switch (field.truncated ? number::not_a_number : parse_count(field.text, x, decimal_comma())) {
    case number::ok:
      return x;
    case number::too_large:
      fail((where.empty() ? at(field.line) : where) + "'" + shown(token, cut) +
           "' is beyond 2^64 - 1 = 18446744073709551615");
    case number::not_a_number:
    case number::negative:
    case number::not_whole:
      break;
  }
  fail(complaint(field, expected, where));
}

void fit_input::bad(const table_field& field, const std::string& expected) const {
  fail(complaint(field, expected));
}

namespace {

// How a message names a separator, and how --separator takes it.
struct separator_words {
  char ch;
  const char* name;
  const char* option;
};
// The order is that of the search in complaint(), which stops at the first match: white space is
// suggested last. The semicolon's option is quoted because a shell would end the command at a bare
// one.
constexpr separator_words separator_table[] = {
    {',', "','", ","}, {';', "';'", "';'"}, {'\t', "a tab", "tab"}, {' ', "white space", "whitespace"}};

bool separates(separator s, char ch) {
  switch (s) {
    case separator::comma:
      return ch == ',';
    case separator::semicolon:
      return ch == ';';
    case separator::tab:
      return ch == '\t';
    case separator::whitespace:
      break;
  }
  return ch == ' ' || ch == '\t';
}

}  // namespace

std::string fit_input::complaint(const table_field& field, const std::string& expected,
                                 const std::string& where) const {
  // A quoted empty field is not caught here; it goes on to be shown as '' like any other token.
  if (field.text.empty() && !field.quoted) {
    return where.empty() ? at(field.line) + "field " + std::to_string(field.number) + " is empty, where " +
                               expected + " belongs"
                         : where + "the cell is empty, where " + expected + " belongs";
  }
  const std::string token = field.text.substr(0, 64);
  const bool cut = field.truncated || field.text.size() > 64;
  std::string message =
      (where.empty() ? at(field.line) : where) + "'" + shown(token, cut) + "' is not " + expected;
  // A separator of another kind inside an unquoted token: the file is read
  // with the wrong one.
  const separator s = reader_.chosen();
  for (const auto& other : separator_table) {
    // Under ';' a comma is a decimal mark.
    const bool decimal_mark = other.ch == ',' && decimal_comma();
    // With ',' as separator, the token "3;4" passes this test at ';' and gets the hint to use
    // --separator ';'. Quoted fields are skipped, since a separator inside quotes is plain text.
    if (field.quoted || decimal_mark || separates(s, other.ch) ||
        field.text.find(other.ch) == std::string::npos) {
      continue;
    }
    std::string why;
    if (!reader_.detected()) {
      why = " (--separator)";
    } else if (s == separator::whitespace) {
      why = ", as line " + std::to_string(reader_.detected_on()) + " has no tab, ';' or ','";
    } else {
      why = ", as found on line " + std::to_string(reader_.detected_on());
    }
    message += "; the fields are separated by " + separator_name(s) + why;
    message += std::string(": if ") + other.name + " separates them, use --separator " + other.option;
    return message;
  }
  // A word (or a comment) on the first line: most often a header.
  const auto first = field.text.empty() ? 0 : static_cast<unsigned char>(field.text[0]);
  // Bytes from 0x80 cover names that begin with a non-ASCII letter in UTF-8.
  const bool word = field.quoted || std::isalpha(first) != 0 || first == '#' || first == '_' || first >= 0x80;
  if (!header_ && field.record_line == first_data_line_ && word) {
    message += "; to skip a first line of names (or a comment), use --header";
  }
  return message;
}

}  // namespace qor::cli
