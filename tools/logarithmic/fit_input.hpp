// What fit reads: a file (or standard input) of fields in a table, a first
// line of names skipped with --header, and whole numbers parsed with
// messages that say what went wrong and how to read the file otherwise.
#ifndef QOR_TOOLS_LOGARITHMIC_FIT_INPUT_HPP
#define QOR_TOOLS_LOGARITHMIC_FIT_INPUT_HPP

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "goodness_of_fit.hpp"
#include "qor/logarithmic_fit.hpp"
#include "table_reader.hpp"

namespace qor::cli {

// The decimal digits of a 128-bit number.
std::string decimal(qor::uint128_words x);

// "line 4: ".
std::string at(std::uint64_t line);

// The bins of a fit's chi-square test, for 0 < p < 1: those of `check`, cut
// at the fitted law's quantiles (at most 30), their edges moved to the ends
// of value_histogram's buckets, less one degree of freedom for the fitted p.
qor::tools::logarithmic_bins fit_bins(const qor::logarithmic_fit& f);

class fit_input {
 public:
  // Opens `path` ("" or "-": standard input).
  fit_input(const std::string& path, std::optional<separator> given, bool header);
  fit_input(const fit_input&) = delete;
  fit_input& operator=(const fit_input&) = delete;
  ~fit_input();

  // The next field past the header line (whose fields go to `names`, when
  // given); false at the end of input.
  bool next(table_field& field, std::vector<std::string>* names = nullptr);

  // A value or a count: a whole number from 0 to 2^64 - 1 (parse_count,
  // with the decimal comma of a file separated by ';').  Anything else is
  // bad input (exit status 2), with a message that names the place (`where`,
  // by default "line 3: ") and the token and, where it helps, the separator
  // or --header; `expected` says what was wanted ("a positive whole number").
  std::uint64_t whole(const table_field& field, const std::string& expected,
                      const std::string& where = "") const;

  // "line 3: 'x' is not ..." with the same hints.
  std::string complaint(const table_field& field, const std::string& expected,
                        const std::string& where = "") const;
  [[noreturn]] void bad(const table_field& field, const std::string& expected) const;

  // Whether ',' is a decimal mark: in a file separated by ';'.
  bool decimal_comma() const { return reader_.chosen() == separator::semicolon; }

  // The line of the header (0 without one).
  std::uint64_t header_line() const { return header_line_; }
  // The line of the first record of data (0 before one is read).
  std::uint64_t first_data_line() const { return first_data_line_; }
  const table_reader& reader() const { return reader_; }

  // Closes the file; a read error is bad input.
  void finish();

 private:
  std::string path_;
  std::FILE* in_;
  table_reader reader_;
  bool header_;
  bool in_header_ = false;
  std::uint64_t header_line_ = 0;
  std::uint64_t first_data_line_ = 0;
  bool closed_ = false;
};

}  // namespace qor::cli

#endif  // QOR_TOOLS_LOGARITHMIC_FIT_INPUT_HPP
