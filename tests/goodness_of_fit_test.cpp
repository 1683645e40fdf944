// The chi-square machinery the statistical tests rely on: its tail
// probability against closed forms, and that it rejects a wrong law.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "goodness_of_fit.hpp"
#include "qor/rng_view.hpp"
#include "qor_randist.h"

namespace {

// For even dof, Q(dof / 2, x / 2) = e^(-x/2) sum_{j < dof/2} (x/2)^j / j!;
// for dof = 1 it is erfc(sqrt(x / 2)).
double closed_form_survival(double x, unsigned dof) {
  if (dof == 1) {
    return std::erfc(std::sqrt(x / 2));
  }
  double term = 1.0;
  double sum = 1.0;
  for (unsigned j = 1; j < dof / 2; ++j) {
    term *= (x / 2) / j;
    sum += term;
  }
  return std::exp(-x / 2) * sum;
}

TEST(ChiSquareSurvival, MatchesClosedForms) {
  // x on both sides of dof / 2 + 1, where the series gives way to the
  // continued fraction.
  for (const unsigned dof : {1U, 2U, 4U, 10U, 30U, 200U}) {
    for (const double x : {0.01, 0.5, 1.0, 3.84, 10.0, 25.0, 60.0, 150.0, 260.0, 400.0}) {
      const double expected = closed_form_survival(x, dof);
      EXPECT_NEAR(qor::tools::chi_square_survival(x, dof), expected, 1e-12 + 1e-10 * expected)
          << "dof " << dof << ", x " << x;
    }
  }
  EXPECT_EQ(qor::tools::chi_square_survival(0.0, 3), 1.0);
}

TEST(LogarithmicBins, RejectVariatesOfAnotherP) {
  // Variates with p = 0.5 tested against the law with p = 0.52.
  std::mt19937_64 engine(11);
  const qor::rng_view view(engine);
  auto wrong = qor::tools::logarithmic_bins::by_quantiles(0.52, 1000000);
  auto right = qor::tools::logarithmic_bins::by_quantiles(0.5, 1000000);
  for (int i = 0; i < 1000000; ++i) {
    const unsigned k = qor_ran_logarithmic(view.handle(), 0.5);
    wrong.add(k);
    right.add(k);
  }
  EXPECT_LT(wrong.p_value(), 1e-6);
  EXPECT_GT(right.p_value(), 1e-6);
}

}  // namespace
