// fit --by-row, fit --by-column: one line of results per sample of a table
// of abundances, tab-separated under a header line:
//
//   sample n individuals p one_minus_p p_se alpha alpha_se alpha_low
//   alpha_high p_value
//
// Each sample is fitted as `fit` fits it alone: its values go one by one, in
// the order read, into a qor::logarithmic_sums (the library's one entry to
// the fit) and into a histogram for the chi-square test's bins, so that
// every number is the bits of `fit` on that sample (zeros, absent species,
// skipped).  Every number is printed to the shortest digits that read back
// as its double; where there is no number, "nan".
//
// By row, one sample is held at a time and its line printed when its row
// ends: memory does not grow with the number of rows.  By column, each
// column holds its sums and its histogram (only the buckets it has values
// in) until the end of input, when the lines are printed.
#include "fit_table.hpp"

#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <vector>

#include "arguments.hpp"
#include "fit_input.hpp"
#include "goodness_of_fit.hpp"
#include "output.hpp"
#include "qor/logarithmic_fit.hpp"

namespace qor::cli {

namespace {

using qor::tools::value_histogram;

// A sample being read: its sums, and the counts of the histogram buckets
// that its values fall in.
struct sample {
  std::string name;
  std::uint64_t position = 0;  // the line a row starts on, or a column's field number
  qor::logarithmic_sums sums;
  std::map<std::size_t, std::uint64_t> buckets;

  void add(std::uint64_t value, std::uint64_t where) {
    if (!sums.add(value)) {
      fail(at(where) + "the sample passes 2^64 - 1 observations");
    }
    ++buckets[value_histogram::bucket_of(value)];
  }
  void clear() {
    sums = qor::logarithmic_sums{};
    buckets.clear();
  }
};

// A number as it reads back; "nan" for any NaN.
std::string number_text(double x) { return std::isnan(x) ? std::string("nan") : shortest(x); }

void print_header() {
  std::printf(
      "sample\tn\tindividuals\tp\tone_minus_p\tp_se\talpha\talpha_se\talpha_low\talpha_high\tp_value\n");
}

// A sample without observations: a warning, or with --strict an error.
void check_observed(const sample& s, const table_options& options) {
  if (s.sums.count != 0) {
    return;
  }
  const std::string message =
      (options.by_row ? at(s.position) : "column " + std::to_string(s.position) + ": ") + "sample '" +
      shown(s.name) + "' holds no value above 0";
  if (options.strict) {
    fail(message + " (--strict)");
  }
  complain("warning: " + message + ": its fit is nan");
}

// The line of a sample: n and the individuals 0 and every other number
// nan where it holds no observation.
void print_sample(const sample& s, double level) {
  const auto fit = s.sums.fit();
  if (!fit) {
    std::printf("%s\t0\t0\tnan\tnan\tnan\tnan\tnan\tnan\tnan\tnan\n", tsv_field(s.name).c_str());
    return;
  }
  const auto& f = *fit;
  const auto ci = f.interval(level);
  double p_value = std::numeric_limits<double>::quiet_NaN();
  if (f.p > 0.0 && f.p < 1.0) {
    auto bins = fit_bins(f);
    for (const auto& [bucket, count] : s.buckets) {
      bins.add(value_histogram::first_of_bucket(bucket), count);
    }
    if (bins.degrees_of_freedom() > 0) {
      p_value = bins.p_value();
    }
  }
  std::printf("%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", tsv_field(s.name).c_str(),
              std::to_string(f.count).c_str(), decimal(f.sum).c_str(), number_text(f.p).c_str(),
              number_text(f.one_minus_p).c_str(), number_text(f.standard_error).c_str(),
              number_text(f.fisher_alpha).c_str(), number_text(f.fisher_alpha_standard_error).c_str(),
              number_text(ci.alpha_lower).c_str(), number_text(ci.alpha_upper).c_str(),
              number_text(p_value).c_str());
}

const char* const value_expected = "an abundance (a whole number)";

// A name or a title as a message shows it, cut at 64 bytes.
std::string quoted_name(const std::string& text) {
  return "'" + shown(text.substr(0, 64), text.size() > 64) + "'";
}

// The cells of a table past its header, with its layout decided once for
// the file, when its first line of data is read:
//
// - Its first column holds names with --names; or where the header leaves
//   it untitled (an empty first field, as pandas' to_csv and R's
//   write.csv write the corner above row names) or has one field fewer
//   than the line (as R's write.table writes it, and read.csv reads it);
//   or where that line's first field is not a number, or is quoted while
//   the field after it is not (R's write.csv quotes row names, "1", "2",
//   ..., and writes numbers bare; a file with every field quoted is read
//   by what its fields hold).
// - Under a header every line has the first line's fields (the header's
//   or one more); without one, so has every line by column, while by row
//   each line is a sample of its own length.
// - A column of values that the header leaves untitled is refused, never
//   fitted.
//
// A cell's bad value names its line, its column (by field number), the
// column's title and the row's name where they exist.
class table_cells {
 public:
  explicit table_cells(const table_options& options)
      : input_(options.path, options.separator_given, options.header),
        header_given_(options.header),
        names_(options.names),
        equal_widths_(options.header || !options.by_row) {}

