/*
 * Calls the C interface from C++ on a standard engine; the exit status tells the outcome.
 */
#include <cstdio>
#include <random>

#include <qor_randist.h>
#include <qor/rng_view.hpp>

int main() {
  std::mt19937_64 engine(7);
  const qor::rng_view view(engine);
  const unsigned k = qor_ran_logarithmic(view.handle(), 0.9);
  const double p1 = qor_ran_logarithmic_pdf(1, 0.5);
  std::printf("k = %u, P(1) = %.17g\n", k, p1);
  // P(1) at p = 0.5 is 0.5 / ln 2, about 0.7213.
  return k >= 1 && p1 > 0.72 && p1 < 0.73 ? 0 : 1;
}
