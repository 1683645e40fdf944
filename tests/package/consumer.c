/*
 * Checks from plain C, through the exit status, one draw on a hand-built generator.
 */
#include <stdio.h>

#include <qor_randist.h>

static double half(void* state) {
  (void)state;
  return 0.5;
}

int main(void) {
  static const qor_rng_type type = {"half", 0, 0, 0, NULL, NULL, half};
  /* The state may be NULL because half never reads it. */
  const qor_rng rng = {&type, NULL};
  const unsigned k = qor_ran_logarithmic(&rng, 0.9); /* 0.5 then 0.5 gives 2 */
  printf("k = %u\n", k);
  return k == 2 ? 0 : 1;
}
