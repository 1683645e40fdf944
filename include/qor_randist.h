/*
 * qor_randist.h - random distributions.
 *
 * Logarithmic distribution (logarithmic series distribution), 0 < p < 1:
 *
 *                  p^k
 *   P(k) = ------------------- ,   k = 1, 2, 3, ...
 *          k * log(1 / (1 - p))
 *
 * qor_ran_logarithmic draws a variate with Kemp's accelerated generator
 * (A. W. Kemp, "Efficient generation of logarithmically distributed
 * pseudo-random variables", Applied Statistics 30 (1981) 249-253, algorithm
 * LK): one uniform number settles the most frequent value, 1; otherwise a
 * second one decides between 1, 2 and a ratio of logarithms.  It uses one or
 * two nonzero uniform numbers from `r` and computes log(1 - p) on each call.
 * Results beyond the range of unsigned int (p within a few ulps of 1, or
 * p = 1) saturate to UINT_MAX.
 *
 * qor_ran_logarithmic_pdf returns P(k); P(0) = 0.
 *
 * Neither function validates p; outside 0 < p < 1 each returns what its
 * arithmetic gives (see the README).  Both are re-entrant, allocate nothing
 * and leave the floating-point environment as the caller set it, apart from
 * the exception flags their arithmetic raises.
 */
#ifndef QOR_RANDIST_H
#define QOR_RANDIST_H

#include "qor_rng.h"

#if defined(_WIN32) && defined(QOR_SHARED)
#if defined(QOR_BUILDING)
#define QOR_API __declspec(dllexport)
#else
#define QOR_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define QOR_API __attribute__((visibility("default")))
#else
#define QOR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

QOR_API unsigned int qor_ran_logarithmic(const qor_rng* r, const double p);

QOR_API double qor_ran_logarithmic_pdf(const unsigned int k, const double p);

#ifdef __cplusplus
}
#endif

#endif /* QOR_RANDIST_H */
