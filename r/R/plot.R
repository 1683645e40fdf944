# The pictures ecologists read the fits from, in base graphics: the
# frequency of each abundance with the fitted n P(k), Preston's plot of
# species per class with the class fit's expected species, and the
# rank-abundance plot with the fit's predicted abundance of each rank.
# Every number drawn is the package's own: dlogarithmic, qlogarithmic and
# fitted.

# The species expected at each k: n P(k), with P the law at the fitted prob.
# At prob = 0 (every species a singleton) the law is all at 1.
expected_species <- function(n, prob, k) {
  if (prob == 0) return(ifelse(k == 1, n, 0))
  n * dlogarithmic(k, prob)
}

# The predicted abundance of rank r among S species: the upper quantile of
# (r - 1/2) / S, so that rank 1 is the most abundant.
predicted_abundance <- function(prob, rank, species) {
  if (prob == 0) return(rep(1, length(rank)))
  qlogarithmic((rank - 0.5) / species, prob, lower.tail = FALSE)
}

# The distinct values of a fitted sample, increasing, and how often each
# was seen (values seen 0 times left out), as doubles.
frequency_table <- function(x, counts = NULL) {
  values <- sort(unique(as.numeric(x)))
  where <- match(x, values)
  seen <- if (is.null(counts)) as.numeric(tabulate(where, length(values)))
          else as.vector(rowsum(as.numeric(counts), where, reorder = TRUE))
  keep <- seen > 0
  data.frame(abundance = values[keep], species = seen[keep])
}

# The arguments of a line as given, over the defaults; NULL draws none.
line_arguments <- function(given, defaults, what) {
  if (is.null(given)) return(NULL)
  if (!is.list(given) || (length(given) && is.null(names(given))) ||
      any(names(given) == ""))
    stop(sprintf("'%s' must be a named list of arguments to lines(), or NULL", what),
         call. = FALSE)
  for (name in names(given)) defaults[name] <- list(given[[name]])
  defaults
}

# The data's key beside the fitted line's, top right.
add_legend <- function(labels, data_key, line) {
  if (is.null(line)) {
    do.call(legend, c(list("topright", legend = labels[1L], bty = "n"), data_key))
    return(invisible())
  }
  line_key <- list(col = if (is.null(line$col)) "black" else line$col,
                   lty = if (is.null(line$lty)) "solid" else line$lty,
                   lwd = if (is.null(line$lwd)) 1 else line$lwd,
                   pch = if (identical(line$type, "b") && !is.null(line$pch)) line$pch else NA)
  both <- function(name, default) {
    pick <- function(k) if (is.null(k[[name]])) default else k[[name]]
    c(pick(data_key), pick(line_key))
  }
  data_lty <- if (identical(data_key$lty, 0)) "blank" else "solid"
  legend("topright", legend = labels, col = both("col", "black"),
         lty = c(data_lty, line_key$lty), lwd = both("lwd", 1), pch = both("pch", NA),
         pt.bg = both("pt.bg", NA), pt.cex = both("pt.cex", 1), bty = "n")
}

plot.logarithmic_fit <- function(x, fit_line = list(), legend = TRUE,
                                 xlab = "Abundance", ylab = "Species", log = "x",
                                 type = "h", ylim = NULL, ...) {
  if (is.null(x$x))
    stop("the fit keeps no sample to plot: fit it again with fit_logarithmic()",
         call. = FALSE)
  line <- line_arguments(fit_line, list(col = "red", lwd = 2), "fit_line")
  data <- frequency_table(x$x, x$counts)
  data$expected <- expected_species(x$n, x$prob, data$abundance)
  top <- max(data$abundance)
  # The curve through whole k, every k up to 64 and a geometric grid after.
  k <- unique(c(seq_len(min(top, 64)),
                floor(exp(seq(log(min(top, 64)), log(top), length.out = 256)))))
  curve <- expected_species(x$n, x$prob, k)
  if (is.null(ylim)) ylim <- c(0, max(data$species, curve[is.finite(curve)]))
  plot(data$abundance, data$species, xlab = xlab, ylab = ylab,
                 log = log, type = type, ylim = ylim, ...)
  if (!is.null(line)) do.call(lines, c(list(k, curve), line))
  if (legend) add_legend(c("observed", "fitted n P(k)"), list(lty = 1, col = "black"), line)
  invisible(data)
}

plot.logarithmic_class_fit <- function(x, fit_line = list(), legend = TRUE,
                                       xlab = NULL, ylab = "Species",
                                       col = "lightblue", ylim = NULL, ...) {
  # Octaves (the fit of as_octaves()) are named by j, holding (2^(j-1), 2^j].
  if (is.null(xlab))
    xlab <- if (is.null(x$native_edges)) "Octave j: abundances in (2^(j-1), 2^j]"
            else "Class of abundance"
  line <- line_arguments(fit_line, list(col = "red", lwd = 2, type = "b", pch = 19),
                         "fit_line")
  expected <- fitted(x)
  first <- x$edges[seq_along(x$counts)]
  data <- data.frame(class = names(x$counts), first = first,
                     last = x$edges[-1L] - 1, species = unname(x$counts),
                     expected = unname(expected))
  if (is.null(ylim)) ylim <- c(0, 1.04 * max(data$species, data$expected))
  middles <- barplot(data$species, names.arg = data$class, xlab = xlab,
                               ylab = ylab, col = col, ylim = ylim,
                               ...)
  if (!is.null(line)) do.call(lines, c(list(middles, data$expected), line))
  if (legend) add_legend(c("observed", "expected"), list(pch = 22, pt.bg = col, pt.cex = 2,
                                                         col = "black", lty = 0), line)
  invisible(data)
}

rank_abundance <- function(x, fit = fit_logarithmic(x), fit_line = list(),
                           legend = TRUE, xlab = "Rank", ylab = "Abundance",
                           log = "y", ...) {
  call <- sys.call()
  x <- one_sample(x, "x", call)
  if (!is.numeric(x))
    stop("'x' must be numeric: the abundances of the species", call. = FALSE)
  bad <- which(is.na(x) | !is.finite(x) | x < 0 | x != round(x))
  if (length(bad))
    stop(sprintf("x[%d] = %s is not an abundance, a whole number >= 0",
                 bad[1L], format(x[bad[1L]])), call. = FALSE)
  # Absent species have no rank; the default fit is of those present.
  x <- x[x > 0]
  if (!length(x)) stop("'x' holds no species with an abundance above 0", call. = FALSE)
  if (!inherits(fit, c("logarithmic_fit", "logarithmic_class_fit")))
    stop("'fit' must be a fit of fit_logarithmic() or fit_logarithmic_classes()",
         call. = FALSE)
  line <- line_arguments(fit_line, list(col = "red", lwd = 2), "fit_line")
  species <- length(x)
  rank <- seq_len(species)
  data <- data.frame(rank = rank, abundance = sort(as.vector(x), decreasing = TRUE),
                     predicted = predicted_abundance(fit$prob, rank, species))
  plot(data$rank, data$abundance, xlab = xlab, ylab = ylab, log = log,
                 ...)
  if (!is.null(line)) do.call(lines, c(list(data$rank, data$predicted), line))
  if (legend) add_legend(c("observed", "log-series"), list(pch = 1, lty = 0, col = "black"), line)
  invisible(data)
}
