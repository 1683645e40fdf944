// The observed-against-expected table and the chi-square test, printed by
// `check` (draws against P(k)) and by `fit` (a sample against the fitted law).
#ifndef QOR_TOOLS_LOGARITHMIC_REPORT_HPP
#define QOR_TOOLS_LOGARITHMIC_REPORT_HPP

#include <string>

#include "arguments.hpp"
#include "goodness_of_fit.hpp"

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

}  // namespace qor::cli

#endif  // QOR_TOOLS_LOGARITHMIC_REPORT_HPP