  // The next field of the table (a names field too: is_name tells it),
  // or false at the end of input.  The width of a line is checked before
  // the first field of the next is given, and at the end.
  bool next(table_field& field) {
    for (;;) {
      if (!ahead_.empty()) {
        field = std::move(ahead_.front());
        ahead_.pop_front();
      } else if (!read(field)) {
        end_line();
        return false;
      }
      if (field.number == 1) {
        end_line();
        line_ = field.record_line;
        if (first_line_ == 0) {
          first_line_ = line_;
          decide(field);
        }
      }
      fields_ = field.number;
      if (width_ != 0 && equal_widths_ && fields_ > width_) {
        too_many(field);
      }
      if (is_name(field)) {
        row_name_ = field.text;
      }
      return true;
    }
  }

  bool names() const { return names_; }
  bool is_name(const table_field& field) const { return names_ && field.number == 1; }
  std::uint64_t first_line() const { return first_line_; }

  // The header's title of the column of field number n; "" without one.
  std::string title(std::uint64_t n) const {
    const std::uint64_t offset = header_.size() + 1 == width_ ? 2 : 1;
    return header_given_ && n >= offset && n - offset < header_.size() ? header_[n - offset] : std::string();
  }

  // The abundance in a cell.
  std::uint64_t value(const table_field& field) const {
    std::uint64_t x = 0;
    const number read =
        field.truncated ? number::not_a_number : parse_count(field.text, x, input_.decimal_comma());
    if (read == number::ok) {
      return x;
    }
    std::string where = "line " + std::to_string(field.line) + ", column " + std::to_string(field.number);
    const std::string t = title(field.number);
    if (!t.empty()) {
      where += " (" + quoted_name(t) + ")";
    }
    if (names_ && !row_name_.empty()) {
      where += ", row " + quoted_name(row_name_);
    }
    where += ": ";
    if (field.number == 1 && read == number::not_a_number) {
      // Names are decided on the first line of data, never line by line.
      fail(input_.complaint(field, value_expected, where) + "; column 1 holds abundances, as line " +
           std::to_string(first_line_) + "'s first field " + quoted_name(first_field_) +
           " is a number (--names takes the first column for names)");
    }
    return input_.whole(field, value_expected, where);
  }

  void finish() { input_.finish(); }

 private:
  bool read(table_field& field) { return input_.next(field, header_given_ ? &header_ : nullptr); }

  // Whether the first column holds names, from the first line of data
  // (whose first field is `first`): the fields read ahead to decide are
  // given out next.
  void decide(const table_field& first) {
    first_field_ = first.text;
    std::uint64_t width = 1;
    if (header_given_) {
      // The whole line, to its width: at most one field past the header's.
      table_field f;
      while (read(f)) {
        if (f.number == 1) {
          ahead_.push_back(std::move(f));
          break;
        }
        width = f.number;
        if (width > header_.size() + 1) {
          count_to_end(width);
          header_width(width);
        }
        ahead_.push_back(f);
      }
      if (width != header_.size() && width != header_.size() + 1) {
        header_width(width);
      }
      width_ = width;
      names_ = names_ || header_[0].empty() || width == header_.size() + 1;
    } else {
      table_field f;
      if (read(f)) {
        ahead_.push_back(f);
      }
    }
    const bool next_bare = !ahead_.empty() && ahead_.front().number == 2 && !ahead_.front().quoted;
    names_ = names_ || !looks_numeric(first.text, input_.decimal_comma()) || (first.quoted && next_bare);
    if (header_given_) {
      for (std::uint64_t n = names_ ? 2 : 1; n <= width_; ++n) {
        if (title(n).empty()) {
          fail(at(input_.header_line()) + "the header leaves column " + std::to_string(n) +
               " untitled: a column of abundances needs a name" +
               (n == 1 ? "" : " (only the first column, of names, may have none)"));
        }
      }
    }
  }

