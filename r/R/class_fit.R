# Preston's octaves of abundances and the maximum-likelihood fit of species
# counted in classes of abundance: the C++ library's preston_octaves and
# fit_logarithmic_classes (qor/preston_octaves.hpp,
# qor/logarithmic_class_fit.hpp), with R's model methods around the fit.

as_octaves <- function(x, tiesplit = TRUE) {
  if (is.data.frame(x)) x <- one_sample(x, "x", sys.call())
  # TRUE and FALSE are presence and absence, as fisher_alpha says.
  check_abundances(x, sys.call())
  o <- .Call(C_qor_r_octaves, x, tiesplit)
  structure(o$counts, edges = o$edges, tiesplit = tiesplit,
            class = "qor_octaves")
}

print.qor_octaves <- function(x, ...) {
  cat("Preston's octaves, ties", if (!attr(x, "tiesplit")) "not", "split\n")
  print(unclass(x)[seq_along(x)], ...)
  invisible(x)
}

fit_logarithmic_classes <- function(edges, counts, tiesplit = FALSE) {
  if (inherits(edges, "qor_octaves")) {
    if (!missing(counts) || !missing(tiesplit))
      stop("the octaves carry their counts and tiesplit: give them alone")
    octaves <- edges
    counts <- as.vector(unclass(octaves))
    tiesplit <- attr(octaves, "tiesplit")
    edges <- attr(octaves, "edges")
    labels <- names(octaves)
    native_edges <- NULL  # the library's own table: exact to 2^64
  } else {
    if (missing(counts)) stop("'counts' is missing: give the species in each class")
    labels <- names(counts)
    counts <- as.vector(counts)
    edges <- as.vector(edges)
    native_edges <- edges
  }
  f <- .Call(C_qor_r_class_fit, native_edges, counts, tiesplit)
  if (is.null(labels)) labels <- class_labels(edges)
  names(f$expected) <- labels
  f$edges <- edges
  f$counts <- stats::setNames(as.numeric(counts), labels)
  f$tiesplit <- tiesplit
  f$native_edges <- native_edges
  f$call <- match.call()
  class(f) <- "logarithmic_class_fit"
  f
}

# "a" for a class of one value, "a-b" for a to b, "a+" for an open class.
class_labels <- function(edges) {
  m <- length(edges) - 1L
  first <- edges[seq_len(m)]
  last <- edges[-1L] - 1
  s <- function(v) format(v, scientific = FALSE, trim = TRUE)
  ifelse(is.infinite(last), paste0(s(first), "+"),
         ifelse(first == last, s(first), paste0(s(first), "-", s(last))))
}

class_fit_interval <- function(object, level) {
  if (!is.numeric(level) || length(level) != 1L || is.na(level) ||
      level < 0 || level > 1)
    stop("'level' must be a single number in [0, 1]")
  b <- .Call(C_qor_r_class_fit_interval, object$native_edges, object$counts,
             object$tiesplit, level)
  list(prob = b[1:2], one_minus_prob = b[3:4], alpha = b[5:6])
}

coef.logarithmic_class_fit <- function(object, ...)
  c(prob = object$prob, alpha = object$alpha)

vcov.logarithmic_class_fit <- function(object, ...)
  matrix(c(object$se^2, object$prob_alpha_cov, object$prob_alpha_cov,
           object$alpha_se^2), 2L, 2L,
         dimnames = list(c("prob", "alpha"), c("prob", "alpha")))

nobs.logarithmic_class_fit <- function(object, ...) object$n

logLik.logarithmic_class_fit <- function(object, ...)
  structure(object$loglik, df = 1L, nobs = object$n, class = "logLik")

fitted.logarithmic_class_fit <- function(object, ...) object$expected

confint.logarithmic_class_fit <- function(object, parm = c("prob", "alpha"),
                                          level = 0.95, ...)
  interval_matrix(parm, level, function(level) class_fit_interval(object, level))

print.logarithmic_class_fit <- function(x, digits = max(3L, getOption("digits") - 3L),
                                        ...) {
  cat("Logarithmic distribution fitted by maximum likelihood to ",
      length(x$counts), if (length(x$counts) == 1L) " class" else " classes",
      if (x$tiesplit) " (ties split)", "\n", sep = "")
  cat("n =", format(x$n, digits = 15), "species\n")
  print_estimates(x, digits)
  invisible(x)
}

summary.logarithmic_class_fit <- function(object, level = 0.95, ...) {
  classes <- data.frame(first = object$edges[seq_along(object$counts)],
                        observed = unname(object$counts),
                        expected = unname(object$expected),
                        row.names = names(object$counts))
  summary_of(object, class_fit_interval(object, level), level, "summary.logarithmic_class_fit",
             head = list(tiesplit = object$tiesplit),
             middle = list(classes = classes, expected_elsewhere = object$expected_elsewhere))
}

print.summary.logarithmic_class_fit <- function(x, digits = max(3L, getOption("digits") - 3L),
                                                ...) {
  cat("\nCall:\n", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat("n = ", format(x$n, digits = 15), " species in ", nrow(x$classes),
      if (nrow(x$classes) == 1L) " class" else " classes", if (x$tiesplit) " (ties split)", "\n\n",
      sep = "")
  print_intervals(x, digits)
  cat("\nSpecies observed and expected in each class:\n")
  print(x$classes, digits = digits)
  cat("expected outside the classes:", format(x$expected_elsewhere, digits = digits),
      "\n")
  cat("\nlog-likelihood", format(x$loglik, digits = digits + 3L), "on 1 df\n")
  print_test(x, digits, "fewer than three groups of classes, each expecting 5")
  invisible(x)
}
