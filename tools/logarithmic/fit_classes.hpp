// fit --classes and fit --octaves: the fit of species counted in classes of
// abundance (qor/logarithmic_class_fit.hpp), and its report.
#ifndef QOR_TOOLS_LOGARITHMIC_FIT_CLASSES_HPP
#define QOR_TOOLS_LOGARITHMIC_FIT_CLASSES_HPP

#include <optional>
#include <string>

#include "qor/logarithmic_class_fit.hpp"
#include "report.hpp"
#include "table_reader.hpp"

namespace qor::cli {

struct class_options {
  std::string path;
  std::optional<separator> separator_given;
  bool header = false;
  bool tiesplit = false;
  double level = 0.95;
  alpha_option alpha;
};

// Reads lines of "edge count" (the last class open, unless a last line
// gives only an edge, which closes it), fits them and prints the report;
// returns the exit status.
int fit_classes(const class_options& options);

// Why classes that are good input have no fit, as a message.
std::string no_class_fit_reason(const qor::logarithmic_classes& classes);

// The report of a class fit: n, p, the interval at `level`, alpha, the
// log-likelihood, the table of classes (observed and expected species) and
// the chi-square test, every number to the shortest digits that read back
// as its double.  `what` describes the classes ("Preston's octaves, ties
// split").  Returns exit_failure where --alpha was given and the test
// rejects, else exit_ok.
int print_class_fit(const qor::logarithmic_class_fit& fit, const std::string& what, double level,
                    const alpha_option& alpha, bool octaves);

}  // namespace qor::cli

#endif  // QOR_TOOLS_LOGARITHMIC_FIT_CLASSES_HPP
