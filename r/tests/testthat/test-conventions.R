# R's conventions for d/p/q/r functions, each against R's own Poisson
# functions where they share one: recycling, attributes, NA and NaN, bad
# parameters, zero length.

shapes <- list(
  "names of x" = list(c(a = 1, b = 2, c = 3), 0.5),
  "names of prob, x shorter" = list(c(a = 1), c(b = 0.1, c = 0.2)),
  "names of x over those of prob" = list(c(a = 1, b = 2), c(c = 0.1, d = 0.2)),
  "dim of x" = list(matrix(1:6, 2), 0.5),
  "dim of prob" = list(1, matrix(c(0.1, 0.2, 0.3, 0.4), 2)),
  "recycled" = list(1:6, c(0.1, 0.2)),
  "recycled, uneven" = list(1:5, c(0.1, 0.2)),
  "x recycled" = list(c(1, 2), c(0.1, 0.2, 0.3, 0.4)),
  "x recycled, uneven" = list(1:3, c(0.1, 0.2, 0.3, 0.4, 0.5)),
  "names of x, x recycled" = list(c(a = 1, b = 2), c(0.1, 0.2, 0.3, 0.4)),
  "dim of prob, x recycled" = list(c(1, 2), matrix(c(0.1, 0.2, 0.3, 0.4), 2)),
  "names of prob, same length" = list(c(1, 2), c(a = 0.1, b = 0.2)),
  "integer and logical" = list(c(TRUE, FALSE), 0.5),
  "empty x" = list(numeric(0), 0.5),
  "empty prob" = list(1:3, numeric(0)),
  "empty x with names" = list(structure(numeric(0), names = character(0)), 0.5)
)

test_that("length and attributes are those of dpois, ppois and qpois", {
  for (case in names(shapes)) {
    x <- shapes[[case]][[1]]
    prob <- shapes[[case]][[2]]
    u <- if (length(x)) x / 10 else x
    expect_identical(attributes(suppressWarnings(dlogarithmic(x, prob))),
                     attributes(dpois(x, prob)), label = case)
    expect_identical(length(dlogarithmic(x, prob)), length(dpois(x, prob)), label = case)
    expect_identical(attributes(plogarithmic(x, prob, FALSE, TRUE)),
                     attributes(ppois(x, prob, FALSE, TRUE)), label = case)
    expect_identical(attributes(qlogarithmic(u, prob)), attributes(qpois(u, prob)), label = case)
    expect_identical(attributes(logarithmic_mean(prob)), attributes(prob), label = case)
  }
})

test_that("either argument is recycled, element by element, as dpois recycles", {
  # The i-th result is f(x[(i - 1) %% length(x) + 1], prob[(i - 1) %% length(prob) + 1]).
  paired <- function(f, x, prob) {
    n <- max(length(x), length(prob))
    vapply(seq_len(n), function(i) f(rep_len(x, n)[i], rep_len(prob, n)[i]), numeric(1))
  }
  cases <- list(list(c(1, 2), c(0.1, 0.2, 0.3, 0.4)), list(1:3, c(0.1, 0.2, 0.3, 0.4, 0.5)),
                list(c(2, 7), c(0.5, 0.9)), list(1:4, c(0.2, 0.8)))
  for (case in cases) {
    x <- case[[1]]
    prob <- case[[2]]
    label <- paste(deparse(x), deparse(prob))
    expect_identical(dpois(x, prob), paired(dpois, x, prob), label = label)
    expect_identical(dlogarithmic(x, prob), paired(dlogarithmic, x, prob), label = label)
    expect_identical(dlogarithmic(x, prob, log = TRUE),
                     paired(function(a, b) dlogarithmic(a, b, log = TRUE), x, prob), label = label)
    expect_identical(ppois(x, prob, FALSE), paired(function(a, b) ppois(a, b, FALSE), x, prob))
    expect_identical(plogarithmic(x, prob, FALSE),
                     paired(function(a, b) plogarithmic(a, b, FALSE), x, prob), label = label)
    expect_identical(qpois(x / 10, prob), paired(qpois, x / 10, prob))
    expect_identical(qlogarithmic(x / 10, prob), paired(qlogarithmic, x / 10, prob), label = label)
  }
  expect_identical(dlogarithmic(c(1, 2), c(0.1, 0.2, 0.3, 0.4)),
                   c(dlogarithmic(1, 0.1), dlogarithmic(2, 0.2), dlogarithmic(1, 0.3),
                     dlogarithmic(2, 0.4)))
})

