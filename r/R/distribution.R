# The logarithmic distribution as R's d/p/q/r functions.  Each is one call
# into the package's C++ code (src/density.cpp, tails.cpp, quantiles.cpp,
# draws.cpp, moments.cpp), which loops over R's vectors with R's recycling
# and keeps the attributes of the first argument, as dpois does
# (src/conventions.h); the numerics are the library's.

dlogarithmic <- function(x, prob, log = FALSE)
  .Call(C_qor_r_dlogarithmic, x, prob, log)

plogarithmic <- function(q, prob, lower.tail = TRUE, log.p = FALSE)
  .Call(C_qor_r_plogarithmic, q, prob, lower.tail, log.p)

qlogarithmic <- function(p, prob, lower.tail = TRUE, log.p = FALSE)
  .Call(C_qor_r_qlogarithmic, p, prob, lower.tail, log.p)

rlogarithmic <- function(n, prob) {
  # As rpois: an n of any length but 1 (none included) asks for length(n)
  # draws.
  if (length(n) != 1L) n <- length(n)
  .Call(C_qor_r_rlogarithmic, n, prob)
}

logarithmic_mean <- function(prob) .Call(C_qor_r_mean, prob)
logarithmic_variance <- function(prob) .Call(C_qor_r_variance, prob)
logarithmic_sd <- function(prob) .Call(C_qor_r_sd, prob)
logarithmic_skewness <- function(prob) .Call(C_qor_r_skewness, prob)
logarithmic_kurtosis <- function(prob) .Call(C_qor_r_kurtosis, prob)
logarithmic_entropy <- function(prob) .Call(C_qor_r_entropy, prob)

# The digits of the long double the library carries its sums in (64 on
# x86-64, 53 where long double is double): the tests' bit tables hold for
# 64 only.
long_double_digits <- function() .Call(C_qor_r_long_double_digits)
