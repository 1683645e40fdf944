# Preston's octaves and the fit of species counted in classes of abundance.

# Class j's probability under the law of prob, from the distribution's own
# functions: P(edge_j - 1) shared in, the values edge_j .. last - 1 whole,
# the last value kept 1 - share (an open class has no last value).
class_probabilities <- function(edges, prob, share) {
  m <- length(edges) - 1L
  vapply(seq_len(m), function(j) {
    first <- edges[j]
    last <- edges[j + 1L] - 1
    inside <- if (is.infinite(last)) {
      plogarithmic(first - 1, prob, lower.tail = FALSE)
    } else {
      plogarithmic(last, prob) - plogarithmic(first - 1, prob) -
        share * dlogarithmic(last, prob)
    }
    inside + if (first >= 2) share * dlogarithmic(first - 1, prob) else 0
  }, 0)
}
class_loglik <- function(edges, counts, prob, share) {
  P <- class_probabilities(edges, prob, share)
  sum(ifelse(counts > 0, counts * log(P), 0))
}

bci_abundances <- function() {
  skip_if_not_installed("vegan")
  data("BCI", package = "vegan", envir = environment())
  colSums(BCI)
}

test_that("as_octaves counts as vegan's as.preston does, ties split or not", {
  skip_if_not_installed("vegan")
  cases <- list(
    bci = bci_abundances(),
    ones_and_powers = c(1, 1, 2, 4, 100),
    gap = c(1000, 3),
    zeros_skipped = c(0, 0, 5, 1, 0, 2),
    boundaries = c(1:17, 31:33, 63:65, 2^20, 2^20 + 1),
    integers = c(3L, 8L, 8L, 9L, 1L)
  )
  for (name in names(cases)) {
    for (tiesplit in c(TRUE, FALSE)) {
      x <- cases[[name]]
      o <- as_octaves(x, tiesplit = tiesplit)
      label <- paste(name, tiesplit)
      expect_s3_class(o, "qor_octaves")
      expect_identical(attr(o, "tiesplit"), tiesplit, label = label)
      # vegan keeps the octaves that hold species; as_octaves every octave
      # from 0 to the last that does, each with its edges.
      expect_identical(unclass(o)[o > 0] + 0, unclass(vegan::as.preston(x, tiesplit = tiesplit)) + 0,
                       label = label)
      expect_identical(names(o), as.character(seq_along(o) - 1L), label = label)
      expect_identical(attr(o, "edges"), c(1, 2^(seq_along(o) - 1) + 1), label = label)
      expect_identical(sum(o), as.numeric(sum(x > 0)), label = label)
    }
  }
  # BCI holds species in every octave: the whole vector is vegan's.
  bci <- bci_abundances()
  expect_identical(as.vector(as_octaves(bci)), as.vector(unclass(vegan::as.preston(bci))))
  # A site of a sites x species table, as a data frame row with its zeros.
  data("BCI", package = "vegan", envir = environment())
  expect_identical(as_octaves(BCI[1, ]), as_octaves(unlist(BCI[1, ])))
  expect_output(print(as_octaves(c(1, 2, 4))), "ties split")
})

test_that("as_octaves: an abundance that is not a count, or NA, is an error naming it", {
  cases <- list(
    list(x = c(1, NA, 3), error = "x\\[2\\] is NA"),
    list(x = c(1, -2), error = "x\\[2\\] = -2 is not an abundance"),
    list(x = c(2.5), error = "x\\[1\\] = 2.5 is not an abundance"),
    list(x = c(1, Inf), error = "x\\[2\\] = Inf is not an abundance"),
    list(x = "3", error = "'x' must be numeric")
  )
  for (case in cases) expect_error(as_octaves(case$x), case$error)
  expect_error(as_octaves(1, tiesplit = NA), "tiesplit")
  # No species: no octave, and no fit of it.
  expect_length(as_octaves(c(0, 0)), 0L)
  expect_error(fit_logarithmic_classes(as_octaves(c(0, 0))), "no fit without a class")
})

test_that("the fit of BCI's octaves agrees with the fit of its abundances", {
  bci <- bci_abundances()
  raw <- fit_logarithmic(bci[bci > 0])
  expect_equal(raw$alpha, fisher_alpha(bci))
  for (tiesplit in c(TRUE, FALSE)) {
    f <- fit_logarithmic_classes(as_octaves(bci, tiesplit = tiesplit))
    expect_identical(f$n, 225)
    # Grouping loses a little: within a standard error of the raw fit.
    expect_lt(abs(f$alpha - raw$alpha), raw$alpha_se)
    expect_lt(abs(f$prob - raw$prob), f$se)
    # The octaves as explicit classes give the same fit.
    o <- as_octaves(bci, tiesplit = tiesplit)
    g <- fit_logarithmic_classes(attr(o, "edges"), as.vector(o), tiesplit = tiesplit)
    for (field in c("prob", "se", "alpha", "alpha_se", "loglik", "chisq", "chisq_p"))
      expect_identical(g[[field]], f[[field]], label = field)
  }
  f <- fit_logarithmic_classes(as_octaves(bci))
  expect_equal(f$alpha, 35.26, tolerance = 1e-3)
})