test_that("recycling pairs the elements as R does", {
  x <- 1:6
  prob <- c(0.1, 0.9)
  expect_identical(dlogarithmic(x, prob), c(dlogarithmic(c(1, 3, 5), 0.1),
                                            dlogarithmic(c(2, 4, 6), 0.9))[c(1, 4, 2, 5, 3, 6)])
  expect_identical(plogarithmic(3, c(0.1, 0.5, 0.9)),
                   c(plogarithmic(3, 0.1), plogarithmic(3, 0.5), plogarithmic(3, 0.9)))
})

na_cases <- list(
  list(f = function(a, b) dlogarithmic(a, b), ok = 2),
  list(f = function(a, b) dlogarithmic(a, b, log = TRUE), ok = 2),
  list(f = function(a, b) plogarithmic(a, b), ok = 2),
  list(f = function(a, b) plogarithmic(a, b, FALSE, TRUE), ok = 2),
  list(f = function(a, b) qlogarithmic(a, b), ok = 0.5),
  list(f = function(a, b) qlogarithmic(a, b, FALSE, TRUE), ok = -1)
)

test_that("NA gives NA and NaN gives NaN, without a warning", {
  for (case in na_cases) {
    f <- case$f
    ok <- case$ok
    expect_silent(r <- f(c(NA, NaN, ok, ok, ok), c(0.5, 0.5, NA, NaN, 0.5)))
    expect_identical(is.na(r) & !is.nan(r), c(TRUE, FALSE, TRUE, FALSE, FALSE))
    expect_identical(is.nan(r), c(FALSE, TRUE, FALSE, TRUE, FALSE))
    expect_identical(f(NA_integer_, 0.5), NA_real_)
  }
  expect_identical(logarithmic_entropy(c(NA, NaN)), c(NA, NaN))
})

test_that("the moments and the entropy: NA gives NA and NaN gives NaN, as R's math functions", {
  # expect_identical(c(NA, NaN), c(NaN, NA)) holds: is.na and is.nan tell them apart.
  fs <- list(mean = logarithmic_mean, variance = logarithmic_variance, sd = logarithmic_sd,
             skewness = logarithmic_skewness, kurtosis = logarithmic_kurtosis,
             entropy = logarithmic_entropy)
  prob <- c(NA, NaN, 0.5, NA_integer_)
  reference <- sqrt(prob)  # R's own math1
  expect_identical(is.nan(reference), c(FALSE, TRUE, FALSE, FALSE))
  for (name in names(fs)) {
    expect_silent(r <- fs[[name]](prob))
    expect_identical(is.na(r) & !is.nan(r), is.na(reference) & !is.nan(reference), label = name)
    expect_identical(is.nan(r), is.nan(reference), label = name)
    expect_true(is.finite(r[[3]]), label = name)
    expect_identical(is.nan(fs[[name]](NA_integer_)), FALSE, label = name)
    expect_identical(is.nan(fs[[name]](NaN)), TRUE, label = name)
  }
  # The mean at 1/2 is 1 / log 2.
  expect_equal(logarithmic_mean(c(NA, NaN, 0.5))[[3]], 1 / log(2), tolerance = 4 * .Machine$double.eps)
})

test_that("a bad prob gives NaN with one warning, as R's functions do", {
  bad <- c(0, 1, -0.5, 1.5, Inf, -Inf)
  fs <- list(dlogarithmic, plogarithmic, function(x, p) qlogarithmic(0.5, p),
             function(x, p) logarithmic_mean(p), function(x, p) logarithmic_variance(p),
             function(x, p) logarithmic_sd(p), function(x, p) logarithmic_skewness(p),
             function(x, p) logarithmic_kurtosis(p), function(x, p) logarithmic_entropy(p))
  for (f in fs) {
    expect_warning(r <- f(2, c(bad, 0.5)), "NaNs produced")
    expect_true(all(is.nan(r[seq_along(bad)])))
    expect_false(is.na(r[length(bad) + 1]))
  }
  # As dpois(1, -1): the same warning.
  expect_identical(tryCatch(dlogarithmic(1, -1), warning = conditionMessage),
                   tryCatch(dpois(1, -1), warning = conditionMessage))
})

