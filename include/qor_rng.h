/*
 * qor_rng.h - the generator handle as distribution code sees it.
 *
 * A generator is reached through two plain records: `qor_rng`, the handle a
 * client passes to a sampler, and `qor_rng_type`, the constant description
 * of a generator kind with its operations.  Samplers read `type` and `state`
 * and call `type->get_double(state)`; they read no other field, write none,
 * and keep no pointer to either record beyond the call.
 *
 * A C client that has a generator of its own fills a `qor_rng_type` with its
 * operations (only `get_double` is required by the samplers) and points a
 * `qor_rng` at it and at the generator's state.  C++ clients can present any
 * standard uniform random bit generator as a handle with qor::rng_view
 * (qor/rng_view.hpp).
 */
#ifndef QOR_RNG_H
#define QOR_RNG_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The constant description of a generator kind. */
typedef struct qor_rng_type {
  const char* name;                             /* name of the generator kind */
  unsigned long max;                            /* largest value `get` returns */
  unsigned long min;                            /* smallest value `get` returns */
  size_t size;                                  /* size in bytes of the generator's state */
  void (*set)(void* state, unsigned long seed); /* reseed the state */
  unsigned long (*get)(void* state);            /* next raw output */
  double (*get_double)(void* state);            /* next uniform double in [0, 1) */
} qor_rng_type;

/* The generator handle: a kind and the state that kind's operations use. */
typedef struct qor_rng {
  const qor_rng_type* type;
  void* state;
} qor_rng;

/*
 * Draws uniform doubles from `r` until one compares unequal to zero and
 * returns it.  Only exact zeros (+0.0 and -0.0) are discarded; a NaN or a
 * negative value from the generator is returned unchanged.  Each repetition
 * is one more call of `get_double`, without bound: a uniform generator
 * returns zero only rarely.  Defined here, static inline, so that it is
 * expanded where it is used and no copy of it is exported.
 */
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
#endif
static inline double qor_rng_nonzero_double(const qor_rng* r) {
  double x;
  do {
    x = r->type->get_double(r->state);
  } while (x == 0.0); /* exact by intent: only a zero is redrawn */
  return x;
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#ifdef __cplusplus
}
#endif

#endif /* QOR_RNG_H */
