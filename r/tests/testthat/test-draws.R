# The draws follow the law: a chi-square test on bins cut at the law's
# quantiles (about equal probability, each a run of whole k, so the far
# tail is tested as much as the head), expected counts from the tails, at
# significance 1e-6 with fixed seeds.  Also what the 53-bit uniforms give:
# near prob = 1, values that 32-bit uniforms cannot reach.

chi_square_p <- function(x, prob, bins = 40) {
  edges <- unique(qlogarithmic((1:(bins - 1)) / bins, prob))
  upper <- c(edges, Inf)
  lower <- c(0, edges)
  expected <- plogarithmic(lower, prob, lower.tail = FALSE) -
    plogarithmic(upper, prob, lower.tail = FALSE)
  observed <- tabulate(findInterval(x, lower + 0.5, left.open = FALSE), length(lower))
  statistic <- sum((observed - length(x) * expected)^2 / (length(x) * expected))
  pchisq(statistic, length(lower) - 1, lower.tail = FALSE)
}

test_that("draws pass a chi-square test against the law, from prob near 0 to near 1", {
  seeds <- c(101, 102, 103, 104, 105, 106, 107)
  probs <- c(0.01, 0.3, 0.5, 0.9, 0.999, 1 - 1e-9, 1 - 1e-15)
  for (i in seq_along(probs)) {
    set.seed(seeds[i])
    x <- rlogarithmic(2e5, probs[i])
    expect_gt(chi_square_p(x, probs[i]), 1e-6, label = paste("prob", probs[i]))
  }
})

test_that("a vector of prob draws each element from its own law", {
  set.seed(108)
  probs <- rep(c(0.2, 0.95), 1e5)
  x <- rlogarithmic(length(probs), probs)
  expect_gt(chi_square_p(x[probs == 0.2], 0.2), 1e-6)
  expect_gt(chi_square_p(x[probs == 0.95], 0.95), 1e-6)
})

test_that("the chi-square test sees a wrong law", {
  set.seed(109)
  x <- rlogarithmic(2e5, 0.9)
  expect_lt(chi_square_p(x, 0.905), 1e-6)
})
