# The same sample gives the same fit in R, on the command line and in
# Python: p and Fisher's alpha to the bit from all three (the command line
# prints both to the shortest digits that read back as the same double).
# Run by CI with the
# package installed:
#   Rscript r/tools/same_alpha.R QOR_LOGARITHMIC [PYTHON]
# PYTHON is an interpreter that imports the qor Python package (skipped
# when not given).
args <- commandArgs(TRUE)
cli <- args[1]
python <- if (length(args) >= 2) args[2] else ""
library(qor)

samples <- list(c(1969, 1001), c(1, 2969), c(1e9, 3e9, 1, 2), c(40, 42), 5, 2^31, 1e18,
                c(3, 1, 1, 2), 1:200)
if (requireNamespace("vegan", quietly = TRUE)) {
  BCI <- NULL
  utils::data("BCI", package = "vegan", envir = environment())
  for (i in c(1, 17, 50)) samples[[length(samples) + 1]] <- as.numeric(BCI[i, BCI[i, ] > 0])
}

dir <- tempfile("same_alpha")
dir.create(dir)
failures <- 0
for (i in seq_along(samples)) {
  x <- samples[[i]]
  file <- file.path(dir, sprintf("sample%d.txt", i))
  writeLines(sprintf("%.0f", x), file)
  f <- fit_logarithmic(x)
  alpha <- fisher_alpha(x)
  out <- system2(cli, c("fit", shQuote(file)), stdout = TRUE)
  p_cli <- as.numeric(sub("^p = ([^ ]+) .*$", "\\1", grep("^p = ", out, value = TRUE)))
  alpha_cli <- as.numeric(sub("^Fisher's alpha = ([^ ]+) .*$", "\\1", grep("^Fisher's alpha = ", out, value = TRUE)))
  ok <- identical(p_cli, f$prob) && identical(alpha_cli, alpha) &&
    identical(alpha, f$alpha)
  if (nzchar(python)) {
    code <- paste0("import numpy as np; from qor import logarithmic; ",
                   "f = logarithmic.fit(np.loadtxt('", file, "', dtype=np.uint64, ndmin=1)); ",
                   "print(float(f.p).hex(), float(f.fisher_alpha).hex())")
    py <- strsplit(system2(python, c("-c", shQuote(code)), stdout = TRUE), " ")[[1]]
    ok <- ok && identical(as.numeric(py[1]), f$prob) && identical(as.numeric(py[2]), alpha)
  }
  cat(sprintf("%-28s p %-22s alpha %-22s %s\n", substr(deparse(x)[1], 1, 28), sprintf("%a", f$prob),
              sprintf("%a", alpha), if (ok) "same" else "DIFFERENT"))
  if (!ok) failures <- failures + 1
}
unlink(dir, recursive = TRUE)
if (failures > 0) stop(failures, " samples fitted differently")
cat(sprintf("%d passed, 0 failed\n", length(samples)))
