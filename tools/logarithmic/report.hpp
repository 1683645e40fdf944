// The observed-against-expected table and the chi-square test, printed by
// `check` (draws against P(k)) and by `fit` (a sample against the fitted law).
#ifndef QOR_TOOLS_LOGARITHMIC_REPORT_HPP
#define QOR_TOOLS_LOGARITHMIC_REPORT_HPP

#include <string>

#include "arguments.hpp"
#include "goodness_of_fit.hpp"
#include "qor/logarithmic_fit.hpp"

namespace qor::cli {

// --alpha A: the level at which a rejection makes the exit status 1.
struct alpha_option {
  double value = 0.001;  // for the wording only, unless given
  bool given = false;
  void declare(arguments& args);
};

// Prints the table of bins, the statistic and a one-line verdict.  Returns
// exit_failure when --alpha was given and the test rejects at that level,
// else exit_ok.  `unit` names what was counted ("draw", "observation").
int print_goodness_of_fit(const qor::tools::logarithmic_bins& fit, const alpha_option& alpha,
                          const std::string& unit = "draw");

// The line of a fit's likelihood-ratio interval of p at `level`, with that
// of 1 - p beside it where the upper bound passes 0.99 (its digits are
// then 1 - p's own); returns the level as printed ("95%"), for the lines
// that follow.
std::string print_p_interval(const qor::logarithmic_interval& ci, double level);

}  // namespace qor::cli

#endif  // QOR_TOOLS_LOGARITHMIC_REPORT_HPP