test_that("the fit is the maximum of the classes' multinomial likelihood, with its expected species", {
  cases <- list(
    octaves = list(edges = c(1, 2, 3, 5, 9, 17, Inf), counts = c(20, 9.5, 11, 6, 14, 3), tiesplit = TRUE),
    closed = list(edges = c(1, 2, 3, 5, 9, 17), counts = c(20, 9, 11, 6, 14), tiesplit = FALSE),
    from_three = list(edges = c(3, 10, 100, Inf), counts = c(7, 5, 1), tiesplit = FALSE),
    wide = list(edges = c(1, 50, 1e4, Inf), counts = c(30, 20, 4), tiesplit = TRUE)
  )
  for (name in names(cases)) {
    case <- cases[[name]]
    share <- if (case$tiesplit) 0.5 else 0
    f <- fit_logarithmic_classes(case$edges, case$counts, tiesplit = case$tiesplit)
    expect_equal(f$loglik, class_loglik(case$edges, case$counts, f$prob, share), tolerance = 1e-12,
                 label = name)
    # The log-likelihood falls on both sides of the estimate.
    for (step in c(-1, 1) * 1e-6 * (1 - f$prob))
      expect_lt(class_loglik(case$edges, case$counts, f$prob + step, share), f$loglik, label = name)
    expect_equal(unname(fitted(f)), f$n * class_probabilities(case$edges, f$prob, share),
                 tolerance = 1e-12, label = name)
    expect_equal(sum(fitted(f)) + f$expected_elsewhere, f$n, tolerance = 1e-13, label = name)
  }
  expect_identical(names(fitted(fit_logarithmic_classes(c(1, 2, 3, 5, Inf), c(4, 3, 2, 1)))),
                   c("1", "2", "3-4", "5+"))
  expect_identical(names(fitted(fit_logarithmic_classes(c(1, 2, 4), c(a = 4, b = 3)))), c("a", "b"))
})

test_that("classes of one value each fit as fit_logarithmic fits the values", {
  bci <- bci_abundances()
  x <- bci[bci > 0]
  raw <- fit_logarithmic(x)
  f <- fit_logarithmic_classes(seq_len(max(x) + 1), tabulate(x))
  expect_equal(f$prob, raw$prob, tolerance = 4 * .Machine$double.eps)
  expect_equal(f$alpha, raw$alpha, tolerance = 1e-12)
  expect_equal(f$loglik, raw$loglik, tolerance = 1e-12)
  expect_equal(confint(f), confint(raw), tolerance = 1e-12)
})

test_that("the class fit has R's model methods, so AIC and BIC work", {
  f <- fit_logarithmic_classes(c(1, 2, 3, 5, 9, Inf), c(20, 9.5, 11, 6, 14))
  expect_s3_class(f, "logarithmic_class_fit")
  expect_identical(coef(f), c(prob = f$prob, alpha = f$alpha))
  v <- vcov(f)
  expect_identical(dimnames(v), list(c("prob", "alpha"), c("prob", "alpha")))
  expect_identical(diag(v), c(prob = f$se^2, alpha = f$alpha_se^2))
  # alpha falls as prob rises: perfectly negatively correlated estimates.
  expect_equal(cov2cor(v)[1, 2], -1, tolerance = 1e-15)
  expect_identical(nobs(f), 60.5)
  ll <- logLik(f)
  expect_identical(attr(ll, "df"), 1L)
  expect_identical(attr(ll, "nobs"), 60.5)
  expect_identical(AIC(f), -2 * f$loglik + 2)
  expect_identical(BIC(f), -2 * f$loglik + log(60.5))
  expect_output(print(f), "Fisher's alpha")
  s <- capture.output(print(summary(f)))
  expect_true(any(grepl("likelihood-ratio intervals", s)))
  expect_true(any(grepl("observed and expected", s)))
  expect_gt(f$chisq_df, 0)
  expect_true(any(grepl(paste("chi-square .* on", f$chisq_df, "degrees of freedom"), s)))
})

