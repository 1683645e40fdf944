# The same sample gives the same fit in R, on the command line and in
# Python: every field of the fit (n, the sum, the mean, p, 1 - p, the
# standard errors, Fisher's alpha, the likelihood-ratio intervals of p,
# 1 - p and alpha, the log-likelihood and the chi-square test) is the same
# double from each face that gives it, since each fits the sums of
# qor::logarithmic_sums: R's fit_logarithmic, fisher_alpha on the sample and
# on the table of all the samples; the command line's fit of the sample and
# its fit --by-row of that table (every number it prints to the shortest
# digits that read back); Python's fit, its Statistics merged from chunks in
# a shuffled order, and its table fit (r/tools/same_fit.py, which also
# reads the command line's numbers, exactly).  On edge samples, vegan's BCI
# plots and some 200 random ones (a fixed seed): heavy tails up to 2^64,
# means next to 1, huge values, logarithmic draws at p up to 1 - 10^-9.
# Run by CI with the package installed:
#   Rscript r/tools/same_alpha.R QOR_LOGARITHMIC PYTHON
# PYTHON is an interpreter that imports the qor Python package.
args <- commandArgs(TRUE)
if (length(args) < 2) stop("usage: Rscript same_alpha.R QOR_LOGARITHMIC PYTHON")
cli <- args[1]
python <- args[2]
here <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))))
library(qor)
level <- 0.9

samples <- list(c(1969, 1001), c(1, 2969), c(1e9, 3e9, 1, 2), c(40, 42), 5, 2^31, 1e18,
                c(3, 1, 1, 2), 1:200, c(793, 638, 155, 65, 315, 16, 732, 47), c(1, 1, 1), c(1, 1, 2),
                c(2^64 - 2048, 1), rep(2^64 - 2048, 3), c(rep(1, 5000), 2))
if (requireNamespace("vegan", quietly = TRUE)) {
  BCI <- NULL
  utils::data("BCI", package = "vegan", envir = environment())
  for (i in c(1, 17, 50)) samples[[length(samples) + 1]] <- as.numeric(BCI[i, BCI[i, ] > 0])
}
set.seed(20260103)
for (i in 1:200) {
  n <- sample(c(1:5, 10, 50, 300, 2000), 1)
  x <- switch(i %% 5 + 1,
              # heavy: log-uniform up to 2^60, whole numbers
              floor(2^runif(n, 0, 60)),
              # a mean next to 1: ones and a few twos
              1 + (runif(n) < 0.01),
              # huge values: doubles up to the largest below 2^64
              pmin(floor(2^runif(n, 53, 64)), 2^64 - 2048),
              # logarithmic draws
              as.numeric(rlogarithmic(n, sample(c(0.5, 0.9, 0.999, 1 - 1e-9), 1))),
              # abundances of a few hundred
              floor(runif(n, 1, 500)))
  samples[[length(samples) + 1]] <- x
}

dir <- tempfile("same_fit")
dir.create(dir)
width <- max(lengths(samples))
tab <- matrix(0, length(samples), width)
for (i in seq_along(samples)) {
  x <- samples[[i]]
  tab[i, seq_along(x)] <- x
  writeLines(sprintf("%.0f", x), file.path(dir, sprintf("sample%d.txt", i)))
  system2(cli, c("fit", "--level", level, shQuote(file.path(dir, sprintf("sample%d.txt", i)))),
          stdout = file.path(dir, sprintf("cli%d.txt", i)))
}
writeLines(apply(tab, 1, function(r) paste(sprintf("%.0f", r), collapse = ",")), file.path(dir, "table.csv"))
system2(cli, c("fit", "--by-row", "--level", level, shQuote(file.path(dir, "table.csv"))),
        stdout = file.path(dir, "cli_table.tsv"))

# R's faces, as (face, sample, field, value).
rows <- list()
put <- function(face, i, values) {
  rows[[length(rows) + 1]] <<- data.frame(face = face, sample = i, field = names(values),
                                          value = unname(as.numeric(values)))
}
by_table <- fisher_alpha(tab, MARGIN = 1, se = TRUE, level = level)
for (i in seq_along(samples)) {
  x <- samples[[i]]
  f <- fit_logarithmic(x)
  b <- qor:::fit_interval(f, level)
  put("R fit_logarithmic", i,
      c(n = f$n, sum = f$sum, mean = f$mean, p = f$prob, one_minus_p = f$one_minus_prob, se = f$se,
        alpha = f$alpha, alpha_se = f$alpha_se, loglik = f$loglik, chisq = f$chisq,
        chisq_df = f$chisq_df, chisq_p = f$chisq_p, p_low = b$prob[1], p_high = b$prob[2],
        omp_low = b$one_minus_prob[2], omp_high = b$one_minus_prob[1], alpha_low = b$alpha[1],
        alpha_high = b$alpha[2]))
  a <- fisher_alpha(x, se = TRUE, level = level)
  put("R fisher_alpha", i, c(n = a$n, sum = a$individuals, alpha = a$alpha, alpha_se = a$se,
                             alpha_low = a$lower, alpha_high = a$upper))
  put("R fisher_alpha of the table", i,
      c(n = by_table$n[i], sum = by_table$individuals[i], alpha = by_table$alpha[i],
        alpha_se = by_table$se[i], alpha_low = by_table$lower[i], alpha_high = by_table$upper[i]))
}

out <- system2(python, c(shQuote(file.path(here, "same_fit.py")), shQuote(dir), length(samples), level),
               stdout = TRUE)
if (!is.null(attr(out, "status"))) stop("same_fit.py failed")
py <- do.call(rbind, strsplit(out, "\t"))
rows[[length(rows) + 1]] <- data.frame(face = py[, 1], sample = as.integer(py[, 2]), field = py[, 3],
                                       value = as.numeric(py[, 4]))
all_rows <- do.call(rbind, rows)
unlink(dir, recursive = TRUE)

# Every field of every sample: one double (NaN alike) across the faces.
failures <- 0
faces <- unique(all_rows$face)
compared <- 0
for (key in split(all_rows, list(all_rows$sample, all_rows$field), drop = TRUE)) {
  v <- key$value
  compared <- compared + 1
  same <- all(vapply(v, function(y) identical(y, v[1]), logical(1)))
  if (!same) {
    failures <- failures + 1
    if (failures <= 20) {
      cat(sprintf("sample %d (%s) %s differs:\n", key$sample[1],
                  substr(deparse(samples[[key$sample[1]]])[1], 1, 40), key$field[1]))
      cat(sprintf("  %-28s %s\n", key$face, sprintf("%a", v)), sep = "")
    }
  }
}
per_face <- table(all_rows$face)
cat(sprintf("%-28s %d numbers\n", names(per_face), as.integer(per_face)), sep = "")
cat(sprintf("%d samples, %d fields of a sample compared across %d faces\n", length(samples), compared,
            length(faces)))
if (failures > 0) stop(failures, " fields differ between the faces")
cat(sprintf("%d passed, 0 failed\n", compared))
