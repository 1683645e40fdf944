// qor-logarithmic: draw from, tabulate and check the logarithmic distribution.
//
//   qor-logarithmic sample P [--count N] [--seed S]
//   qor-logarithmic pmf P [--kmax K]
//   qor-logarithmic check P [--count N] [--seed S]
//
// Draws come from std::mt19937_64 seeded with S through qor_ran_logarithmic;
// the same seed gives the same draws.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "goodness_of_fit.hpp"
#include "qor/rng_view.hpp"
#include "qor_randist.h"

namespace {

// Command-line front end in one pass: main answers a help request first, then parse turns the
// arguments into an options value or throws usage_error, and the command stored there picks
// run_sample, run_pmf or run_check. The runners do no checking of their own and rely on the ranges
// parse enforced. Sampling and checking each seed a fresh engine from the options and draw through
// a view of it, so equal seed and P give the same sequence in both. Results go to standard output,
// while errors and progress go to standard error.
constexpr const char* usage =
    "usage: qor-logarithmic sample P [--count N] [--seed S]\n"
    "       qor-logarithmic pmf P [--kmax K]\n"
    "       qor-logarithmic check P [--count N] [--seed S]\n"
    "\n"
    "The logarithmic distribution P(k) = p^k / (k log(1 / (1 - p))), k = 1, 2, ...\n"
    "\n"
    "  sample  print N variates (default 10), one per line\n"
    "  pmf     print k and P(k) for k = 1 .. K (default 10), to full precision\n"
    "  check   draw N variates (default 1000000), compare their frequencies with\n"
    "          P(k) in a table and by a chi-square test\n"
    "\n"
    "P is a number with 0 < P < 1; N and K are positive integers (K at most\n"
    "4294967295); S is an integer from 0 to 18446744073709551615.  Draws come\n"
    "from std::mt19937_64 seeded with S, or with a random seed that is printed\n"
    "by check; the same seed repeats the same draws.\n";

// Exit status for bad input.
constexpr int bad_usage = 2;

// Thrown by fail and caught in main, which puts the program's name before the message and exits
// with bad_usage.
struct usage_error {
  std::string message;
};

// Being noreturn, it lets the parsers call it in the middle of a check and carry on below as if
// the input were good.
[[noreturn]] void fail(const std::string& message) { throw usage_error{message}; }

// The whole text must be consumed, so "0.5x" fails because end stops at the x.
double parse_p(const char* text) {
  const std::string what = "invalid P '" + std::string(text) + "': expected a number with 0 < P < 1";
  // strtod skips leading white space by itself, so " 0.5" has to be turned away before the call.
  if (*text == '\0' || std::isspace(static_cast<unsigned char>(*text))) {
    fail(what);
  }
  char* end = nullptr;
  const double p = std::strtod(text, &end);
  // The range is written as a negated conjunction so that a NaN, for which both comparisons are
  // false, is rejected too.
  if (*end != '\0' || !(p > 0.0 && p < 1.0)) {
    fail(what);
  }
  return p;
}

// A decimal integer in [min, max], digits only.
std::uint64_t parse_integer(const char* name, const char* text, std::uint64_t min, std::uint64_t max,
                            const char* accepted) {
  const std::string what = std::string("invalid ") + name + " '" + text + "': expected " + accepted;
  if (*text == '\0') {
    fail(what);
  }
  std::uint64_t value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') {
      fail(what);
    }
    const auto digit = static_cast<std::uint64_t>(*c - '0');
    // Tests before multiplying, since unsigned arithmetic would wrap silently. With value
    // 1844674407370955161 a next digit of 5 gives exactly UINT64_MAX and passes; for 6 the bound
    // drops to 1844674407370955160 and the text is refused.
    if (value > (UINT64_MAX - digit) / 10) {
      fail(what);
    }
    value = value * 10 + digit;
  }
  if (value < min || value > max) {
    fail(what);
  }
  return value;
}

// The has_ flags record what was given: the default count depends on the command, and 0 is a valid
// seed, so neither value can itself stand for "not given".
struct options {
  std::string command;
  double p = 0.0;
  std::uint64_t count = 0;
  bool has_count = false;
  std::uint64_t kmax = 10;
  std::uint64_t seed = 0;
  bool has_seed = false;
};