test_that("confint: the likelihood-ratio interval at levels 0, 1 and between", {
  edges <- c(1, 2, 3, 5, 9, 17, 33, 65, Inf)
  counts <- c(9.5, 16, 18, 19, 30, 35, 31, 67.5)
  f <- fit_logarithmic_classes(edges, counts, tiesplit = TRUE)
  cases <- list(
    list(level = 0, prob = rep(f$prob, 2), alpha = rep(f$alpha, 2), names = c("50 %", "50 %")),
    list(level = 1, prob = c(0, 1), alpha = c(0, Inf), names = c("0 %", "100 %"))
  )
  for (case in cases) {
    ci <- confint(f, level = case$level)
    expect_identical(unname(ci["prob", ]), case$prob, label = case$level)
    expect_identical(unname(ci["alpha", ]), case$alpha, label = case$level)
    expect_identical(colnames(ci), case$names)
  }
  for (level in c(0.5, 0.95, 0.999)) {
    ci <- confint(f, level = level)
    expect_true(ci["prob", 1] < f$prob && f$prob < ci["prob", 2])
    drop <- 2 * (f$loglik - vapply(ci["prob", ], function(p) class_loglik(edges, counts, p, 0.5), 0))
    expect_equal(unname(drop), rep(qchisq(level, 1), 2), tolerance = 1e-8, label = level)
    # alpha's interval is the image of prob's.
    expect_equal(unname(ci["alpha", ]), unname(f$n / -log1p(-rev(ci["prob", ]))),
                 tolerance = 1e-13)
  }
  expect_identical(colnames(confint(f)), c("2.5 %", "97.5 %"))
  expect_identical(confint(f, "alpha"), confint(f)["alpha", , drop = FALSE])
  expect_error(confint(f, "mean"), "parm")
  for (level in list(-0.1, 1.5, NA_real_, c(0.5, 0.9))) expect_error(confint(f, level = level), "level")
})

test_that("every species where abundance 1 lies fits prob = 0, alpha Inf", {
  cases <- list(
    ones = list(f = fit_logarithmic_classes(c(1, 2, 3), c(5, 0))),
    open_rest = list(f = fit_logarithmic_classes(c(1, 2, Inf), c(5, 0))),
    octaves_of_ones = list(f = fit_logarithmic_classes(as_octaves(c(1, 1, 1))))
  )
  expect_identical(fit_logarithmic(c(1, 1, 1))$prob, 0)
  for (name in names(cases)) {
    f <- cases[[name]]$f
    expect_identical(c(f$prob, f$se, f$alpha), c(0, 0, Inf), label = name)
    ci <- confint(f)
    expect_identical(ci["prob", 1], 0, label = name)
    expect_equal(ci["alpha", 1], f$n / -log1p(-ci["prob", 2]), tolerance = 1e-15, label = name)
    expect_identical(ci["alpha", 2], Inf, label = name)
  }
})

test_that("no fit, and bad classes, are errors naming the reason", {
  cases <- list(
    list(edges = 1, counts = numeric(0), error = "no fit without a class"),
    list(edges = c(1, 2, 5), counts = c(0, 0), error = "no species"),
    list(edges = c(1, Inf), counts = 7, error = "one class from 1 to Inf"),
    list(edges = c(1, 10, Inf), counts = c(0, 5), error = "rises all the way to prob = 1"),
    list(edges = c(1, 2, 4), counts = 3, error = "one edge more than classes"),
    list(edges = c(1, NA, 4), counts = c(1, 2), error = "edges\\[2\\] is NA"),
    list(edges = c(0, 2, 4), counts = c(1, 2), error = "edges\\[1\\] = 0 is not an edge"),
    list(edges = c(1, 2.5, 4), counts = c(1, 2), error = "edges\\[2\\] = 2.5 is not an edge"),
    list(edges = c(1, Inf, 4), counts = c(1, 2), error = "edges\\[2\\] = Inf is not an edge"),
    list(edges = c(1, 4, 4), counts = c(1, 2), error = "edges\\[3\\] = 4 is not above edges\\[2\\] = 4"),
    list(edges = c(1, 2, 4), counts = c(1, NA), error = "counts\\[2\\] is NA"),
    list(edges = c(1, 2, 4), counts = c(-1, 2), error = "counts\\[1\\] = -1 is not a number of species"),
    list(edges = c(1, 2, 4), counts = c(1, Inf), error = "counts\\[2\\] = Inf is not a number of species")
  )
  for (case in cases) {
    expect_error(fit_logarithmic_classes(case$edges, case$counts), case$error,
                 label = paste(deparse(case$edges), deparse(case$counts)))
  }
  expect_error(fit_logarithmic_classes(c(1, 2, 4)), "'counts' is missing")
  expect_error(fit_logarithmic_classes(c(1, 2, 4), c(1, 2), tiesplit = NA), "tiesplit")
  o <- as_octaves(c(1, 5, 9))
  expect_error(fit_logarithmic_classes(o, tiesplit = FALSE), "octaves carry")
})

test_that("as_octaves refuses presence/absence and text, as fisher_alpha does; one class is one class", {
  expect_error(as_octaves(c(TRUE, TRUE)), "presence/absence table holds no abundances")
  expect_error(as_octaves(c("1", "2")), "'x' must be numeric")
  expect_error(as_octaves(factor(c(1, 2))), "'x' must be numeric")
  f <- fit_logarithmic_classes(c(1, 2), 20)
  expect_output(print(f), "to 1 class\n")
  expect_output(print(summary(f)), "species in 1 class\n")
})