test_that("non-numeric arguments are errors, as for dpois", {
  expect_error(dlogarithmic("1", 0.5), "Non-numeric argument")
  expect_error(plogarithmic(1, "a"), "Non-numeric argument")
  expect_error(qlogarithmic(factor(1), 0.5), "Non-numeric argument")
  expect_error(dlogarithmic(1, 0.5, log = NA), "invalid 'log'")
})

test_that("dlogarithmic: non-integer x gives 0 with dpois's warning, x below 1 gives 0", {
  expect_identical(tryCatch(dlogarithmic(1.5, 0.5), warning = conditionMessage),
                   tryCatch(dpois(1.5, 0.5), warning = conditionMessage))
  expect_warning(expect_identical(dlogarithmic(2.5, 0.5), 0), "non-integer x = 2.500000")
  expect_warning(expect_identical(dlogarithmic(2.5, 0.5, log = TRUE), -Inf), "non-integer")
  # Within R's tolerance of an integer, x is that integer, as for dpois.
  expect_silent(expect_identical(dlogarithmic(3 + 1e-12, 0.5), dlogarithmic(3, 0.5)))
  expect_identical(dlogarithmic(c(0, -1, -Inf, Inf), 0.5), c(0, 0, 0, 0))
  expect_identical(dlogarithmic(c(0, -1, -Inf, Inf), 0.5, log = TRUE), rep(-Inf, 4))
  # Beyond 2^64 - 1 the probability underflows but its logarithm is finite.
  expect_identical(dlogarithmic(2^70, 0.5), 0)
  expect_true(is.finite(dlogarithmic(2^70, 0.5, log = TRUE)))
  expect_lt(dlogarithmic(2^70, 0.5, log = TRUE), -8e20)
})

test_that("dlogarithmic: a non-integer x is one farther from an integer than 1e-7 |x|, as for dpois", {
  warned <- function(expr) tryCatch({
    expr
    FALSE
  }, warning = function(w) TRUE)
  # x, and the integer it counts as (NA: a non-integer, 0 with a warning).
  cases <- list(
    list(1e10 + 0.5, 1e10), list(1e10 + 0.25, 1e10), list(1e10 - 0.75, 1e10 - 1),
    list(1e8 + 0.25, 1e8), list(3 + 2e-7, 3), list(3 - 2.9e-7, 3), list(3 + 3.1e-7, NA),
    list(1e6 + 0.5, NA), list(1e6 + 0.05, 1e6), list(1 - 5e-8, 1), list(1e-8, 0),
    list(0.5, NA), list(-2.5, NA), list(-1e10 - 0.5, -1e10), list(2.5, NA))
  for (case in cases) {
    x <- case[[1]]
    k <- case[[2]]
    label <- format(x, digits = 17)
    # dpois's verdict, side by side: a warning for a non-integer, else the
    # value at the integer, which this lambda tells from its neighbours'.
    lambda <- abs(x) + 1 / 3
    expect_identical(warned(dpois(x, lambda)), is.na(k), label = label)
    expect_identical(warned(dlogarithmic(x, 0.9)), is.na(k), label = label)
    expect_identical(warned(dlogarithmic(x, 0.9, log = TRUE)), is.na(k), label = label)
    if (is.na(k)) {
      expect_identical(tryCatch(dlogarithmic(x, 0.9), warning = conditionMessage),
                       tryCatch(dpois(x, lambda), warning = conditionMessage), label = label)
      expect_identical(suppressWarnings(dlogarithmic(x, 0.9, log = TRUE)), -Inf, label = label)
    } else {
      if (k >= 0) {
        expect_identical(dpois(x, lambda, log = TRUE), dpois(k, lambda, log = TRUE), label = label)
        expect_false(dpois(k, lambda, log = TRUE) %in% dpois(k + c(-1, 1), lambda, log = TRUE))
      }
      expect_identical(dlogarithmic(x, 0.9, log = TRUE), dlogarithmic(k, 0.9, log = TRUE),
                       label = label)
      expect_identical(dlogarithmic(x, 0.9), dlogarithmic(k, 0.9), label = label)
    }
  }
  expect_true(is.finite(dlogarithmic(1e10 + 0.5, 0.9, log = TRUE)))
})

