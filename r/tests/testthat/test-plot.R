# The plots of the fits: what they return is the package's numbers, their
# arguments reach the graphics functions, bad input is an error.

# A pdf device on a temporary file; close_pdf(open_pdf()) closes and
# removes it.
open_pdf <- function() {
  file <- tempfile(fileext = ".pdf")
  grDevices::pdf(file)
  list(device = grDevices::dev.cur(), file = file)
}
close_pdf <- function(pdf) {
  grDevices::dev.off(pdf$device)
  unlink(pdf$file)
}

# The messages of the warnings that evaluating expr gives.
warnings_of <- function(expr) {
  messages <- character()
  withCallingHandlers(expr, warning = function(w) {
    messages <<- c(messages, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  messages
}

test_that("plot of a fit returns each abundance's species and the fitted n P(k)", {
  pdf <- open_pdf()
  on.exit(close_pdf(pdf), add = TRUE)
  set.seed(11)
  x <- rlogarithmic(500, 0.97)
  f <- fit_logarithmic(x)
  d <- plot(f)
  tab <- table(x)
  expect_identical(d$abundance, as.numeric(names(tab)))
  expect_identical(d$species, as.numeric(tab))
  expect_identical(d$expected, f$n * dlogarithmic(d$abundance, f$prob))
  # The same sample as a frequency table, values unordered, a value seen 0
  # times among them: the same rows.
  order <- sample(length(tab))
  g <- fit_logarithmic(c(as.numeric(names(tab))[order], 1e6),
                       counts = c(as.vector(tab)[order], 0))
  expect_equal(plot(g), d)
  # Every species a singleton: the fit's prob is 0, the law all at 1.
  expect_identical(plot(fit_logarithmic(c(1, 1, 1)))$expected, 3)
})

test_that("plot of a class fit returns the species and fitted() of each class", {
  pdf <- open_pdf()
  on.exit(close_pdf(pdf), add = TRUE)
  cases <- list(
    octaves = fit_logarithmic_classes(as_octaves(c(1, 1, 2, 3, 4, 4, 7, 8, 20, 60, 61))),
    classes = fit_logarithmic_classes(c(1, 2, 3, 5, 9, Inf), c(20, 9, 11, 6, 14)))
  for (name in names(cases)) {
    f <- cases[[name]]
    d <- plot(f)
    expect_identical(d$expected, unname(fitted(f)), label = name)
    expect_identical(d$species, unname(f$counts), label = name)
    expect_identical(d$class, names(f$counts), label = name)
    expect_identical(d$first, f$edges[-length(f$edges)], label = name)
    expect_identical(d$last, f$edges[-1L] - 1, label = name)
  }
})

test_that("rank_abundance returns the abundances by rank and the fit's quantiles", {
  pdf <- open_pdf()
  on.exit(close_pdf(pdf), add = TRUE)
  set.seed(12)
  x <- c(0, rlogarithmic(300, 0.99), 0)
  present <- x[x > 0]
  S <- length(present)
  r <- seq_len(S)
  f <- fit_logarithmic(present)
  d <- rank_abundance(x)
  expect_identical(d$rank, r)
  expect_identical(d$abundance, as.numeric(sort(present, decreasing = TRUE)))
  expect_identical(d$predicted, qlogarithmic((r - 1 / 2) / S, f$prob, lower.tail = FALSE))
  # The fit given, here the class fit of the octaves: its prob.
  g <- fit_logarithmic_classes(as_octaves(present))
  expect_identical(rank_abundance(x, g)$predicted,
                   qlogarithmic((r - 1 / 2) / S, g$prob, lower.tail = FALSE))
  # A site of a table, as a data frame of one row.
  site <- as.data.frame(t(x))
  expect_identical(rank_abundance(site), d)
  expect_identical(rank_abundance(c(1, 1, 1))$predicted, c(1, 1, 1))
})

test_that("the plots' arguments reach the graphics functions", {
  pdf <- open_pdf()
  on.exit(close_pdf(pdf), add = TRUE)
  set.seed(13)
  x <- rlogarithmic(200, 0.95)
  f <- fit_logarithmic(x)
  g <- fit_logarithmic_classes(as_octaves(x))
  plot(f, xlim = c(1, 1000), ylim = c(0, 200))
  expect_equal(graphics::par("usr")[3:4], c(0, 200) + c(-8, 8))
  expect_equal(10^graphics::par("usr")[1:2], 10^(c(0, 3) + c(-0.12, 0.12)))
  rank_abundance(x, f, xlim = c(0, 50))
  expect_equal(graphics::par("usr")[1:2], c(-2, 52))
  draws <- list(fit = function(...) plot(f, ...), classes = function(...) plot(g, ...),
                rank = function(...) rank_abundance(x, f, ...))
  for (name in names(draws)) {
    expect_true(any(grepl("\"bogus\" is not a graphical parameter",
                          warnings_of(draws[[name]](bogus = 1)))), label = name)
    # The line's arguments reach lines() alone.
    expect_setequal(warnings_of(draws[[name]](fit_line = list(unheard = 2))),
                    "\"unheard\" is not a graphical parameter")
    expect_error(draws[[name]](fit_line = "red"), "'fit_line' must be a named list",
                 label = name)
    expect_silent(draws[[name]](fit_line = NULL, legend = FALSE, main = name))
  }
})

test_that("bad input to the plots is an error that says why", {
  pdf <- open_pdf()
  on.exit(close_pdf(pdf), add = TRUE)
  cases <- list(
    list(quote(rank_abundance(c(3, NA, 1))), "x\\[2\\] = NA is not an abundance"),
    list(quote(rank_abundance(c(3, -1))), "x\\[2\\] = -1 is not an abundance"),
    list(quote(rank_abundance(c(3, 2.5))), "x\\[2\\] = 2.5 is not an abundance"),
    list(quote(rank_abundance(c(3, Inf))), "x\\[2\\] = Inf is not an abundance"),
    list(quote(rank_abundance(c("3", "1"))), "'x' must be numeric"),
    list(quote(rank_abundance(c(0, 0))), "no species with an abundance above 0"),
    list(quote(rank_abundance(c(3, 1), fit = 0.5)), "'fit' must be a fit"),
    list(quote(rank_abundance(data.frame(a = 1:2, b = 3:4))), "data frame of 2 rows"),
    list(quote(plot(within_fit_without_sample())), "keeps no sample"))
  within_fit_without_sample <- function() {
    f <- fit_logarithmic(c(1, 2, 3))
    f$x <- NULL
    f
  }
  for (case in cases) expect_error(eval(case[[1]]), case[[2]], label = deparse(case[[1]]))
})
