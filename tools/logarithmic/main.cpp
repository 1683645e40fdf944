// qor-logarithmic: the logarithmic distribution on the command line.
//
//   qor-logarithmic SUBCOMMAND ARGUMENTS...
//
// main only dispatches: each subcommand lives in a file of its own and
// declares its arguments to the shared parser (arguments.hpp).
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "commands.hpp"
#include "output.hpp"

#ifndef QOR_VERSION
// The fallback must stay a string literal, because dispatch passes it to printf for a %s.
#define QOR_VERSION "unknown"
#endif

namespace qor::cli {

// Recording given beside the value lets a seed of 0, which is in range, count as a choice; get()
// would otherwise be unable to tell it from no seed.
void seed_option::declare(arguments& args) {
  args.option("--seed", "S", [this](const std::string& t) {
    value = parse_whole("S", t, 0, UINT64_MAX, "a whole number from 0 to 18446744073709551615");
    given = true;
  });
}

// Without --seed, the first call draws a random seed and keeps it, so later calls return the same
// number and a seed that has been printed is the one the draws use. Call it only after the
// arguments are parsed.
std::uint64_t seed_option::get() {
  if (!given) {
    std::random_device device;
    // Each half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // With 32-bit draws the halves do not overlap, so the XOR simply joins them and the order of
    // the two calls does not matter.
    value = (static_cast<std::uint64_t>(device()) << 32) ^ static_cast<std::uint64_t>(device());
    given = true;
  }
  return value;
}

// The handlers capture this, so the object must stay at the same address until parsing is over.
// The seed's option is declared last, through seed_option.
void draws_option::declare(arguments& args) {
  args.positional("P", [this](const std::string& t) { p = parse_p(t); });
  args.option("--count", "N", [this](const std::string& t) {
    count = parse_whole("N", t, 1, UINT64_MAX, "a positive whole number");
  });
  seed.declare(args);
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its order is the order of the usage lines, the help entries and the names in error
// messages, and dispatch looks subcommands up in it.
const std::vector<command>& commands() {
  static const std::vector<command> table = {
      {"sample", "print N variates (default 10), one per line", run_sample},
      {"pmf", "print k and P(k) for k = 1 .. K (default 10), to full precision", run_pmf},
      {"check",
       "draw N variates (default 1000000) and compare their frequencies with P(k)\n"
       "in a table and by a chi-square test; with --alpha A the exit status is 1\n"
       "when the test rejects at level A",
       run_check},
      {"cdf", "print k, P(X <= k) and P(X > k) for k = 1 .. K (default 10)", run_cdf},
      {"quantile",
       "print the smallest k with P(X <= k) >= U for each U; with --upper, the\n"
       "smallest k with P(X > k) <= U, exact however small U is",
       run_quantile},
      {"stats",
       "print the mean, variance, standard deviation, skewness, excess kurtosis,\n"
       "entropy, mode, median and the 0.99 and 1 - 1e-6 quantiles",
       run_stats},
      {"fit",
       "fit p by maximum likelihood to the positive whole numbers in FILE (or\n"
       "standard input), one per observation: the abundance of each species, or\n"
       "with --column N the N-th field of each line (\"Poa_annua,12\": --column 2).\n"
       "--counts reads lines of \"value count\", how many observations had each\n"
       "value (\"1 120\": 120 species of one individual), not \"species abundance\".\n"
       "Zeros are refused, or with --skip-zeros skipped and counted.  Prints n, the\n"
       "sum of the values, p with its standard error and likelihood-ratio interval\n"
       "at level L (default 0.95), Fisher's alpha, the log-likelihood, and the\n"
       "chi-square test of the fitted law (verdict at A, default 0.05).\n"
       "Fields are separated by white space, commas, semicolons or tabs: SEP\n"
       "(--separator) is ',', ';', tab, whitespace or auto, the default: a tab on\n"
       "the first line of data (past the --header line) makes a tab-separated\n"
       "file, else a ';', else a ','.  Fields may be quoted as in CSV (\"Poa annua,\n"
       "L.\", with \"\" for a quote); CRLF line ends are read.  --header skips a\n"
       "first line of names.\n"
       "--by-row fits each line of a table as a sample, --by-column each column;\n"
       "zeros, absent species, are skipped.  The first field of each line names\n"
       "the row's sample (--by-row) or species (--by-column), decided once for\n"
       "the file: with --names, under a header whose first field is empty or\n"
       "that has one field fewer (as pandas and R write row names), or where the\n"
       "first line's is not a number or is quoted (as R's write.csv writes row\n"
       "names); the --header line names the columns, and under it every line has\n"
       "the first line's fields.  A value may be written 12.0 or 1e3.  Prints\n"
       "a tab-separated line per sample: sample, n, individuals, p,\n"
       "one_minus_p, p_se, alpha, alpha_se, alpha_low and alpha_high (the\n"
       "interval at L), p_value (the chi-square test's), each number to the\n"
       "digits that read back as its double; a sample with no value above 0\n"
       "has nan and a warning, or with --strict is an error.\n"
       "--octaves fits the Preston octaves of the abundances read as above (octave\n"
       "0 is 1, octave j the abundances 2^(j-1) + 1 .. 2^j), a species at 2^j\n"
       "counting half in octave j and half in j + 1 unless --no-tiesplit.\n"
       "--classes reads lines of \"edge count\": the first abundance of a class\n"
       "and its species (\"5 6\": 6 species of 5 to the next edge less 1; counts\n"
       "may be fractional), edges increasing from 1; the last class is open\n"
       "unless a last line gives only an edge, which ends it.  --tiesplit\n"
       "counts half of each class's last abundance in the next, as octaves with\n"
       "ties split.  Both print n, p, the interval at L, alpha, the\n"
       "log-likelihood, the classes' observed and expected species, and Pearson's\n"
       "chi-square over classes merged to expect at least 5 (verdict at A)",
       run_fit},
  };
  return table;
}

namespace {

// A synopsis cut before an option where a line would pass 80 columns, the
// lines after the first indented by `indent`.
std::string wrapped(const std::string& synopsis, std::size_t indent) {
  std::string out;
  std::size_t column = indent;
  std::size_t start = 0;
  while (start < synopsis.size()) {
    // The search begins one past start because every piece after the first itself begins with "
    // [". Searching from start would find that same position, give an empty word and never
    // advance. "P [--count N] [--seed S]" is taken as "P", " [--count N]" and " [--seed S]".
    std::size_t end = synopsis.find(" [", start + 1);
    end = end == std::string::npos ? synopsis.size() : end;
    const std::string word = synopsis.substr(start, end - start);
    // The first piece is never moved to a new line: it has no leading space for substr(1) to drop.
    // A piece too long for a line of its own is left whole.
    if (column + word.size() > 80 && !out.empty()) {
      out += "\n" + std::string(indent, ' ') + word.substr(1);
      // The dropped space is not counted: with an indent of 30, " [--seed S]" has 11 characters
      // and leaves the column at 40.
      column = indent + word.size() - 1;
    } else {
      out += word;
      column += word.size();
    }
    start = end;
  }
  return out;
}

void print_help() {
  std::string text = "usage:";
  for (const auto& c : commands()) {
    std::string synopsis;
    // A non-null synopsis asks the subcommand for its usage text instead of a run, so the empty
    // word list is not treated as missing arguments.
    c.run({}, &synopsis);
    // Only the first usage line follows "usage:" directly. Its six characters and one space match
    // the seven spaces that lead the other lines.
    const std::string lead = (text == "usage:" ? " " : "       ") + std::string("qor-logarithmic ");
    // Continued lines start under the subcommand's first argument.
    const std::size_t indent = std::strlen("       qor-logarithmic ") + std::strlen(c.name) + 1;
    text += lead + wrapped(synopsis, indent) + "\n";
  }
  text +=
      "       qor-logarithmic --help | --version\n"
      "\n"
      "The logarithmic distribution P(k) = p^k / (k log(1 / (1 - p))), k = 1, 2, ...\n\n";
  for (const auto& c : commands()) {
    std::string help = c.help;
    std::string indented;
    for (const char ch : help) {
      indented += ch;
      if (ch == '\n') {
        // Twelve spaces are the two before the name plus the ten of the name column, so continued
        // help lines align with the first.
        indented += "            ";
      }
    }
    // Names must be shorter than ten characters to leave a gap: "pmf" gets seven spaces. Beyond
    // ten the unsigned subtraction would wrap and the string constructor would throw.
    text += "  " + std::string(c.name) + std::string(10 - std::strlen(c.name), ' ') + indented + "\n";
  }
  text +=
      "\n"
      "P is a number with 0 < P < 1, U and A numbers from 0 to 1.  N, K and S are\n"
      "whole numbers up to 18446744073709551615, in digits or in exact scientific\n"
      "notation (1e7); variates and quantiles are whole numbers in the same range,\n"
      "and the quantile of 1 (with --upper, of 0) is infinity.  Draws come from\n"
      "std::mt19937_64 seeded with S, or with a random seed that check prints first;\n"
      "the same seed repeats the same draws.\n"
      "\n"
      "Exit status: 0 on success, 1 when a write fails or a test rejects at --alpha,\n"
      "2 on bad usage or bad input (for fit, one line naming the line and the token;\n"
      "fit --by-row prints each row's line as the row ends, so bad input ends the\n"
      "table there).\n";
  std::fputs(text.c_str(), stdout);
}

int dispatch(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  for (const auto& word : words) {
    // Help wins wherever it stands, even among a subcommand's arguments, and nothing else is then
    // parsed or run.
    if (word == "--help" || word == "-h") {
      print_help();
      return exit_ok;
    }
  }
  // Unlike --help, this counts only as the first word; after a subcommand it is passed on to that
  // subcommand.
  if (!words.empty() && words[0] == "--version") {
    std::printf("qor-logarithmic %s\n", QOR_VERSION);
    return exit_ok;
  }
  std::string names;
  for (const auto& c : commands()) {
    names += (names.empty() ? "" : ", ") + std::string(c.name);
  }
  // This has to come before the lookup, which reads words[0].
  if (words.empty()) {
    fail("missing subcommand: expected one of " + names + " (see --help)");
  }
  for (const auto& c : commands()) {
    if (words[0] == c.name) {
      return c.run(std::vector<std::string>(words.begin() + 1, words.end()), nullptr);
    }
  }
  // fail must not return: no status follows it here.
  fail("unknown subcommand '" + words[0] + "': expected one of " + names + " (see --help)");
}

}  // namespace

}  // namespace qor::cli

int main(int argc, char** argv) {
  int status = qor::cli::exit_ok;
  try {
    status = qor::cli::dispatch(argc, argv);
  } catch (const qor::cli::usage_error& error) {
    // Bad usage or input ends with status 2 whatever was already printed; finish_output is
    // bypassed, so it cannot replace that status.
    qor::cli::complain(error.message);
    return qor::cli::exit_usage;
  }
  // Buffered output may fail only when flushed, so the final status is settled here, after the
  // subcommand has returned.
  return qor::cli::finish_output(status);
}
