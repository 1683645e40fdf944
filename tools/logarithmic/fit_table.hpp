// fit --by-row and fit --by-column: the fit of every sample of a table.
#ifndef QOR_TOOLS_LOGARITHMIC_FIT_TABLE_HPP
#define QOR_TOOLS_LOGARITHMIC_FIT_TABLE_HPP

#include <optional>
#include <string>

#include "table_reader.hpp"

namespace qor::cli {

struct table_options {
  std::string path;
  std::optional<separator> separator_given;
  bool header = false;
  bool by_row = true;  // else by column
  bool names = false;  // the first field of each line names its row
  bool strict = false;
  double level = 0.95;
};

// Prints the table of fits; returns the exit status.
int fit_table(const table_options& options);

}  // namespace qor::cli

#endif  // QOR_TOOLS_LOGARITHMIC_FIT_TABLE_HPP
