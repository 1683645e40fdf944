// The chi-square bins of the command line's `fit`: the library's
// tools/goodness_of_fit.cpp (lib/tools/ of the built package), compiled
// here under the package's floating-point settings.
#include "contraction_off.h"

#include "goodness_of_fit.cpp"  // NOLINT(bugprone-suspicious-include)
