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

// A name as a field of a tab-separated line: a tab, a line end or a
// backslash written as \t, \n, \r, \\, other control bytes as \xHH; the
// bytes of UTF-8 pass as they are.
std::string tsv_field(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '\\') {
      out += "\\\\";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      append_hex_escape(out, byte);
    } else {
      out += ch;
    }
  }
  return out;
}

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

// The first field of the first line of data names its line where it is not
// a number, or where it is quoted: R's write.csv quotes the row names
// ("1", "2", ...) and writes the numbers bare.
bool names_a_row(const table_field& field) { return field.quoted || !looks_numeric(field.text); }

[[noreturn]] void no_samples(const table_options& options) {
  fail(std::string("no samples: the input holds no line") + (options.header ? " past its header" : ""));
}

// Each row's line is printed when the row ends, the header line with the
// first: bad input in the first row leaves standard output empty.
int by_row(const table_options& options) {
  fit_input input(options.path, options.separator_given, options.header);
  sample current;
  bool in_row = false;
  bool names = options.names;
  std::uint64_t rows = 0;
  table_field field;
  while (input.next(field)) {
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
      names = names || (rows == 1 && names_a_row(field));
      if (names) {
        current.name = field.text;
        continue;
      }
      current.name = std::to_string(rows);
    }
    const std::uint64_t value = input.whole(field, value_expected);
    if (value != 0) {
      current.add(value, field.line);
    }
  }
  input.finish();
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
  fit_input input(options.path, options.separator_given, options.header);
  std::vector<std::string> header;
  std::vector<sample> columns;
  bool names = options.names;
  std::uint64_t width = 0;  // fields of the first line of data
  std::uint64_t first_line = 0;
  std::uint64_t fields = 0;  // of the current line
  std::uint64_t line = 0;
  const auto end_line = [&] {
    if (fields != 0 && fields < width) {
      fail(at(line) + counted(fields, "field") + ", where line " + std::to_string(first_line) + " has " +
           std::to_string(width));
    }
  };
  table_field field;
  while (input.next(field, options.header ? &header : nullptr)) {
    if (field.number == 1) {
      end_line();
      line = field.record_line;
      if (first_line == 0) {
        first_line = line;
        names = names || names_a_row(field);
      }
    }
    fields = field.number;
    if (line == first_line) {
      width = field.number;
      if (!(names && field.number == 1)) {
        columns.emplace_back();
        columns.back().position = field.number;
        columns.back().name = std::to_string(field.number);
      }
    } else if (field.number > width) {
      fail(at(field.line) + "field " + std::to_string(field.number) + ", where line " +
           std::to_string(first_line) + " has " + std::to_string(width));
    }
    if (names && field.number == 1) {
      continue;
    }
    const std::uint64_t value = input.whole(field, value_expected);
    if (value != 0) {
      columns[field.number - (names ? 2 : 1)].add(value, field.line);
    }
  }
  end_line();
  input.finish();
  if (first_line == 0) {
    no_samples(options);
  }
  if (columns.empty()) {
    fail(at(first_line) + "no column of abundances: the line's one field is a name");
  }
  // The header names the columns of values; with names it may leave out
  // the first column's title, as R's write.table does.
  if (options.header && !columns.empty()) {
    const std::size_t offset = header.size() == width ? (names ? 1 : 0) : 0;
    if (header.size() != width && !(names && header.size() + 1 == width)) {
      fail(at(input.header_line()) + "the header has " + counted(header.size(), "field") + ", where line " +
           std::to_string(first_line) + " has " + std::to_string(width));
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
      columns[i].name = header[i + offset];
    }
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
