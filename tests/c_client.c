/* A client written in C: its own generator behind a qor_rng, draws and
 * probabilities through the C ABI.  Exits nonzero on any failure. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include "qor_randist.h"
#include "qor_rng.h"

/* splitmix64 (Steele, Lea, Flood 2014): a small full-period 64-bit generator. */
typedef struct splitmix64 {
  uint64_t s;
} splitmix64;

static uint64_t splitmix64_next(splitmix64* g) {
  uint64_t z = (g->s += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

static void sm_set(void* state, unsigned long seed) { ((splitmix64*)state)->s = seed; }
static unsigned long sm_get(void* state) { return (unsigned long)splitmix64_next((splitmix64*)state); }
static double sm_get_double(void* state) {
  return (double)(splitmix64_next((splitmix64*)state) >> 11) * 0x1p-53;
}

static const qor_rng_type splitmix64_type = {"splitmix64", 0xFFFFFFFFFFFFFFFFu, 0, sizeof(splitmix64), sm_set,
                                             sm_get,       sm_get_double};

static int failures = 0;

static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "c_client: failed: %s\n", what);
    ++failures;
  }
}

int main(void) {
  splitmix64 state = {42};
  const qor_rng rng = {&splitmix64_type, &state};
  const double p = 0.9;
  const long draws = 1000000;
  double sum = 0.0;
  unsigned int smallest = 0xFFFFFFFFu;
  long i;
  for (i = 0; i < draws; ++i) {
    const unsigned int k = qor_ran_logarithmic(&rng, p);
    sum += k;
    if (k < smallest) {
      smallest = k;
    }
  }
  check(smallest == 1, "every variate is at least 1 and 1 occurs");
  {
    /* Mean p / ((1 - p) L) and variance p (L - p) / ((1 - p)^2 L^2), L = -log(1 - p);
     * |z| < 5 has significance 5.7e-7. */
    const double L = -log(1.0 - p);
    const double mean = p / ((1.0 - p) * L);
    const double var = p * (L - p) / ((1.0 - p) * (1.0 - p) * L * L);
    const double z = (sum / (double)draws - mean) / sqrt(var / (double)draws);
    check(fabs(z) < 5.0, "sample mean agrees with the law");
  }
  check(qor_ran_logarithmic_pdf(0, p) == 0.0, "P(0) = 0");
  check(fabs(qor_ran_logarithmic_pdf(1, 0.5) - 0.72134752044448170) < 2e-16, "P(1) at p = 0.5 is 0.5 / ln 2");
  check(qor_ran_logarithmic_pdf(1, 1.0) == 0.0, "P(1) at p = 1 is 0");
  {
    /* The handle is read, not kept: a second handle on a copy of the state
     * gives the same draws. */
    splitmix64 copy = state;
    const qor_rng other = {&splitmix64_type, &copy};
    int same = 1;
    for (i = 0; i < 1000; ++i) {
      same &= qor_ran_logarithmic(&rng, 0.3) == qor_ran_logarithmic(&other, 0.3);
    }
    check(same, "same generator state gives the same draws");
  }
  if (failures == 0) {
    printf("c_client: all checks passed\n");
  }
  return failures == 0 ? 0 : 1;
}
