// qor-logarithmic fit [FILE] [--counts] [--alpha A]: the maximum-likelihood
// p for a sample, its standard error, Fisher's alpha, and the chi-square
// test of the fitted law.
//
// The sample is read once, in constant memory: the fit needs only the
// count, the sum and the sum of logarithms, and the test's bins (at most 30,
// the tail included) only the counts of the values below 64 and of the rest.
// Nothing is printed until the whole input has been read and found good, so
// that bad input leaves standard output empty.
#include <unistd.h>

#include <array>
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

// Whitespace-separated tokens of a stream, with the line each starts on.
class token_reader {
 public:
  explicit token_reader(std::FILE* in) : in_(in) {}

  // The next token, or false at the end of input.  `line` is the token's
  // line, `new_line` whether it is the first token of that line.
  bool next(std::string& token, std::uint64_t& line, bool& new_line) {
    token.clear();
    int c = get();
    while (c != EOF && is_space(c)) {
      if (c == '\n') {
        ++line_;
        at_line_start_ = true;
      }
      c = get();
    }
    if (c == EOF) {
      return false;
    }
    line = line_;
    new_line = at_line_start_;
    at_line_start_ = false;
    while (c != EOF && !is_space(c)) {
      if (token.size() < 64) {  // long enough to show in a message
        token += static_cast<char>(c);
      }
      c = get();
    }
    if (c == '\n') {
      ++line_;
      at_line_start_ = true;
    }
    return true;
  }

  bool failed() const { return std::ferror(in_) != 0; }

 private:
  static bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  }
  int get() {
    if (next_ == end_) {
      end_ = std::fread(buffer_.data(), 1, buffer_.size(), in_);
      next_ = 0;
      if (end_ == 0) {
        return EOF;
      }
    }
    return static_cast<unsigned char>(buffer_[next_++]);
  }

  std::FILE* in_;
  std::array<char, 1 << 16> buffer_{};
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  std::uint64_t line_ = 1;
  bool at_line_start_ = true;
};

// A whole number in digits, from `least` to 2^64 - 1.
bool parse_count(const std::string& token, std::uint64_t least, std::uint64_t& value) {
  if (token.empty() || token.size() > 20) {
    return false;
  }
  std::uint64_t x = 0;
  for (const char ch : token) {
    if (ch < '0' || ch > '9') {
      return false;
    }
    const auto digit = static_cast<std::uint64_t>(ch - '0');
    if (x > (UINT64_MAX - digit) / 10) {
      return false;
    }
    x = x * 10 + digit;
  }
  value = x;
  return x >= least;
}

constexpr std::size_t counted_values = 64;  // more than the test's bins

struct fit_command {
  std::string path;
  bool counts = false;
  alpha_option alpha;

  void declare(arguments& args) {
    args.positional(
        "FILE", [this](const std::string& t) { path = t; }, true);
    args.flag("--counts", [this] { counts = true; });
    alpha.declare(args);
  }

  [[noreturn]] static void bad_input(std::uint64_t line, const std::string& token,
                                     const std::string& expected) {
    fail("line " + std::to_string(line) + ": '" + token + "' is not " + expected);
  }

  int run() const {
    std::FILE* in = stdin;
    if (!path.empty() && path != "-") {
      in = std::fopen(path.c_str(), "rb");
      if (in == nullptr) {
        fail("cannot open '" + path + "': " + std::strerror(errno));
      }
    }
    qor::detail::logarithmic_sample_sums sums;
    std::array<std::uint64_t, counted_values + 1> histogram{};  // the last counts every value beyond
    token_reader reader(in);
    const bool progress = isatty(STDERR_FILENO) == 1;
    std::string token;
    std::uint64_t line = 0;
    bool new_line = false;
    std::uint64_t observations = 0;
    const auto record = [&](std::uint64_t value, std::uint64_t times) {
      sums.add(value, times);
      histogram[value < counted_values ? value : counted_values] += times;
      observations += times;
      if (progress && (observations >> 24) != ((observations - times) >> 24)) {
        std::fprintf(stderr, "\rread %" PRIu64 " observations", observations);
      }
    };
    // --counts: the fields of the current line, checked when it ends.
    std::string fields[2];
    int field_count = 0;
    std::uint64_t field_line = 0;
    const auto finish_line = [&] {
      if (field_count == 0) {
        return;
      }
      if (field_count != 2) {
        fail("line " + std::to_string(field_line) + ": expected \"value count\", found only '" + fields[0] +
             "'");
      }
      std::uint64_t value = 0;
      std::uint64_t times = 0;
      if (!parse_count(fields[0], 1, value)) {
        bad_input(field_line, fields[0], "a value (a positive whole number below 2^64)");
      }
      if (!parse_count(fields[1], 0, times)) {
        bad_input(field_line, fields[1], "a count (a whole number below 2^64)");
      }
      record(value, times);
      field_count = 0;
    };
    while (reader.next(token, line, new_line)) {
      if (!counts) {
        std::uint64_t value = 0;
        if (!parse_count(token, 1, value)) {
          bad_input(line, token, "a positive whole number below 2^64");
        }
        record(value, 1);
        continue;
      }
      if (new_line) {
        finish_line();
        field_line = line;
      }
      if (field_count == 2) {
        fail("line " + std::to_string(line) + ": expected \"value count\", found a third field '" + token +
             "'");
      }
      fields[field_count++] = token;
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
      fail("cannot read " + (path.empty() || path == "-" ? std::string("standard input") : "'" + path + "'"));
    }
    if (observations == 0) {
      fail(counts ? "no observations: the input holds no \"value count\" line with a count above 0"
                  : "no observations: the input is empty");
    }
    const auto fit = qor::detail::fit_from_sums(sums);
    if (!fit) {
      fail("no fit");  // unreachable: every value was checked
    }
    return print(*fit, histogram);
  }

  int print(const qor::logarithmic_fit& f,
            const std::array<std::uint64_t, counted_values + 1>& histogram) const {
    std::printf("n %" PRIu64 ", mean %.17g\n", f.count, f.mean);
    const double z = 1.959963984540054;  // the 0.975 quantile of the normal law
    const double low = std::fmax(0.0, f.p - z * f.standard_error);
    const double high = std::fmin(1.0, f.p + z * f.standard_error);
    std::printf("p = %.10g ± %.3g, 95%% interval [%.10g, %.10g]\n", f.p, f.standard_error, low, high);
    std::printf("Fisher's alpha = %.10g ± %.3g\n", f.fisher_alpha, f.fisher_alpha_standard_error);
    std::printf("log-likelihood %.17g\n\n", f.log_likelihood);
    if (!(f.p > 0.0 && f.p < 1.0)) {
      std::printf("no chi-square test: the fitted p is %s, at the boundary\n", shortest(f.p).c_str());
      return exit_ok;
    }
    qor::tools::logarithmic_bins bins(f.p, f.count, 5.0, 30);
    bins.set_fitted_parameters(1);
    for (std::size_t k = 1; k <= counted_values; ++k) {
      bins.add(k, histogram[k]);
    }
    return print_goodness_of_fit(bins, alpha);
  }
};

}  // namespace

int run_fit(const std::vector<std::string>& words, std::string* synopsis) {
  return run_command<fit_command>("fit", words, synopsis);
}

}  // namespace qor::cli