// Looks at every argument and runs before parse, so a help request wins even when the rest of the
// line is invalid.
bool wants_help(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      return true;
    }
  }
  return false;
}

// Expects the command, then P, then options in any order; a repeated option keeps its last value.
options parse(int argc, char** argv) {
  options opt;
  if (argc < 2) {
    fail("missing subcommand: expected sample, pmf or check (see --help)");
  }
  opt.command = argv[1];
  const bool draws = opt.command == "sample" || opt.command == "check";
  if (!draws && opt.command != "pmf") {
    fail("unknown subcommand '" + opt.command + "': expected sample, pmf or check (see --help)");
  }
  if (argc < 3) {
    fail("missing P after '" + opt.command + "': expected a number with 0 < P < 1");
  }
  opt.p = parse_p(argv[2]);
  for (int i = 3; i < argc; ++i) {
    std::string name = argv[i];
    std::string value;
    const auto eq = name.find('=');
    // Splits "--count=5" into the name "--count" and the value "5"; value must be copied before
    // name is cut. An empty value, as in "--count=", is left for parse_integer to refuse.
    if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    } else if (name.rfind("--", 0) == 0 && i + 1 < argc) {
      // Takes the next argument whatever it looks like, so in "--count --seed" the text "--seed"
      // becomes the value and fails as a number.
      value = argv[++i];
    } else if (name.rfind("--", 0) == 0) {
      fail("missing value after '" + name + "'");
    } else {
      fail("unexpected argument '" + name + "': expected options of " + opt.command + " (see --help)");
    }
    if (draws && name == "--count") {
      opt.count = parse_integer("N", value.c_str(), 1, UINT64_MAX, "a positive integer");
      opt.has_count = true;
    } else if (draws && name == "--seed") {
      opt.seed =
          parse_integer("S", value.c_str(), 0, UINT64_MAX, "an integer from 0 to 18446744073709551615");
      opt.has_seed = true;
    } else if (!draws && name == "--kmax") {
      // The upper limit keeps k within 32 bits, which the cast to unsigned in run_pmf depends on.
      opt.kmax = parse_integer("K", value.c_str(), 1, UINT32_MAX, "a positive integer up to 4294967295");
    } else {
      fail("unknown option '" + name + "' for " + opt.command +
           (draws ? ": expected --count or --seed" : ": expected --kmax"));
    }
  }
  if (!opt.has_count) {
    opt.count = opt.command == "check" ? 1000000 : 10;
  }
  if (!opt.has_seed) {
    std::random_device device;
    // Each call yields 32 bits, so two are joined to reach the full range of seeds.
    opt.seed = (static_cast<std::uint64_t>(device()) << 32) ^ static_cast<std::uint64_t>(device());
  }
  return opt;
}

int run_sample(const options& opt) {
  std::mt19937_64 engine(opt.seed);
  const qor::rng_view view(engine);
  for (std::uint64_t i = 0; i < opt.count; ++i) {
    std::printf("%u\n", qor_ran_logarithmic(view.handle(), opt.p));
  }
  return 0;
}

int run_pmf(const options& opt) {
  // k is 64 bits wide so that the loop still ends when kmax is 4294967295; a 32-bit counter would
  // wrap to 0.
  for (std::uint64_t k = 1; k <= opt.kmax; ++k) {
    std::printf("%" PRIu64 " %.17g\n", k, qor_ran_logarithmic_pdf(static_cast<unsigned>(k), opt.p));
  }
  return 0;
}

// The shortest decimal that reads back as x.
std::string shortest(double x) {
  char text[32];
  // Seventeen significant digits identify any double, so the last round always leaves a usable
  // text; 0.3 stops at one digit.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, x);
    if (std::strtod(text, nullptr) == x) {
      break;
    }
  }
  return text;
}

// The tail is tested first because its last_k is a marker rather than a value to print. Labels
// come out as "3", "10-12" or ">=31".
std::string bin_label(const qor::tools::fit_bin& bin) {
  if (bin.last_k == qor::tools::tail_end) {
    return ">=" + std::to_string(bin.first_k);
  }
  if (bin.first_k == bin.last_k) {
    return std::to_string(bin.first_k);
  }
  return std::to_string(bin.first_k) + "-" + std::to_string(bin.last_k);
}

