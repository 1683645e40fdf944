// The class fit of Preston's octaves as the C++ core gives it, for the
// command-line tool's test to compare with what `fit --octaves` prints:
//   tool_class_fit_reference FILE TIESPLIT LEVEL
// reads whole abundances from FILE and prints "name value" lines, each
// value in the shortest digits that read back as its double.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "qor/logarithmic_class_fit.hpp"

namespace {

std::string digits(double x) {
  char text[32];
  for (int n = 1; n <= 17; ++n) {
    std::snprintf(text, sizeof text, "%.*g", n, x);
    if (std::strtod(text, nullptr) == x) {
      break;
    }
  }
  return text;
}

// A count or an expectation as the tool prints it: a whole number in its
// digits.
std::string count_digits(double x) {
  if (x < 0x1p53 && static_cast<double>(static_cast<unsigned long long>(x)) == x) {
    return std::to_string(static_cast<unsigned long long>(x));
  }
  return digits(x);
}

void put(const char* name, double x) { std::printf("%s %s\n", name, digits(x).c_str()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tool_class_fit_reference FILE TIESPLIT LEVEL\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::vector<unsigned long long> abundances;
  for (unsigned long long a = 0; in >> a;) {
    abundances.push_back(a);
  }
  const auto octaves =
      qor::make_preston_octaves(abundances.begin(), abundances.end(), std::strcmp(argv[2], "1") == 0);
  const auto fit = qor::fit_logarithmic_classes(octaves);
  if (!fit) {
    std::fprintf(stderr, "no fit\n");
    return 1;
  }
  const auto ci = fit->interval(std::strtod(argv[3], nullptr));
  put("p", fit->p);
  put("standard_error", fit->standard_error);
  put("one_minus_p", fit->one_minus_p);
  put("p_lower", ci.p_lower);
  put("p_upper", ci.p_upper);
  put("one_minus_p_lower", ci.one_minus_p_upper);
  put("one_minus_p_upper", ci.one_minus_p_lower);
  put("alpha", fit->fisher_alpha);
  put("alpha_standard_error", fit->fisher_alpha_standard_error);
  put("alpha_lower", ci.alpha_lower);
  put("alpha_upper", ci.alpha_upper);
  put("log_likelihood", fit->log_likelihood);
  put("chi_square", fit->chi_square);
  std::printf("degrees_of_freedom %u\n", fit->degrees_of_freedom);
  put("p_value", fit->p_value);
  for (std::size_t j = 0; j < fit->classes.class_count; ++j) {
    std::printf("octave_%zu %s %s\n", j, count_digits(fit->classes.species[j]).c_str(),
                count_digits(fit->expected_species(j)).c_str());
  }
  std::printf("elsewhere %s\n", count_digits(fit->expected_species_elsewhere()).c_str());
  return 0;
}
