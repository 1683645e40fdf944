// qor-logarithmic fit [FILE] [--counts | --column N] [--skip-zeros]
// [--level L] [--alpha A] [--separator S] [--header]: the maximum-likelihood
// p for a sample, its standard error and likelihood-ratio interval, Fisher's
// alpha, and the chi-square test of the fitted law.  With --by-row or
// --by-column, the same for every sample of a table (fit_table.cpp); with
// --octaves, the fit of the sample's Preston octaves, and with --classes of
// species counted in classes of abundance (fit_classes.cpp).
//
// The sample is read once, in constant memory: the fit needs only the
// count, the exact sum and the sum of logarithms (a qor::logarithmic_sums),
// and the test's bins (at most 30, cut at the fitted law's quantiles) a
// value_histogram of the values.  Nothing is printed until the whole input
// has been read and found good, so that bad input leaves standard output
// empty.
#include <unistd.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>

#include "commands.hpp"
#include "fit_classes.hpp"
#include "fit_input.hpp"
#include "fit_table.hpp"
#include "goodness_of_fit.hpp"
#include "output.hpp"
#include "qor/logarithmic_fit.hpp"
#include "report.hpp"

namespace qor::cli {

namespace {

struct fit_command {
  std::string path;
  bool counts = false;
  std::uint64_t column = 0;  // 0: every field is a value
  bool skip_zeros = false;
  double level = 0.95;
  alpha_option alpha{0.05, false};  // a fit is judged at 5%
  std::optional<separator> separator_given;
  bool header = false;
  bool by_row = false;
  bool by_column = false;
  bool names = false;
  bool strict = false;
  bool classes = false;
  bool tiesplit = false;
  bool octaves = false;
  bool no_tiesplit = false;

  void declare(arguments& args) {
    args.positional(
        "FILE", [this](const std::string& t) { path = t; }, true);
    args.flag("--counts", [this] { counts = true; });
    args.option("--column", "N", [this](const std::string& t) {
      column = parse_whole("N", t, 1, UINT64_MAX, "a field number from 1");
    });
    args.flag("--skip-zeros", [this] { skip_zeros = true; });
    args.option("--level", "L", [this](const std::string& t) { level = parse_probability("L", t); });
    alpha.declare(args);
    args.option("--separator", "SEP", [this](const std::string& t) {
      if (!parse_separator(t, separator_given)) {
        fail("invalid SEP '" + shown(t) + "': expected ',', ';', tab, whitespace or auto");
      }
    });
    args.flag("--header", [this] { header = true; });
    args.flag("--by-row", [this] { by_row = true; });
    args.flag("--by-column", [this] { by_column = true; });
    args.flag("--names", [this] { names = true; });
    args.flag("--strict", [this] { strict = true; });
    args.flag("--classes", [this] { classes = true; });
    args.flag("--tiesplit", [this] { tiesplit = true; });
    args.flag("--octaves", [this] { octaves = true; });
    args.flag("--no-tiesplit", [this] { no_tiesplit = true; });
  }

  // fit --classes takes the options of a file and of the report only.
  int run_classes() const {
    const char* other = octaves       ? "--octaves"
                        : counts      ? "--counts"
                        : column != 0 ? "--column"
                        : skip_zeros  ? "--skip-zeros"
                        : by_row      ? "--by-row"
                        : by_column   ? "--by-column"
                        : names       ? "--names"
                        : strict      ? "--strict"
                        : no_tiesplit ? "--no-tiesplit"
                                      : nullptr;
    if (other != nullptr) {
      fail(std::string("--classes reads lines of \"edge count\": it takes no ") + other +
           (no_tiesplit ? " (its classes are whole unless --tiesplit)" : ""));
    }
    class_options options;
    options.path = path;
    options.separator_given = separator_given;
    options.header = header;
    options.tiesplit = tiesplit;
    options.level = level;
    options.alpha = alpha;
    return fit_classes(options);
  }