test_that("plogarithmic: q floored as ppois floors it, the ends of the support", {
  q <- c(-Inf, -1, 0, 0.5, 1 - 1e-8, 1, 2.5, 3 - 1e-9, 3 - 1e-6, 3, 7.99, Inf)
  # The step of ppois's staircase that each q is on (-1 below the support).
  steps <- -1:10
  on <- vapply(q, function(v) {
    if (is.infinite(v)) return(v)
    steps[match(ppois(v, 1), ppois(steps, 1))]
  }, numeric(1))
  expect_identical(on[c(5, 8, 9)], c(1, 3, 2))
  for (lower in c(TRUE, FALSE)) {
    for (lg in c(FALSE, TRUE)) {
      expect_identical(plogarithmic(q, 0.5, lower, lg), plogarithmic(on, 0.5, lower, lg))
    }
  }
  expect_identical(plogarithmic(c(0, Inf), 0.9), c(0, 1))
  expect_identical(plogarithmic(c(0, Inf), 0.9, lower.tail = FALSE), c(1, 0))
  expect_identical(plogarithmic(c(0, Inf), 0.9, log.p = TRUE), c(-Inf, 0))
  expect_identical(plogarithmic(c(0, Inf), 0.9, lower.tail = FALSE, log.p = TRUE), c(0, -Inf))
  # Beyond 2^64 - 1: the upper tail's logarithm stays finite.
  expect_identical(plogarithmic(2^70, 0.5), 1)
  expect_identical(plogarithmic(2^70, 0.5, lower.tail = FALSE), 0)
  expect_lt(plogarithmic(2^70, 0.5, lower.tail = FALSE, log.p = TRUE), -8e20)
})

test_that("the tails and their logarithms agree with each other", {
  k <- c(1, 2, 5, 10, 30, 100, 1000)
  for (prob in c(1e-5, 0.1, 0.5, 0.9, 0.999)) {
    lower <- plogarithmic(k, prob)
    upper <- plogarithmic(k, prob, lower.tail = FALSE)
    expect_lte(max(abs(lower + upper - 1)), 4 * .Machine$double.eps)
    expect_lte(max(ulps(exp(plogarithmic(k, prob, log.p = TRUE)), lower)), 16)
    big <- upper > 1e-300
    expect_lte(max(ulps(exp(plogarithmic(k, prob, FALSE, TRUE))[big], upper[big])), 1e4)
    # The probabilities add up to the distribution function.
    expect_lte(abs(sum(dlogarithmic(1:30, prob)) - plogarithmic(30, prob)), 8 * .Machine$double.eps)
    expect_lte(max(ulps(exp(dlogarithmic(k, prob, log = TRUE)), dlogarithmic(k, prob))), 1e3)
  }
})

test_that("qlogarithmic: the ends of the levels and the range", {
  prob <- 0.9
  expect_identical(qlogarithmic(c(0, 1), prob), c(1, Inf))
  expect_identical(qlogarithmic(c(1, 0), prob, lower.tail = FALSE), c(1, Inf))
  expect_identical(qlogarithmic(c(-Inf, 0), prob, log.p = TRUE), c(1, Inf))
  expect_identical(qlogarithmic(c(0, -Inf), prob, lower.tail = FALSE, log.p = TRUE), c(1, Inf))
  expect_warning(r <- qlogarithmic(c(-0.1, 1.1, 0.5), prob), "NaNs produced")
  expect_identical(is.nan(r), c(TRUE, TRUE, FALSE))
  expect_warning(r <- qlogarithmic(c(0.1, -1), prob, log.p = TRUE), "NaNs produced")
  expect_identical(is.nan(r), c(TRUE, FALSE))
  # Levels far below the doubles, with log.p.
  expect_identical(qlogarithmic(-2000, 0.5, lower.tail = FALSE, log.p = TRUE), 2875)
})

