// qor-logarithmic fit [FILE] [--counts | --column N] [--skip-zeros]
// [--level L] [--alpha A]: the maximum-likelihood p for a sample, its
// standard error and likelihood-ratio interval, Fisher's alpha, and the
// chi-square test of the fitted law.
//
// The sample is read once, in constant memory: the fit needs only the
// count, the exact sum and the sum of logarithms, and the test's bins (at
// most 30, cut at the fitted law's quantiles) a value_histogram of the
// values.  Nothing is printed until the whole input has been read and found
// good, so that bad input leaves standard output empty.
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.hpp"
#include "goodness_of_fit.hpp"
#include "output.hpp"
#include "qor/logarithmic_fit.hpp"
#include "report.hpp"

namespace qor::cli {

namespace {

// Whitespace-separated tokens of a stream, with the line each starts on and
// its field number there.  A UTF-8 byte-order mark at the start of the input
// is skipped.  Every byte that is not white space belongs to a token, NUL
// included; a token keeps its first 64 bytes for messages.
class token_reader {
 public:
  explicit token_reader(std::FILE* in) : in_(in) {}

  // The next token, or false at the end of input.
  bool next(std::string& token, bool& truncated, std::uint64_t& line, std::uint64_t& field) {
    token.clear();
    truncated = false;
    int c = get();
    while (c != EOF && is_space(c)) {
      if (c == '\n') {
        ++line_;
        field_ = 0;
      }
      c = get();
    }
    if (c == EOF) {
      return false;
    }
    line = line_;
    field = ++field_;
    while (c != EOF && !is_space(c)) {
      if (token.size() < 64) {
        token += static_cast<char>(c);
      } else {
        truncated = true;
      }
      c = get();
    }
    if (c == '\n') {
      ++line_;
      field_ = 0;
    }
    return true;
  }

  bool failed() const { return std::ferror(in_) != 0; }

 private:
  static bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  }
  int get() {
    while (next_ == end_) {
      end_ = std::fread(buffer_.data(), 1, buffer_.size(), in_);
      next_ = 0;
      if (end_ == 0) {
        return EOF;
      }
      // fread fills the whole buffer unless the input ends, so a mark at the
      // start is in the first read whole.
      if (first_read_) {
        first_read_ = false;
        if (end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) {
          next_ = 3;
        }
      }
    }
    return static_cast<unsigned char>(buffer_[next_++]);
  }

  std::FILE* in_;
  std::array<char, 1 << 16> buffer_{};
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  std::uint64_t line_ = 1;
  std::uint64_t field_ = 0;
  bool first_read_ = true;
};

// A token as a message shows it: printable ASCII as it is, a backslash
// doubled, every other byte (NUL, ESC, BEL, bytes of UTF-8) as \xHH, so that
// nothing reaches the terminal but text, and a cut token ends in "...".
std::string shown(const std::string& token, bool truncated = false) {
  static const char hex[] = "0123456789abcdef";
  std::string text;
  for (const char ch : token) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == '\\') {
      text += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7f) {
      text += ch;
    } else {
      text += "\\x";
      text += hex[byte >> 4];
      text += hex[byte & 15];
    }
  }
  return truncated ? text + "..." : text;
}

enum class number { ok, not_whole, too_large };

// A whole number in digits, up to 2^64 - 1.
number parse_count(const std::string& token, std::uint64_t& value) {
  if (token.empty()) {
    return number::not_whole;
  }
  std::uint64_t x = 0;
  bool overflow = false;
  for (const char ch : token) {
    if (ch < '0' || ch > '9') {
      return number::not_whole;
    }
    const auto digit = static_cast<std::uint64_t>(ch - '0');
    if (x > (UINT64_MAX - digit) / 10) {
      overflow = true;
    } else {
      x = x * 10 + digit;
    }
  }
  value = x;
  return overflow ? number::too_large : number::ok;
}

