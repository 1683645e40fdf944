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
 * qor_ran_logarithmic_fill writes n variates to out[0 .. n-1]: the same
 * values, in the same order, leaving the generator where n calls of
 * qor_ran_logarithmic would, for every p, with log(1 - p) computed once.
 * n = 0 draws nothing and writes nothing (out may then be NULL).
 *
 * qor_ran_logarithmic_pdf returns P(k); P(0) = 0.  Its arithmetic is
 * prescribed to the bit, pow(p, k) / k / log(1 / (1 - p)) (below p = 2^-25
 * reordered to avoid underflow), and carries a relative error of about
 * 2^-53 / p above p = 2^-25.
 *
 * Neither function validates p; outside 0 < p < 1 each returns what its
 * arithmetic gives (see the README).
 *
 * qor_ran_logarithmic_pdf_accurate returns P(k) within 2 ulps for every k
 * and 0 < p < 1 (a subnormal result within 2 units of 2^-1074) and
 * validates p like the functions below; it is what C++ qor::pdf returns.
 *
 * The other functions are the rest of the distribution, with L = -log(1 - p):
 *
 *   logpdf(k, p)        log P(k), finite where P(k) underflows
 *   cdf(k, p)           P(X <= k)
 *   sf(k, p)            P(X > k), to full relative precision in the far tail
 *   logsf(k, p)         log P(X > k), finite where P(X > k) underflows
 *   logcdf(k, p)        log P(X <= k), to full relative precision where
 *                       P(X <= k) is near 1
 *   quantile(u, p)      the smallest k with P(X <= k) >= u
 *   quantile_sf(s, p)   the smallest k >= 1 with P(X > k) <= s
 *   quantile_logcdf(log_u, p)  the smallest k with logcdf(k, p) >= log_u
 *   quantile_logsf(log_s, p)   the smallest k >= 1 with logsf(k, p) <= log_s,
 *                       for levels beyond the doubles (log_s = -2000)
 *   mean(p)             p / ((1 - p) L)
 *   variance(p)         p (L - p) / ((1 - p)^2 L^2)
 *   skewness(p), kurtosis_excess(p), entropy(p) (in nats)
 *   fit(mean)           the maximum-likelihood p for a sample of that mean,
 *                       the root of mean(p) = mean
 *
 * They validate p: for p NaN or outside 0 < p < 1 the double functions
 * return NaN and the quantiles 0, which is no value of the distribution.
 * k = 0 gives cdf 0, sf 1, logsf 0, logpdf and logcdf -infinity.  A quantile of u or s
 * NaN or outside [0, 1] is 0; quantile(0) = 1; quantile(1), quantile_sf(0)
 * and answers beyond unsigned int are UINT_MAX.  The quantiles of a log
 * level have the edges of its exponential: a log level NaN or above 0 is
 * 0; quantile_logcdf(-infinity) = 1, quantile_logsf(0) = 1, and
 * quantile_logcdf(0) and quantile_logsf(-infinity) are UINT_MAX.  fit(1) = 0, fit of a mean
 * below 1 or NaN is NaN, fit(+infinity) = 1.  Each is exact or within a few
 * ulps (the README lists the bounds) and takes a time bounded in k and p.
 *
 * All are re-entrant, allocate nothing and leave the floating-point
 * environment as the caller set it, apart from the exception flags their
 * arithmetic raises.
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
QOR_API void qor_ran_logarithmic_fill(const qor_rng* r, const double p, const size_t n, unsigned int* out);

QOR_API double qor_ran_logarithmic_pdf(const unsigned int k, const double p);          /* prescribed bits */
QOR_API double qor_ran_logarithmic_pdf_accurate(const unsigned int k, const double p); /* within 2 ulps */

QOR_API double qor_ran_logarithmic_logpdf(const unsigned int k, const double p);
QOR_API double qor_ran_logarithmic_cdf(const unsigned int k, const double p);
QOR_API double qor_ran_logarithmic_sf(const unsigned int k, const double p);
QOR_API double qor_ran_logarithmic_logsf(const unsigned int k, const double p);
QOR_API double qor_ran_logarithmic_logcdf(const unsigned int k, const double p);
QOR_API unsigned int qor_ran_logarithmic_quantile(const double u, const double p);
QOR_API unsigned int qor_ran_logarithmic_quantile_sf(const double s, const double p);
QOR_API unsigned int qor_ran_logarithmic_quantile_logcdf(const double log_u, const double p);
QOR_API unsigned int qor_ran_logarithmic_quantile_logsf(const double log_s, const double p);
QOR_API double qor_ran_logarithmic_mean(const double p);
QOR_API double qor_ran_logarithmic_variance(const double p);
QOR_API double qor_ran_logarithmic_skewness(const double p);
QOR_API double qor_ran_logarithmic_kurtosis_excess(const double p);
QOR_API double qor_ran_logarithmic_entropy(const double p);
QOR_API double qor_ran_logarithmic_fit(const double mean);

#ifdef __cplusplus
}
#endif

#endif /* QOR_RANDIST_H */
