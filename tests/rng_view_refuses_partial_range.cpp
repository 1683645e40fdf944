// Must not compile: std::minstd_rand covers 1 .. 2^31 - 2, not a full word.
#include <random>

#include "qor/rng_view.hpp"

double draw() {
  std::minstd_rand engine;
  const qor::rng_view view(engine);
  return view.handle()->type->get_double(view.handle()->state);
}