test_that("qlogarithmic is the smallest k whose tail reaches the level", {
  k <- c(1, 2, 3, 15, 16, 17, 100, 1000, 1e5)
  for (prob in c(1e-10, 0.0625, 0.5, 0.9, 0.99, 1 - 1e-9)) {
    for (lg in c(FALSE, TRUE)) {
      lower <- plogarithmic(k, prob, log.p = lg)
      upper <- plogarithmic(k, prob, lower.tail = FALSE, log.p = lg)
      # Where the tail moves between k - 1 and k, the level of k gives k
      # (levels that have rounded to the end, a cdf of 1, give Inf).
      moves <- lower != plogarithmic(k - 1, prob, log.p = lg) & lower < ifelse(lg, 0, 1) &
        upper > ifelse(lg, -700, 1e-300)
      expect_gt(sum(moves), 0)
      expect_identical(qlogarithmic(lower[moves], prob, log.p = lg), k[moves])
      expect_identical(qlogarithmic(upper[moves], prob, lower.tail = FALSE, log.p = lg), k[moves])
      # A level of the upper tail one step below that of k needs more than k.
      v <- upper[moves]
      below <- qlogarithmic(if (lg) v - abs(v) * 2^-52 else v * (1 - 2^-52), prob,
                            lower.tail = FALSE, log.p = lg)
      expect_true(all(below > k[moves]))
    }
  }
})

test_that("rlogarithmic: length, type, NA with a warning, reproducible", {
  set.seed(1)
  a <- rlogarithmic(50, 0.9)
  set.seed(1)
  expect_identical(rlogarithmic(50, 0.9), a)
  expect_type(a, "integer")
  expect_length(rlogarithmic(c(5, 6, 7), 0.5), 3)
  expect_identical(rlogarithmic(0, 0.5), integer(0))
  expect_error(rlogarithmic(-1, 0.5), "invalid arguments")
  expect_error(rlogarithmic(NA, 0.5), "invalid arguments")
  # Each call moves R's generator on: the state is read and written back.
  set.seed(2)
  b1 <- rlogarithmic(20, 0.5)
  b2 <- rlogarithmic(20, 0.5)
  expect_false(identical(b1, b2))
  expect_warning(r <- rlogarithmic(4, c(0.5, NA, 1, 0)), "NAs produced")
  expect_identical(is.na(r), c(FALSE, TRUE, TRUE, TRUE))
  expect_type(r, "integer")
  expect_warning(r <- rlogarithmic(2, numeric(0)), "NAs produced")
  expect_identical(r, c(NA_integer_, NA_integer_))
})

test_that("rlogarithmic: as many draws as rpois for n of every length", {
  ns <- list(5, 2.9, c(5, 6), c(0, 0), 1:3, c(10, 1, 1, 1), numeric(0), "4", TRUE,
             matrix(1:6, 2), list(3, 4))
  for (n in ns) {
    label <- deparse(n)
    expect_identical(length(rlogarithmic(n, 0.5)), length(rpois(n, 1)), label = label)
    expect_identical(length(rlogarithmic(n, c(0.5, 0.9))), length(rpois(n, c(1, 2))), label = label)
  }
  expect_identical(rlogarithmic(numeric(0), 0.5), integer(0))
  for (bad in list(-1, NA, Inf, NaN)) {
    expect_error(rpois(bad, 1), "invalid arguments")
    expect_error(rlogarithmic(bad, 0.5), "invalid arguments")
  }
})

test_that("rlogarithmic gives doubles beyond 2^31 - 1, over the whole 64-bit range", {
  set.seed(3)
  x <- rlogarithmic(2000, 1 - 1e-15)
  expect_type(x, "double")
  expect_true(all(x >= 1 & x == floor(x)))
  # Near prob = 1 a tenth of the mass lies beyond 10^13: no cap at 2^32.
  expect_gt(max(x), 2^40)
  set.seed(4)
  expect_type(rlogarithmic(10, c(0.5, 1 - 1e-15)), "double")
})