  int run() const {
    if (classes) {
      return run_classes();
    }
    if (tiesplit) {
      fail("--tiesplit splits the boundaries of --classes; --octaves splits ties unless --no-tiesplit");
    }
    if (no_tiesplit && !octaves) {
      fail("--no-tiesplit is for --octaves: use it with --octaves");
    }
    if (octaves && (by_row || by_column)) {
      fail(std::string("--octaves fits one sample: it takes no ") + (by_row ? "--by-row" : "--by-column"));
    }
    if (counts && column != 0) {
      fail("--counts reads \"value count\" lines, --column N one value from each line: choose one");
    }
    if (by_row && by_column) {
      fail("--by-row fits each line, --by-column each column: choose one");
    }
    if (by_row || by_column) {
      const char* mode = by_row ? "--by-row" : "--by-column";
      if (counts || column != 0) {
        fail(std::string(mode) + " reads every field of a table as an abundance: it takes no " +
             (counts ? "--counts" : "--column"));
      }
      if (alpha.given) {
        fail(std::string(mode) + " prints each sample's chi-square p-value: it takes no --alpha");
      }
      return fit_table({path, separator_given, header, by_row, names, strict, level});
    }
    if (names || strict) {
      fail(std::string(names ? "--names" : "--strict") +
           " is for a table: use it with --by-row or --by-column");
    }
    fit_input input(path, separator_given, header);
    qor::logarithmic_sums sums;
    qor::tools::value_histogram histogram;  // for the chi-square test's bins
    qor::preston_octaves octave_counts(!no_tiesplit);
    const bool progress = isatty(STDERR_FILENO) == 1;
    std::uint64_t observations = 0;
    std::uint64_t zeros = 0;
    const auto record = [&](std::uint64_t where, std::uint64_t value, std::uint64_t times) {
      if (value == 0) {
        if (!skip_zeros) {
          fail(at(where) + "'0' is not a value of the distribution, which starts at 1 (to leave out zeros, " +
               "such as absent species, use --skip-zeros)");
        }
        if (times > UINT64_MAX - zeros) {
          fail(at(where) + "the zeros skipped pass 2^64 - 1");
        }
        zeros += times;
        return;
      }
      if (times > UINT64_MAX - observations) {
        fail(at(where) + "the counts sum past 2^64 - 1 = 18446744073709551615 observations");
      }
      if (octaves) {
        octave_counts.add(value, times);
      } else {
        sums.add(value, times);
        histogram.add(value, times);
      }
      observations += times;
      if (progress && (observations >> 24) != ((observations - times) >> 24)) {
        std::fprintf(stderr, "\rread %" PRIu64 " observations", observations);
      }
    };
    // --counts and --column: the fields of the current line, checked when
    // it ends.
    table_field fields[2];
    std::uint64_t field_count = 0;
    std::uint64_t field_line = 0;
    const auto finish_line = [&] {
      if (field_count == 0) {
        return;
      }
      if (column != 0) {
        if (field_count < column) {
          fail(at(field_line) + "no field " + std::to_string(column) + " (--column " +
               std::to_string(column) + "): the line has " + counted(field_count, "field"));
        }
        record(fields[0].line,
               input.whole(fields[0], "a whole number (--column " + std::to_string(column) + ")"), 1);
      } else {
        if (field_count != 2) {
          fail(at(field_line) + "expected \"value count\", found only '" +
               shown(fields[0].text.substr(0, 64), fields[0].truncated || fields[0].text.size() > 64) + "'");
        }
        const std::uint64_t value = input.whole(fields[0], "a value (a positive whole number)");
        const std::uint64_t times = input.whole(fields[1], "a count (a whole number)");
        record(field_line, value, times);
      }
      field_count = 0;
    };
    table_field field;
    while (input.next(field)) {
      if (!counts && column == 0) {
        record(field.line, input.whole(field, "a positive whole number"), 1);
        continue;
      }
      if (field.number == 1) {
        finish_line();
        field_line = field.record_line;
      }
      field_count = field.number;
      if (counts) {
        if (field.number == 3) {
          fail(at(field.line) + "expected \"value count\", found a third field '" +
               shown(field.text.substr(0, 64), field.truncated || field.text.size() > 64) + "'");
        }
        fields[field.number - 1] = field;
      } else if (field.number == column) {
        fields[0] = field;
      }
    }
    finish_line();
    if (progress && observations >= (1U << 24)) {
      std::fprintf(stderr, "\r%40s\r", "");
    }
    input.finish();
    if (observations == 0) {
      fail(zeros > 0 ? "no observations: every value is 0 (skipped)"
           : counts  ? "no observations: the input holds no \"value count\" line with a count above 0"
                     : "no observations: the input is empty");
    }
    if (octaves) {
      return print_octaves(octave_counts, observations, zeros);
    }
    const auto fit = sums.fit();
    if (!fit) {
      fail("no fit");  // unreachable: every value and the count were checked
    }
    return print(*fit, zeros, histogram);
  }