// The decimal digits of a 128-bit number, by long division in 32-bit digits.
std::string decimal(qor::uint128_words x) {
  std::string digits;
  do {
    std::uint64_t rest = 0;
    std::uint32_t parts[4] = {static_cast<std::uint32_t>(x.high >> 32), static_cast<std::uint32_t>(x.high),
                              static_cast<std::uint32_t>(x.low >> 32), static_cast<std::uint32_t>(x.low)};
    for (auto& part : parts) {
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

struct fit_command {
  std::string path;
  bool counts = false;
  std::uint64_t column = 0;  // 0: every token is a value
  bool skip_zeros = false;
  double level = 0.95;
  alpha_option alpha{0.05, false};  // a fit is judged at 5%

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
  }

  static std::string at(std::uint64_t line) { return "line " + std::to_string(line) + ": "; }

  [[noreturn]] static void bad_input(std::uint64_t line, const std::string& token, bool truncated,
                                     const std::string& expected) {
    // A word on the first line is most often a table's header, or a
    // comment: say how to drop it.
    const bool word =
        !token.empty() && (std::isalpha(static_cast<unsigned char>(token[0])) != 0 || token[0] == '#');
    fail(at(line) + "'" + shown(token, truncated) + "' is not " + expected +
         (line == 1 && word ? "; fit reads numbers only: drop a header or comment line, e.g. with tail -n +2"
                            : ""));
  }

  // A value, or a count: digits up to 2^64 - 1, never capped.
  static std::uint64_t whole(std::uint64_t line, const std::string& token, bool truncated,
                             const std::string& expected) {
    std::uint64_t x = 0;
    switch (parse_count(token, x)) {
      case number::ok:
        return x;
      case number::too_large:
        fail(at(line) + "'" + shown(token, truncated) + "' is beyond 2^64 - 1 = 18446744073709551615");
      case number::not_whole:
        break;
    }
    bad_input(line, token, truncated, expected);
  }

  int run() const {
    if (counts && column != 0) {
      fail("--counts reads \"value count\" lines, --column N one value from each line: choose one");
    }
    std::FILE* in = stdin;
    if (!path.empty() && path != "-") {
      in = std::fopen(path.c_str(), "rb");
      if (in == nullptr) {
        fail("cannot open '" + shown(path) + "': " + std::strerror(errno));
      }
    }
    qor::logarithmic_sums sums;
    qor::tools::value_histogram histogram;  // for the chi-square test's bins
    token_reader reader(in);
    const bool progress = isatty(STDERR_FILENO) == 1;
    std::string token;
    bool truncated = false;
    std::uint64_t line = 0;
    std::uint64_t field = 0;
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
      sums.add(value, times);
      histogram.add(value, times);
      observations += times;
      if (progress && (observations >> 24) != ((observations - times) >> 24)) {
        std::fprintf(stderr, "\rread %" PRIu64 " observations", observations);
      }
    };
    // --counts and --column: the fields of the current line, checked when
    // it ends.
    std::string fields[2];
    bool field_truncated[2] = {false, false};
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
        record(field_line,
               whole(field_line, fields[0], field_truncated[0],
                     "a whole number (--column " + std::to_string(column) + ")"),
               1);
      } else {
        if (field_count != 2) {
          fail(at(field_line) + "expected \"value count\", found only '" +
               shown(fields[0], field_truncated[0]) + "'");
        }
        const std::uint64_t value =
            whole(field_line, fields[0], field_truncated[0], "a value (a positive whole number)");
        const std::uint64_t times =
            whole(field_line, fields[1], field_truncated[1], "a count (a whole number)");
        record(field_line, value, times);
      }
      field_count = 0;
    };
    while (reader.next(token, truncated, line, field)) {
      if (!counts && column == 0) {
        record(line, whole(line, token, truncated, "a positive whole number"), 1);
        continue;
      }
      if (field == 1) {
        finish_line();
        field_line = line;
      }
      field_count = field;
      if (counts) {
        if (field == 3) {
          fail(at(line) + "expected \"value count\", found a third field '" + shown(token, truncated) + "'");
        }
        fields[field - 1] = token;
        field_truncated[field - 1] = truncated;
      } else if (field == column) {
        fields[0] = token;
        field_truncated[0] = truncated;
      }
    }
    finish_line();
    if (progress && observations >= (1U << 24)) {
      std::fprintf(stderr, "\r%40s\r", "");
    }
    const bool read_failed = reader.failed();
    if (in != stdin) {
      std::fclose(in);
    }
    if (read_failed) {
      fail("cannot read " +
           (path.empty() || path == "-" ? std::string("standard input") : "'" + shown(path) + "'"));
    }
    if (observations == 0) {
      fail(zeros > 0 ? "no observations: every value is 0 (skipped)"
           : counts  ? "no observations: the input holds no \"value count\" line with a count above 0"
                     : "no observations: the input is empty");
    }
    const auto fit = sums.fit();
    if (!fit) {
      fail("no fit");  // unreachable: every value and the count were checked
    }
    return print(*fit, zeros, histogram);
  }

  // p's bounds to 10 digits, and those of 1 - p beside them where p is near 1.
  int print(const qor::logarithmic_fit& f, std::uint64_t zeros,
            const qor::tools::value_histogram& histogram) const {
    const bool near_one = f.p > 0.99;
    std::printf("n = %s (species), sum of values = %s (individuals), mean %s\n",
                counted(f.count, "observation").c_str(), decimal(f.sum).c_str(), shortest(f.mean).c_str());
    if (zeros > 0) {
      std::printf("skipped %s (--skip-zeros)\n", counted(zeros, "zero").c_str());
    }
    std::printf("p = %s ± %.3g", shortest(f.p).c_str(), f.standard_error);
    if (near_one) {
      std::printf(", 1 - p = %s", shortest(f.one_minus_p).c_str());
    }
    std::printf("\n");
    const auto ci = f.interval(level);
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.6g%%", 100.0 * level);
    std::printf("%s likelihood-ratio interval: p in [%.10g, %.10g]", percent, ci.p_lower, ci.p_upper);
    if (near_one) {
      std::printf(", 1 - p in [%.6g, %.6g]", ci.one_minus_p_upper, ci.one_minus_p_lower);
    }
    std::printf("\n");
    std::printf("Fisher's alpha = %.10g ± %.3g, %s interval [%.10g, %.10g]\n", f.fisher_alpha,
                f.fisher_alpha_standard_error, percent, ci.alpha_lower, ci.alpha_upper);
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
    // The bins of `check`, cut at the fitted law's quantiles, less one
    // degree of freedom for the fitted p.
    auto bins = qor::tools::logarithmic_bins::by_quantiles(f.p, f.count, 5.0, 30,
                                                           &qor::tools::value_histogram::last_of_bucket);
    bins.set_fitted_parameters(1);
    histogram.for_each([&bins](std::uint64_t k, std::uint64_t count) { bins.add(k, count); });
    return print_goodness_of_fit(bins, alpha, "observation");
  }
};

}  // namespace

int run_fit(const std::vector<std::string>& words, std::string* synopsis) {
  return run_command<fit_command>("fit", words, synopsis);
}

}  // namespace qor::cli
