# The maximum-likelihood fit of the logarithmic distribution: the C++
# library's fit (qor/logarithmic_fit.hpp) of the sample's exact sums, with
# R's model methods around it.

fit_logarithmic <- function(x, counts = NULL) {
  call <- sys.call()
  x <- one_sample(x, "x", call)
  if (!is.null(counts)) counts <- one_sample(counts, "counts", call)
  f <- .Call(C_qor_r_fit, x, counts)
  # The sample as given, for plot(): R shares the vectors, nothing is copied.
  f$x <- x
  f$counts <- counts
  f$call <- match.call()
  class(f) <- "logarithmic_fit"
  f
}

# A data frame of one row (a site of a sites x species table, as BCI[1, ])
# or of one column (a sample read with read.csv) is that sample's values;
# one of several rows and columns is a table, whose rows fisher_alpha fits.
one_sample <- function(x, what, call) {
  if (!is.data.frame(x)) return(x)
  if (nrow(x) != 1L && ncol(x) != 1L)
    stop(simpleError(paste0(sprintf(paste0(
      "'%s' is a data frame of %d rows and %d columns, and the fit is of one sample: ",
      "give one row as unlist(%s[i, ]) or one column as %s[[j]]"),
      what, nrow(x), ncol(x), what, what),
      if (what == "x") ", or fisher_alpha(x) for the alpha of every row"), call))
  for (j in seq_along(x)) {
    column <- x[[j]]
    if (!is.numeric(column) && !(is.logical(column) && all(is.na(column))))
      stop(simpleError(sprintf("column '%s' of '%s' is not numeric", names(x)[j], what), call))
  }
  unlist(x, use.names = FALSE)
}

# The likelihood-ratio intervals of p, 1 - p and alpha at `level`, from the
# fit's exact sums.
fit_interval <- function(object, level) {
  if (!is.numeric(level) || length(level) != 1L || is.na(level) ||
      level < 0 || level > 1)
    stop("'level' must be a single number in [0, 1]")
  b <- .Call(C_qor_r_fit_interval, object$sums, level)
  list(prob = b[1:2], one_minus_prob = b[3:4], alpha = b[5:6])
}

coef.logarithmic_fit <- function(object, ...) c(prob = object$prob)

vcov.logarithmic_fit <- function(object, ...)
  matrix(object$se^2, 1L, 1L, dimnames = list("prob", "prob"))

nobs.logarithmic_fit <- function(object, ...) object$n

logLik.logarithmic_fit <- function(object, ...)
  structure(object$loglik, df = 1L, nobs = object$n, class = "logLik")

confint.logarithmic_fit <- function(object, parm = c("prob", "alpha"),
                                    level = 0.95, ...)
  interval_matrix(parm, level, function(level) fit_interval(object, level))

# confint's matrix of the parameters named by parm (names or positions of
# prob and alpha), from bounds_of(level): a list of the lower and upper
# bounds of each.
interval_matrix <- function(parm, level, bounds_of) {
  known <- c("prob", "alpha")
  if (is.numeric(parm)) parm <- known[parm]
  if (!is.character(parm) || anyNA(parm) || !all(parm %in% known))
    stop("'parm' must name \"prob\" or \"alpha\"")
  b <- bounds_of(level)
  a <- (1 - level) / 2
  pct <- paste(format(100 * c(a, 1 - a), trim = TRUE, scientific = FALSE,
                      digits = 3), "%")
  ci <- matrix(NA_real_, length(parm), 2L, dimnames = list(parm, pct))
  for (name in parm) ci[name, ] <- b[[name]]
  ci
}

print.logarithmic_fit <- function(x, digits = max(3L, getOption("digits") - 3L),
                                  ...) {
  cat("Logarithmic distribution fitted by maximum likelihood\n")
  cat("n =", format(x$n, digits = 15), "observations (species), sum",
      format(x$sum, digits = 15), "(individuals), mean",
      format(x$mean, digits = digits), "\n")
  print_estimates(x, digits)
  invisible(x)
}

# The lines of prob and alpha with their standard errors that print shows
# of a fit and of a class fit.
print_estimates <- function(x, digits) {
  cat("prob =", format(x$prob, digits = digits), "+/-",
      format(x$se, digits = digits))
  if (x$prob > 0.99)
    cat(", 1 - prob =", format(x$one_minus_prob, digits = digits))
  cat("\nFisher's alpha =", format(x$alpha, digits = digits), "+/-",
      format(x$alpha_se, digits = digits), "\n")
}

# What summary prints of the estimates and their intervals (1 - prob's
# beside them where prob passes 0.99, lower bound first).
print_intervals <- function(x, digits) {
  cat("Estimates with ", format(100 * x$level), "% likelihood-ratio intervals:\n",
      sep = "")
  print(x$coefficients, digits = digits)
  if (x$coefficients["prob", "Estimate"] > 0.99)
    cat("1 - prob =", format(x$one_minus_prob, digits = digits), "in [",
        format(x$one_minus_prob_interval[2L], digits = digits), ",",
        format(x$one_minus_prob_interval[1L], digits = digits), "]\n")
}

# The chi-square test's line, or why there is none.
print_test <- function(x, digits, why_none) {
  if (is.na(x$chisq)) {
    cat("no chi-square test: ", why_none, "\n", sep = "")
  } else {
    cat("chi-square", format(x$chisq, digits = digits), "on", x$chisq_df,
        "degrees of freedom, p-value", format.pval(x$chisq_p, digits = digits),
        "\n")
  }
}

# summary's table of the estimates, their standard errors and the bounds b
# of their likelihood-ratio intervals.
coefficient_table <- function(object, b) {
  table <- rbind(prob = c(object$prob, object$se, b$prob),
                 alpha = c(object$alpha, object$alpha_se, b$alpha))
  colnames(table) <- c("Estimate", "Std. Error", "lower", "upper")
  table
}

summary.logarithmic_fit <- function(object, level = 0.95, ...)
  summary_of(object, fit_interval(object, level), level, "summary.logarithmic_fit",
             head = list(sum = object$sum, mean = object$mean))

# The summary of a fit or a class fit, with the bounds b of its intervals
# at `level`: the fields they share, what is the fit's own after n (head)
# and after the coefficients (middle).
summary_of <- function(object, b, level, class, head = list(), middle = list())
  structure(c(list(call = object$call, n = object$n), head,
              list(level = level, coefficients = coefficient_table(object, b)), middle,
              list(one_minus_prob = object$one_minus_prob,
                   one_minus_prob_interval = b$one_minus_prob,
                   loglik = object$loglik, chisq = object$chisq,
                   chisq_df = object$chisq_df, chisq_p = object$chisq_p)),
            class = class)

print.summary.logarithmic_fit <- function(x, digits = max(3L, getOption("digits") - 3L),
                                          ...) {
  cat("\nCall:\n", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat("n =", format(x$n, digits = 15), "observations (species), sum",
      format(x$sum, digits = 15), "(individuals), mean",
      format(x$mean, digits = digits), "\n\n")
  print_intervals(x, digits)
  cat("\nlog-likelihood", format(x$loglik, digits = digits + 3L), "on 1 df\n")
  print_test(x, digits, paste("the fitted prob is 0 or rounds to 1, or too few",
                              "observations for three bins, each expecting 5"))
  invisible(x)
}
