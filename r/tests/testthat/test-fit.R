# The fit's object and R's model methods.

test_that("the fit has R's model methods, so AIC and BIC work", {
  x <- c(1, 1, 2, 3, 10, 1, 5, 1, 2, 30)
  f <- fit_logarithmic(x)
  expect_s3_class(f, "logarithmic_fit")
  expect_identical(coef(f), c(prob = f$prob))
  expect_identical(vcov(f), matrix(f$se^2, 1, 1, dimnames = list("prob", "prob")))
  expect_identical(nobs(f), 10)
  ll <- logLik(f)
  expect_s3_class(ll, "logLik")
  expect_identical(attr(ll, "df"), 1L)
  expect_identical(attr(ll, "nobs"), 10)
  expect_identical(AIC(f), -2 * f$loglik + 2)
  expect_identical(BIC(f), -2 * f$loglik + log(10))
  # The log-likelihood is that of the fitted law at the data.
  expect_equal(f$loglik, sum(dlogarithmic(x, f$prob, log = TRUE)), tolerance = 1e-14)
  expect_identical(c(f$n, f$sum, f$mean), c(10, 56, 5.6))
  # The estimate solves mean(prob) = the sample mean.
  expect_equal(logarithmic_mean(f$prob), 5.6, tolerance = 1e-15)
  expect_output(print(f), "Fisher's alpha")
  expect_output(print(summary(f)), "likelihood-ratio intervals")
})

test_that("confint: the likelihood-ratio interval of prob or alpha at any level", {
  f <- fit_logarithmic(c(1, 1, 2, 3, 10, 1, 5, 1, 2, 30))
  ci <- confint(f)
  expect_identical(dimnames(ci), list(c("prob", "alpha"), c("2.5 %", "97.5 %")))
  expect_true(ci["prob", 1] < f$prob && f$prob < ci["prob", 2])
  expect_true(ci["alpha", 1] < f$alpha && f$alpha < ci["alpha", 2])
  expect_identical(confint(f, "alpha"), ci["alpha", , drop = FALSE])
  expect_identical(confint(f, 1), ci["prob", , drop = FALSE])
  # At the bounds, twice the drop of the log-likelihood is the chi-square
  # quantile of the level.
  x <- c(1, 1, 2, 3, 10, 1, 5, 1, 2, 30)
  for (level in c(0.5, 0.9, 0.999)) {
    b <- confint(f, "prob", level = level)
    drop <- 2 * (f$loglik - vapply(b, function(p) sum(dlogarithmic(x, p, log = TRUE)), 0))
    expect_equal(drop, rep(qchisq(level, 1), 2), tolerance = 1e-9)
  }
  expect_identical(colnames(confint(f, level = 0.9)), c("5 %", "95 %"))
  expect_error(confint(f, "mean"), "parm")
  expect_error(confint(f, level = 2), "level")
})

test_that("a table of values and counts fits as the sample it stands for", {
  expanded <- fit_logarithmic(c(1, 1, 1, 2, 2, 7))
  table <- fit_logarithmic(c(1, 2, 7), counts = c(3, 2, 1))
  for (field in c("n", "sum", "mean", "prob", "se", "alpha", "alpha_se", "sums"))
    expect_identical(table[[field]], expanded[[field]], label = field)
  expect_equal(table$loglik, expanded$loglik, tolerance = 4 * .Machine$double.eps)
  expect_identical(confint(table), confint(expanded))
  # Zero counts add nothing.
  expect_identical(fit_logarithmic(c(1, 2, 5, 7), counts = c(3, 2, 0, 1))$sums, table$sums)
})

test_that("bad samples are errors naming the first bad element", {
  expect_error(fit_logarithmic(c(1, 2, 0)), "x\\[3\\] = 0 is not a value")
  expect_error(fit_logarithmic(c(1, 2.5)), "x\\[2\\] = 2.5 is not a value")
  expect_error(fit_logarithmic(c(1, NA)), "x\\[2\\] is NA")
  expect_error(fit_logarithmic(c(1, 2^64)), "x\\[2\\]")
  expect_error(fit_logarithmic(numeric(0)), "empty sample")
  expect_error(fit_logarithmic(1:3, counts = 1:2), "one count for each value")
  expect_error(fit_logarithmic(1:3, counts = c(1, -1, 1)), "counts\\[2\\] = -1")
  expect_error(fit_logarithmic(1:2, counts = c(0, 0)), "no observations")
  expect_error(fit_logarithmic(1:2, counts = c(2^63, 2^63)), "past 2\\^64 - 1")
  expect_error(fit_logarithmic("a"), "Non-numeric")
})

test_that("a zero is refused with what to do: drop it, or fisher_alpha, which leaves zeros out", {
  expect_error(fit_logarithmic(c(4, 0, 1)),
               "x\\[2\\] = 0 is not a value.*drop the zeros.*fisher_alpha\\(\\), which leaves them out")
  expect_error(fit_logarithmic(c(0, 2), counts = c(1, 1)), "x\\[1\\] = 0 .*drop the zeros")
  # Other values below 1 are not zeros that a table holds.
  expect_error(fit_logarithmic(c(4, -1)), "x\\[2\\] = -1 is not a value of the distribution, a whole")
})

