// qor-logarithmic fit --classes [FILE] [--tiesplit]: the maximum-likelihood
// p of species counted in classes of abundance, read as lines of
// "edge count" (a class's first abundance and its species, in increasing
// order); the last class runs to infinity unless a last line gives only an
// edge, which closes it.  fit --octaves (fit.cpp) fits the Preston octaves
// of raw abundances and prints the same report.
#include "fit_classes.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "arguments.hpp"
#include "fit_input.hpp"
#include "output.hpp"

namespace qor::cli {

namespace {

// A count of species: a decimal number >= 0, fractional allowed (halves,
// as octaves with ties split count), with ',' as decimal mark where
// `decimal_comma`; no hex, inf or nan.
bool parse_species(std::string text, bool decimal_comma, double& value) {
  if (text.empty()) {
    return false;
  }
  bool digit = false;
  // The filter runs before strtod because strtod alone would also take "inf", "nan", hex and
  // leading blanks. A comma turned into a point can still fail later: "1.234,5" becomes "1.234.5",
  // where strtod stops at the second point.
  for (char& c : text) {
    if (decimal_comma && c == ',') {
      c = '.';
    }
    const bool numeral = std::isdigit(static_cast<unsigned char>(c)) != 0;
    digit = digit || numeral;
    if (!numeral && c != '.' && c != '+' && c != '-' && c != 'e' && c != 'E') {
      return false;
    }
  }
  char* end = nullptr;
  const double x = std::strtod(text.c_str(), &end);
  // A leftover tail ("1e", "1-2") leaves end short of the terminator, and an overflow such as
  // 1e999 comes back infinite; both are refused, and value is left untouched.
  if (!digit || *end != '\0' || !std::isfinite(x) || !(x >= 0.0)) {
    return false;
  }
  value = x + 0.0;  // -0 is 0
  return true;
}

// Labels the half-open range [first, end), which needs end > first: (4, 8) gives "4-7", (3, 4)
// gives "3", and an end of open_edge gives ">=4" for first = 4.
std::string range_label(std::uint64_t first, std::uint64_t end) {
  if (end == qor::open_edge) {
    return ">=" + std::to_string(first);
  }
  if (end - 1 == first) {
    return std::to_string(first);
  }
  return std::to_string(first) + "-" + std::to_string(end - 1);
}

// A count of species or an expectation: a whole number in its digits
// (20, not 2e+01, which is as short), any other to the shortest digits that
// read back.
std::string plain(double x) {
  // Below 2^53 a whole double prints exactly in at most 16 digits, so the buffer suffices; adding
  // 0.0 keeps a negative zero from printing as "-0".
  if (std::fabs(x) < 0x1p53 && std::floor(x) == x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", x + 0.0);
    return text;
  }
  return shortest(x);
}

}  // namespace

// Works by elimination once the fit has returned nothing: the last message is simply what remains
// when the first two cases don't hold, so another cause of a missing fit would need its own test
// above it.
std::string no_class_fit_reason(const qor::logarithmic_classes& classes) {
  double n = 0.0;
  for (std::size_t j = 0; j < classes.class_count; ++j) {
    n += classes.species[j];
  }
  if (!(n > 0.0)) {
    return "no fit: no class holds species (every count is 0)";
  }
  // One class over [1, infinity) has probability 1 whatever p is, so the likelihood is flat and
  // has no maximum to find.
  if (classes.class_count == 1 && classes.edges[0] == 1 && classes.edges[1] == qor::open_edge) {
    return "no fit: a single class of every abundance from 1 fits every p alike";
  }
  return "no fit: the likelihood rises all the way to p = 1 (the species lie too far out for any p below 1)";
}

// Prints from top to bottom as it goes, save for the table, whose rows are collected first so that
// the column widths are known. The verdict of the test is printed with or without --alpha, but
// only a given --alpha lets it change the exit status.
int print_class_fit(const qor::logarithmic_class_fit& f, const std::string& what, double level,
                    const alpha_option& alpha, bool octaves) {
  const auto& c = f.classes;
  std::printf("n = %s species in %s (%s)\n", plain(f.species).c_str(),
              counted(c.class_count, octaves ? "octave" : "class", octaves ? "" : "classes").c_str(),
              what.c_str());
  std::printf("p = %s ± %s", shortest(f.p).c_str(), shortest(f.standard_error).c_str());
  // Close to 1 the digits of p say little about the distance to 1, so the fit's own one_minus_p is
  // printed instead of a subtraction that would lose digits.
  if (f.p > 0.99) {
    std::printf(", 1 - p = %s", shortest(f.one_minus_p).c_str());
  }
  std::printf("\n");
  const auto ci = f.interval(level);
  const std::string percent = print_p_interval(ci, level);
  std::printf("Fisher's alpha = %s ± %s, %s interval [%s, %s]\n", shortest(f.fisher_alpha).c_str(),
              shortest(f.fisher_alpha_standard_error).c_str(), percent.c_str(),
              shortest(ci.alpha_lower).c_str(), shortest(ci.alpha_upper).c_str());
  std::printf("log-likelihood %s\n\n", shortest(f.log_likelihood).c_str());

  // The table: one line per class, and one for what the classes leave out
  // (below the first edge, above a closed last class), observed 0.
  struct row {
    std::string octave;
    std::string abundances;
    std::string observed;
    std::string expected;
  };
  std::vector<row> rows;
  for (std::size_t j = 0; j < c.class_count; ++j) {
    rows.push_back({std::to_string(j), range_label(c.edges[j], c.edges[j + 1]), plain(c.species[j]),
                    plain(f.expected_species(j))});
  }
  std::string outside;
  // Classes starting at 3 and closed by an edge of 16 give "1-2 and >=16"; classes that cover
  // everything from 1 to infinity leave this empty and get no extra row.
  if (c.edges[0] > 1) {
    outside = range_label(1, c.edges[0]);
  }
  if (c.edges[c.class_count] != qor::open_edge) {
    outside += (outside.empty() ? "" : " and ") + range_label(c.edges[c.class_count], qor::open_edge);
  }
  if (!outside.empty()) {
    rows.push_back({"", outside, "0", plain(f.expected_species_elsewhere())});
  }
  // The starting widths are the lengths of the four column titles, so a column is never narrower
  // than its title.
  std::size_t widths[4] = {6, 10, 8, 8};
  for (const auto& r : rows) {
    widths[0] = std::max(widths[0], r.octave.size());
    widths[1] = std::max(widths[1], r.abundances.size());
    widths[2] = std::max(widths[2], r.observed.size());
    widths[3] = std::max(widths[3], r.expected.size());
  }
  const auto line = [&](const std::string& a, const std::string& b, const std::string& o,
                        const std::string& e) {
    // Rows carry their index in either mode, but the column is shown for octaves alone, where the
    // number of the class has a meaning.
    if (octaves) {
      std::printf("%*s  ", static_cast<int>(widths[0]), a.c_str());
    }
    std::printf("%*s  %-*s  %s\n", static_cast<int>(widths[1]), b.c_str(), static_cast<int>(widths[2]),
                o.c_str(), e.c_str());
  };
  line("octave", "abundances", "observed", "expected");
  for (const auto& r : rows) {
    line(r.octave, r.abundances, r.observed, r.expected);
  }
  if (c.share > 0.0) {
    std::printf("(ties split: half of each class's last abundance is counted in the next class)\n");
  }
  std::printf("\n");
  const std::string groups = counted(f.chi_square_groups, "group", "groups");
  // Three groups leave 3 - 1 - 1 = 1 degree of freedom, one lost to the total and one to the
  // fitted p. Without any there is no p-value to compare, so this returns success even where
  // --alpha was given.
  if (f.degrees_of_freedom == 0) {
    std::printf(
        "no chi-square test: the classes, merged from the first until each expects at least 5 "
        "species, make %s, too few for a degree of freedom (3 needed)\n",
        groups.c_str());
    return exit_ok;
  }
  // The comparison is strict: a p-value equal to the level still counts as consistent.
  const bool rejected = f.p_value < alpha.value;
  std::printf("chi-square %s on %s (%s of classes that each expect at least 5 species)\n",
              shortest(f.chi_square).c_str(),
              counted(f.degrees_of_freedom, "degree of freedom", "degrees of freedom").c_str(),
              groups.c_str());
  std::printf("%s with P(k) at level %s: chi-square p-value %s\n", rejected ? "not consistent" : "consistent",
              shortest(alpha.value).c_str(), shortest(f.p_value).c_str());
  return rejected && alpha.given ? exit_failure : exit_ok;
}

// Gathers the fields of a line and handles them when the next line begins, since only then is it
// known whether the line held one field or two. The lines "1 20", "2 10" and "4" give edges {1, 2,
// 4} and species {20, 10}: class 1 and class 2-3, closed at 3.
int fit_classes(const class_options& options) {
  fit_input input(options.path, options.separator_given, options.header);
  std::vector<std::uint64_t> edges;
  std::vector<double> species;
  std::uint64_t previous_line = 0;  // the line of the last edge read
  std::uint64_t closing_line = 0;   // a line of an edge alone
  table_field fields[2];
  std::uint64_t field_count = 0;
  std::uint64_t record_line = 0;
  // Checks and stores the line gathered so far; does nothing before the first line, when
  // field_count is still 0.
  const auto finish_line = [&] {
    if (field_count == 0) {
      return;
    }
    // An edge alone can't be refused when it is read, as it may be the last line; it becomes an
    // error once another line follows.
    if (closing_line != 0) {
      fail(at(closing_line) + "an edge alone closes the last class, yet line " + std::to_string(record_line) +
           " follows it: expected \"edge count\"");
    }
    const std::uint64_t edge = input.whole(fields[0], "an edge (a whole number from 1)");
    // whole() accepts 0, which is no abundance here, so it is turned away separately with the same
    // wording.
    if (edge == 0) {
      input.bad(fields[0], "an edge (a whole number from 1)");
    }
    // The largest 64-bit value marks an open class, so as an ordinary edge it would silently turn
    // a closed class into an open one.
    if (edge == qor::open_edge) {
      fail(at(record_line) +
           "edge 18446744073709551615 = 2^64 - 1 is the open end: an edge is at most "
           "18446744073709551614");
    }
    // Equal edges are refused too: they would make an empty class, and range_label counts on each
    // end lying above its start.
    if (!edges.empty() && edge <= edges.back()) {
      fail(at(record_line) + "edge " + std::to_string(edge) + " is not above the edge before it, " +
           std::to_string(edges.back()) + " (line " + std::to_string(previous_line) +
           "): classes are given in increasing order");
    }
    edges.push_back(edge);
    previous_line = record_line;
    // Until a lone edge arrives, edges and species grow in step, one of each per line.
    if (field_count == 1) {
      closing_line = record_line;
    } else {
      double count = 0.0;
      if (!parse_species(fields[1].text, input.decimal_comma(), count)) {
        input.bad(fields[1], "a count of species (a number >= 0)");
      }
      species.push_back(count);
    }
    field_count = 0;
  };
  table_field field;
  while (input.next(field)) {
    // The order matters: finish_line reports and stores record_line for the line that has ended,
    // so it must run before the new line's number replaces it.
    if (field.number == 1) {
      finish_line();
      record_line = field.record_line;
    }
    // Must come before the store below, as fields has room for two.
    if (field.number == 3) {
      fail(at(field.line) + "expected \"edge count\", found a third field '" +
           shown(field.text.substr(0, 64), field.truncated || field.text.size() > 64) + "'");
    }
    fields[field.number - 1] = field;
    field_count = field.number;
  }
  // No further first field arrives to trigger the last line, so it is handled here.
  finish_line();
  // Called before the test for no classes, so that a failed read is reported as such and not as
  // empty input.
  input.finish();
  if (species.empty()) {
    fail(edges.empty() ? "no classes: the input holds no \"edge count\" line"
                       : "no classes: line " + std::to_string(closing_line) +
                             " gives only an edge, the end of a class that no line opens");
  }
  // Either way there is now one edge more than there are classes, as class j spans edges[j] to
  // edges[j + 1] - 1.
  if (closing_line == 0) {
    edges.push_back(qor::open_edge);
  }
  // Holds pointers into the two vectors, so neither may grow or go away while the classes are in
  // use.
  const qor::logarithmic_classes classes{edges.data(), species.data(), species.size(),
                                         options.tiesplit ? 0.5 : 0.0};
  const auto fit = qor::fit_logarithmic_classes(classes);
  if (!fit) {
    fail(no_class_fit_reason(classes));
  }
  std::string what =
      closing_line == 0 ? "the last open" : "the last closed at " + std::to_string(edges.back() - 1);
  if (options.tiesplit) {
    what += ", ties split";
  }
  return print_class_fit(*fit, what, options.level, options.alpha, false);
}

}  // namespace qor::cli