  int print_octaves(const qor::preston_octaves& o, std::uint64_t observations, std::uint64_t zeros) const {
    const auto fit = qor::fit_logarithmic_classes(o);
    if (!fit) {
      fail(no_class_fit_reason(qor::classes_of(o)));
    }
    std::string what = "Preston's octaves of " + counted(observations, "abundance");
    if (zeros > 0) {
      what += ", " + counted(zeros, "zero") + " skipped";
    }
    what += o.tiesplit ? ", ties split" : ", ties not split";
    return print_class_fit(*fit, what, level, alpha, true);
  }

  // Every number that is the fit's to the shortest digits that read back
  // as its double (its error to three); 1 - p beside p, and 1 - bound
  // beside the bounds, where they pass 0.99.
  int print(const qor::logarithmic_fit& f, std::uint64_t zeros,
            const qor::tools::value_histogram& histogram) const {
    std::printf("n = %s (species), sum of values = %s (individuals), mean %s\n",
                counted(f.count, "observation").c_str(), decimal(f.sum).c_str(), shortest(f.mean).c_str());
    if (zeros > 0) {
      std::printf("skipped %s (--skip-zeros)\n", counted(zeros, "zero").c_str());
    }
    std::printf("p = %s ± %.3g", shortest(f.p).c_str(), f.standard_error);
    if (f.p > 0.99) {
      std::printf(", 1 - p = %s", shortest(f.one_minus_p).c_str());
    }
    std::printf("\n");
    const auto ci = f.interval(level);
    const std::string percent = print_p_interval(ci, level);
    std::printf("Fisher's alpha = %s ± %.3g, %s interval [%s, %s]\n", shortest(f.fisher_alpha).c_str(),
                f.fisher_alpha_standard_error, percent.c_str(), shortest(ci.alpha_lower).c_str(),
                shortest(ci.alpha_upper).c_str());
    std::printf("log-likelihood %.17g\n\n", f.log_likelihood);
    if (!(f.p > 0.0)) {
      std::printf("no chi-square test: the fitted p is 0, at the boundary (every value is 1)\n");
      return exit_ok;
    }
    if (!(f.p < 1.0)) {
      std::printf("no chi-square test: the fitted p rounds to 1 (1 - p = %s)\n",
                  shortest(f.one_minus_p).c_str());
      return exit_ok;
    }
    auto bins = fit_bins(f);
    histogram.for_each([&bins](std::uint64_t k, std::uint64_t count) { bins.add(k, count); });
    return print_goodness_of_fit(bins, alpha, "observation");
  }
};

}  // namespace

int run_fit(const std::vector<std::string>& words, std::string* synopsis) {
  return run_command<fit_command>("fit", words, synopsis);
}

}  // namespace qor::cli
