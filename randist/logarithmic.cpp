// Logarithmic distribution: sampler and probability function.
//
//   P(k) = p^k / (k log(1 / (1 - p))),  k = 1, 2, 3, ...,  0 < p < 1.
//
// The sampler is Kemp's algorithm LK (qor/detail/logarithmic_kemp.hpp); this
// entry point computes c = log(1.0 - p) on every call, before any draw; the
// bulk form computes it once for n draws, which are the same variates, in the
// same order, from the same generator values.  The prescribed probability
// function is qor/detail/logarithmic_pdf.hpp, the accurate one
// qor/detail/logarithmic_pdf_accurate.hpp.
#include <cmath>

#include "qor/detail/logarithmic_kemp.hpp"
#include "qor/detail/logarithmic_pdf.hpp"
#include "qor/detail/logarithmic_pdf_accurate.hpp"
#include "qor_randist.h"

extern "C" unsigned int qor_ran_logarithmic(const qor_rng* r, const double p) {
  const double c = std::log(1.0 - p);
  return qor::detail::logarithmic_kemp<unsigned int>(p, c, [r] { return qor_rng_nonzero_double(r); });
}

extern "C" void qor_ran_logarithmic_fill(const qor_rng* r, const double p, const size_t n,
                                         unsigned int* out) {
  if (n == 0) {
    return;  // as no call at all: no logarithm, no draw
  }
  if (!std::isgreater(p, 0.0)) {
    // No valid p: what n calls give, whatever the sampler makes of it (the
    // loop below relies on p > 0 to skip its test for a zero).
    for (size_t i = 0; i < n; ++i) {
      out[i] = qor_ran_logarithmic(r, p);
    }
    return;
  }
  const double c = std::log(1.0 - p);
  // The generator's function and state, read once: the handle's records
  // stay as they are for the call (qor_rng.h), and through them the loop
  // would reload the function pointer after every uniform, since the call
  // might have written the memory it lives in.  The same calls in the same
  // order as qor_rng_nonzero_double makes, zeros redrawn alike.
  double (*const get_double)(void*) = r->type->get_double;
  void* const state = r->state;
  const auto nonzero_uniform = [get_double, state] {
    double x;
    do {
      x = get_double(state);
    } while (x == 0.0);  // exact by intent: only a zero is redrawn
    return x;
  };
  // The first uniform decides alone where v >= p, the common case (all but
  // p of the draws): that test in the loop itself, and the sampler, given v
  // back as its first uniform, only for the second stage.  A v >= p > 0 is
  // no zero, so the test for a zero to redraw waits until v < p: the same
  // draws, one comparison fewer on the common path.
  for (size_t i = 0; i < n; ++i) {
    double v = get_double(state);
    if (std::isgreaterequal(v, p)) {
      out[i] = 1;
      continue;
    }
    while (v == 0.0) {  // exact by intent: only a zero is redrawn
      v = get_double(state);
    }
    if (std::isgreaterequal(v, p)) {
      out[i] = 1;
      continue;
    }
    bool first = true;
    out[i] = qor::detail::logarithmic_kemp<unsigned int>(p, c, [&] {
      if (first) {
        first = false;
        return v;
      }
      return nonzero_uniform();
    });
  }
}

extern "C" double qor_ran_logarithmic_pdf(const unsigned int k, const double p) {
  if (k == 0) {
    return 0.0;
  }
  return qor::detail::logarithmic_pdf(static_cast<double>(k), p);  // exact for every unsigned int
}

extern "C" double qor_ran_logarithmic_pdf_accurate(const unsigned int k, const double p) {
  return qor::detail::logarithmic::of_valid_p_and_k(p, k, 0.0, qor::detail::logarithmic::pdf);
}