// Observed frequency as a bar of '#', the expected one as a '|' mark; a bar
// longer than the width (the tail, for p near 1) is cut and ends in '>'.
std::string bar(double observed, double expected, double scale, int width) {
  const auto cells = static_cast<std::size_t>(width);
  // Capping at cells + 1 rather than cells keeps an overlong bar distinguishable from one that
  // just fits. With width 40 and scale 0.5, an observed 0.25 fills 20 cells and an expected 0.3
  // puts the mark at index 24, so the text is 25 long.
  const auto filled = std::min(static_cast<std::size_t>(std::lround(observed / scale * width)), cells + 1);
  const auto mark = static_cast<std::size_t>(std::lround(expected / scale * width));
  std::string text(std::min(std::max(filled, mark + 1), cells + 1), ' ');
  for (std::size_t i = 0; i < filled && i < text.size(); ++i) {
    text[i] = '#';
  }
  // Drawn after the '#' cells, so the mark stays visible inside a longer bar.
  if (mark < text.size()) {
    text[mark] = '|';
  }
  if (filled > cells || mark > cells) {
    text.back() = '>';
  }
  return text;
}

int run_check(const options& opt) {
  std::mt19937_64 engine(opt.seed);
  const qor::rng_view view(engine);
  qor::tools::logarithmic_fit fit(opt.p, opt.count, 5.0, 30);
  // step is 0 for counts under 100, but progress is then false and the && below never reaches the
  // remainder by zero.
  const bool progress = opt.count >= 10000000 && isatty(STDERR_FILENO) == 1;
  const std::uint64_t step = opt.count / 100;
  for (std::uint64_t i = 0; i < opt.count; ++i) {
    fit.add(qor_ran_logarithmic(view.handle(), opt.p));
    if (progress && (i + 1) % step == 0) {
      std::fprintf(stderr, "\rdrawing: %3" PRIu64 "%%", (i + 1) / step);
    }
  }
  if (progress) {
    // Overwrites the progress text with spaces and returns the cursor, so the table starts on a
    // clean line.
    std::fprintf(stderr, "\r              \r");
  }
  const double n = static_cast<double>(opt.count);
  // Bars are scaled to the largest bin of single values of k, not to the
  // tail, which for p near 1 holds most of the mass.
  double scale = 0.0;
  for (const auto& bin : fit.bins()) {
    // A lone bin is counted even if it is the tail; otherwise scale would stay 0 and bar would
    // divide by it.
    if (bin.last_k != qor::tools::tail_end || fit.bins().size() == 1) {
      scale = std::max({scale, bin.probability, static_cast<double>(bin.observed) / n});
    }
  }
  std::printf("logarithmic distribution, p = %s, %" PRIu64 " draws, seed %" PRIu64 "\n\n",
              shortest(opt.p).c_str(), opt.count, opt.seed);
  std::printf("%12s  %-12s  %-12s  observed #, expected |\n", "k", "expected", "observed");
  for (const auto& bin : fit.bins()) {
    const double observed = static_cast<double>(bin.observed) / n;
    std::printf("%12s  %-12.6g  %-12.6g  %s\n", bin_label(bin).c_str(), bin.probability, observed,
                bar(observed, bin.probability, scale, 40).c_str());
  }
  // A single bin leaves nothing to compare, so the statistic and p-value are printed only with at
  // least one degree of freedom.
  if (fit.degrees_of_freedom() == 0) {
    std::printf("\nno chi-square test: too few draws for two bins that each expect at least 5\n");
  } else {
    std::printf("\nchi-square %.4f, degrees of freedom %u, p-value %.4g\n", fit.chi_square(),
                fit.degrees_of_freedom(), fit.p_value());
  }
  std::printf("seed %" PRIu64 "\n", opt.seed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (wants_help(argc, argv)) {
    std::fputs(usage, stdout);
    return 0;
  }
  options opt;
  try {
    opt = parse(argc, argv);
  } catch (const usage_error& error) {
    std::fprintf(stderr, "qor-logarithmic: %s\n", error.message.c_str());
    return bad_usage;
  }
  if (opt.command == "sample") {
    return run_sample(opt);
  }
  if (opt.command == "pmf") {
    return run_pmf(opt);
  }
  // parse admits only three commands, so what remains here is check.
  return run_check(opt);
}