fields <- c("n", "sum", "mean", "prob", "one_minus_prob", "se", "loglik", "alpha", "alpha_se",
            "chisq", "chisq_df", "chisq_p", "sums")

test_that("a data frame of one row or one column is the sample of its values", {
  values <- c(3, 1, 7, 1, 2)
  one_row <- as.data.frame(t(values))
  one_row$V2 <- 1L  # an integer column among doubles
  one_column <- data.frame(abundance = values)
  expect_identical(unclass(fit_logarithmic(one_row))[fields],
                   unclass(fit_logarithmic(values))[fields])
  expect_identical(unclass(fit_logarithmic(one_column))[fields],
                   unclass(fit_logarithmic(values))[fields])
  # A frequency table as a data frame's columns.
  counts <- data.frame(n = c(2, 1, 1, 1))
  expect_identical(unclass(fit_logarithmic(c(1, 2, 3, 7), counts = counts))[fields],
                   unclass(fit_logarithmic(values))[fields])
  expect_error(fit_logarithmic(data.frame(a = 1, b = "x")), "column 'b' of 'x' is not numeric")
  expect_error(fit_logarithmic(data.frame(a = 1:2, b = 3:4)),
               "2 rows and 2 columns.*unlist\\(x\\[i, \\]\\).*fisher_alpha\\(x\\)")
  expect_error(fit_logarithmic(1:2, counts = data.frame(a = 1:2, b = 3:4)),
               "'counts' is a data frame of 2 rows and 2 columns.*counts\\[\\[j\\]\\]$")
})

test_that("a row of vegan's BCI: its values, with the zeros it holds named as such", {
  skip_if_not_installed("vegan")
  BCI <- NULL
  utils::data("BCI", package = "vegan", envir = environment())
  first_zero <- which(unlist(BCI[1, ]) == 0)[1]
  expect_error(fit_logarithmic(BCI[1, ]),
               paste0("x\\[", first_zero, "\\] = 0 .*fisher_alpha\\(\\), which leaves them out"))
  x <- unlist(BCI[1, ])
  f <- fit_logarithmic(x[x > 0])
  expect_identical(f$alpha, fisher_alpha(BCI[1, ])[[1]])
  expect_identical(unclass(fit_logarithmic(BCI[1, BCI[1, ] > 0]))[fields], unclass(f)[fields])
  expect_identical(c(f$n, f$sum), c(93, 448))
})

test_that("summary prints the interval of 1 - prob in order, lower before upper", {
  set.seed(13)
  f <- fit_logarithmic(rlogarithmic(1e4, 0.999))
  expect_gt(f$prob, 0.99)
  for (level in c(0.95, 0.5, 0)) {
    text <- capture.output(print(summary(f, level = level), digits = 10))
    line <- grep("^1 - prob = ", text, value = TRUE)
    expect_length(line, 1)
    parts <- regmatches(line, regexec("^1 - prob = (\\S+) in \\[ (\\S+) , (\\S+) \\]$", line))[[1]]
    expect_length(parts, 4)
    numbers <- as.numeric(parts[-1])  # the estimate, then the bounds as printed
    expect_lte(numbers[2], numbers[1])
    expect_lte(numbers[1], numbers[3])
    if (level > 0) expect_lt(numbers[2], numbers[3])
    # The bounds are 1 minus those of prob.
    p <- confint(f, "prob", level = level)
    expect_equal(numbers[2:3], 1 - rev(unname(p[1, ])), tolerance = 1e-9)
  }
  small <- fit_logarithmic(c(1, 2, 3, 10))
  expect_false(any(grepl("1 - prob", capture.output(print(summary(small))))))
})

test_that("the edges: a sample of ones, and one where prob rounds to 1", {
  ones <- fit_logarithmic(c(1, 1, 1))
  expect_identical(c(ones$prob, ones$alpha, ones$loglik), c(0, Inf, 0))
  expect_true(is.na(ones$chisq))
  expect_output(print(summary(ones)), "no chi-square test")
  big <- fit_logarithmic(c(1e18, 1))
  expect_identical(big$prob, 1)
  expect_gt(big$one_minus_prob, 0)
  expect_true(is.finite(big$alpha) && big$alpha > 0)
})

test_that("no chi-square test: NaN on 0 degrees of freedom, as in Python and on the command line", {
  # Eight species expect too few in each of three bins; a sample of ones has
  # no fitted law to test.
  for (x in list(c(793, 638, 155, 65, 315, 16, 732, 47), c(1, 1, 1))) {
    f <- fit_logarithmic(x)
    expect_true(is.nan(f$chisq) && is.nan(f$chisq_p))
    expect_identical(f$chisq_df, 0)
    expect_output(print(summary(f)), "too few observations for three bins")
  }
})

test_that("the chi-square test on the command line's bins accepts draws of the law", {
  set.seed(12)
  f <- fit_logarithmic(rlogarithmic(1e5, 0.99))
  expect_gt(f$chisq_df, 10)
  expect_gt(f$chisq_p, 1e-6)
  expect_equal(pchisq(f$chisq, f$chisq_df, lower.tail = FALSE), f$chisq_p, tolerance = 1e-8)
  # And rejects draws of another law: a fit to geometric draws plus 1.
  g <- fit_logarithmic(rgeom(1e5, 0.1) + 1)
  expect_lt(g$chisq_p, 1e-6)
})