  [[noreturn]] void header_width(std::uint64_t width) const {
    fail(at(input_.header_line()) + "the header has " + counted(header_.size(), "field") + ", where line " +
         std::to_string(first_line_) + " has " + std::to_string(width));
  }

  // Reads the rest of the line whose field number `fields` has just been
  // read, counting its fields.
  void count_to_end(std::uint64_t& fields) {
    table_field f;
    while (read(f)) {
      if (f.number == 1) {
        break;
      }
      fields = f.number;
    }
  }

  [[noreturn]] void wrong_width(std::uint64_t fields) const {
    fail(at(line_) + counted(fields, "field") + ", where " +
         (header_given_ && width_ == header_.size()
              ? "the header (line " + std::to_string(input_.header_line()) + ") and line " +
                    std::to_string(first_line_) + " have "
              : "line " + std::to_string(first_line_) + " has ") +
         std::to_string(width_));
  }

  void too_many(const table_field& field) {
    std::uint64_t fields = field.number;
    count_to_end(fields);
    wrong_width(fields);
  }

  // The line read so far has ended.
  void end_line() {
    if (fields_ != 0 && equal_widths_) {
      if (width_ == 0) {
        width_ = fields_;  // the first line of data, without a header
      } else if (fields_ < width_) {
        wrong_width(fields_);
      }
    }
    fields_ = 0;
  }

  fit_input input_;
  bool header_given_;
  bool names_;
  bool equal_widths_;
  std::vector<std::string> header_;
  std::deque<table_field> ahead_;
  std::uint64_t width_ = 0;  // fields of the first line of data, once known
  std::uint64_t first_line_ = 0;
  std::string first_field_;
  std::uint64_t line_ = 0;    // where the current line starts
  std::uint64_t fields_ = 0;  // its fields so far
  std::string row_name_;
};

[[noreturn]] void no_samples(const table_options& options) {
  fail(std::string("no samples: the input holds no line") + (options.header ? " past its header" : ""));
}

// Each row's line is printed when the row ends, the header line with the
// first: bad input in the first row leaves standard output empty.
int by_row(const table_options& options) {
  table_cells table(options);
  sample current;
  bool in_row = false;
  std::uint64_t rows = 0;
  table_field field;
  while (table.next(field)) {
    if (field.number == 1) {
      if (in_row) {
        check_observed(current, options);
        if (rows == 1) {
          print_header();
        }
        print_sample(current, options.level);
        if (output_failed()) {
          return exit_ok;  // reported by finish_output
        }
      }
      in_row = true;
      current.clear();
      current.position = field.record_line;
      ++rows;
      current.name = table.names() ? field.text : std::to_string(rows);
    }
    if (table.is_name(field)) {
      continue;
    }
    const std::uint64_t value = table.value(field);
    if (value != 0) {
      current.add(value, field.line);
    }
  }
  table.finish();
  if (!in_row) {
    no_samples(options);
  }
  check_observed(current, options);
  if (rows == 1) {
    print_header();
  }
  print_sample(current, options.level);
  return exit_ok;
}

int by_column(const table_options& options) {
  table_cells table(options);
  std::vector<sample> columns;
  table_field field;
  while (table.next(field)) {
    if (table.is_name(field)) {
      continue;
    }
    if (field.record_line == table.first_line()) {
      columns.emplace_back();
      columns.back().position = field.number;
      const std::string title = table.title(field.number);
      columns.back().name = title.empty() ? std::to_string(field.number) : title;
    }
    const std::uint64_t value = table.value(field);
    if (value != 0) {
      columns[field.number - (table.names() ? 2 : 1)].add(value, field.line);
    }
  }
  table.finish();
  if (table.first_line() == 0) {
    no_samples(options);
  }
  if (columns.empty()) {
    fail(at(table.first_line()) + "no column of abundances: the line's one field is a name");
  }
  for (const auto& c : columns) {
    check_observed(c, options);  // before any line: with --strict, nothing is printed
  }
  print_header();
  for (const auto& c : columns) {
    print_sample(c, options.level);
  }
  return exit_ok;
}

}  // namespace

int fit_table(const table_options& options) { return options.by_row ? by_row(options) : by_column(options); }

}  // namespace qor::cli
