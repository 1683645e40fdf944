/*
 * Watches standard output for failed writes and turns numbers into the text the subcommands print.
 * Long loops poll output_failed, and main calls finish_output last. Both share the saved errno,
 * kept from the first failure seen because later library calls may overwrite errno.
 */
#include "output.hpp"

#include "arguments.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qor::cli {

namespace {
int first_write_error = 0;  // errno of the first failed write seen
}  // namespace

bool output_failed() {
  if (std::ferror(stdout) != 0) {
    if (first_write_error == 0) {
      first_write_error = errno;
    }
    return true;
  }
  return false;
}

int finish_output(int status) {
  // The flush runs only if no failure is known yet; the last check catches an error flagged
  // without fflush reporting it.
  if (output_failed() || std::fflush(stdout) != 0 || output_failed()) {
    const int error = first_write_error != 0 ? first_write_error : errno;
    complain(std::string("cannot write to standard output") +
             (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
    return exit_failure;
  }
  return status;
}

void complain(const std::string& message) { std::fprintf(stderr, "qor-logarithmic: %s\n", message.c_str()); }

std::string shortest(double x) {
  if (std::fpclassify(x) == FP_ZERO) {
    return "0";  // never "-0": no number this tool prints has a signed zero
  }
  char text[32];
  // Seventeen significant digits always read back as the same double; 0.95 stops at two.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, x);
    if (std::strtod(text, nullptr) == x) {
      break;
    }
  }
  return text;
}

std::string quantile_text(std::uint64_t k, double level, bool upper, const std::string& what) {
  if (k != UINT64_MAX) {
    return std::to_string(k);
  }
  // Negated comparisons count a NaN level as having no finite answer.
  const bool no_finite_answer = upper ? !std::isgreater(level, 0.0) : !std::isless(level, 1.0);
  if (no_finite_answer) {
    return "infinity";
  }
  fail(what + " lies beyond the largest k, 18446744073709551615");
}

std::string counted(unsigned long long n, const std::string& noun, const std::string& plural) {
  return std::to_string(n) + " " + (n == 1 ? noun : plural.empty() ? noun + "s" : plural);
}

}  // namespace qor::cli
