# The same classes give the same class fit in R, on the command line and in
# Python: every field (n, p, 1 - p, the standard errors, Fisher's alpha, the
# likelihood-ratio intervals of p and alpha, the log-likelihood, the
# chi-square test and the species expected in each class) is the same
# double from each face, since each calls qor::fit_logarithmic_classes: R's
# fit_logarithmic_classes, the command line's fit --classes (every number
# to the shortest digits that read back) and Python's
# qor.logarithmic.fit_classes (r/tools/same_class_fit.py, which reads the
# command line's numbers exactly and compares).  On Preston's octaves of
# vegan's BCI and of some of its plots (ties split and not), octaves of
# logarithmic draws, and classes of other widths, closed or open at the
# top, with fractional counts.  Run by CI with the package installed:
#   Rscript r/tools/same_class_fit.R QOR_LOGARITHMIC PYTHON
args <- commandArgs(TRUE)
if (length(args) < 2) stop("usage: Rscript same_class_fit.R QOR_LOGARITHMIC PYTHON")
cli <- args[1]
python <- args[2]
here <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))))
library(qor)
level <- 0.9

sets <- list()
add_octaves <- function(x, tiesplit) {
  o <- as_octaves(x, tiesplit = tiesplit)
  list(edges = attr(o, "edges"), counts = as.numeric(o), tiesplit = tiesplit)
}
if (requireNamespace("vegan", quietly = TRUE)) {
  BCI <- NULL
  utils::data("BCI", package = "vegan", envir = environment())
  for (tiesplit in c(TRUE, FALSE)) {
    sets[[length(sets) + 1]] <- add_octaves(colSums(BCI), tiesplit)
    for (i in c(1, 17, 50)) sets[[length(sets) + 1]] <- add_octaves(as.numeric(BCI[i, ]), tiesplit)
  }
}
set.seed(20270104)
for (i in 1:60) {
  n <- sample(c(30, 200, 2000), 1)
  x <- as.numeric(rlogarithmic(n, sample(c(0.5, 0.9, 0.99, 0.999, 1 - 1e-6), 1)))
  if (i %% 3 == 0) {
    # Classes of their own widths, the last closed or open, fractional counts.
    edges <- sort(unique(c(1, sample(2:200, sample(3:8, 1)))))
    top <- if (i %% 2 == 0) Inf else max(edges) + sample(1:500, 1)
    x <- x[x < top]
    counts <- as.numeric(table(cut(x, c(edges, top), right = FALSE)))
    counts <- counts + sample(c(0, 0.5), length(counts), replace = TRUE)
    sets[[length(sets) + 1]] <- list(edges = c(edges, top), counts = counts, tiesplit = i %% 2 == 1)
  } else {
    sets[[length(sets) + 1]] <- add_octaves(x, i %% 2 == 0)
  }
}

dir <- tempfile("same_class_fit")
dir.create(dir)
hex <- function(x) ifelse(is.na(x), "nan", ifelse(is.infinite(x), ifelse(x > 0, "inf", "-inf"), sprintf("%a", x)))
rows <- character(0)
for (i in seq_along(sets)) {
  s <- sets[[i]]
  k <- length(s$counts)
  open <- is.infinite(s$edges[k + 1])
  lines <- sprintf("%.0f %.17g", s$edges[1:k], s$counts)
  if (!open) lines <- c(lines, sprintf("%.0f", s$edges[k + 1]))
  file <- file.path(dir, sprintf("classes%d.txt", i))
  writeLines(lines, file)
  writeLines(if (s$tiesplit) "1" else "0", file.path(dir, sprintf("tiesplit%d.txt", i)))
  system2(cli, c("fit", "--classes", if (s$tiesplit) "--tiesplit", "--level", level, shQuote(file)),
          stdout = file.path(dir, sprintf("cli%d.txt", i)))
  f <- fit_logarithmic_classes(s$edges, s$counts, tiesplit = s$tiesplit)
  ci <- confint(f, level = level)
  fields <- c(n = f$n, p = f$prob, one_minus_p = f$one_minus_prob, se = f$se, alpha = f$alpha,
              alpha_se = f$alpha_se, loglik = f$loglik, chisq = f$chisq, chisq_df = f$chisq_df,
              chisq_p = f$chisq_p, p_low = ci["prob", 1], p_high = ci["prob", 2],
              alpha_low = ci["alpha", 1], alpha_high = ci["alpha", 2],
              expected_elsewhere = f$expected_elsewhere)
  expected <- unname(f$expected)
  names(expected) <- sprintf("expected%d", seq_along(expected) - 1L)
  fields <- c(fields, expected)
  rows <- c(rows, paste(i, names(fields), hex(unname(fields)), sep = "\t"))
}
writeLines(rows, file.path(dir, "r_fields.tsv"))
status <- system2(python, c(shQuote(file.path(here, "same_class_fit.py")), shQuote(dir), length(sets), level))
if (status != 0) quit(status = 1)
