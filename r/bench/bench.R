# Benchmark of the R package against the R packages users have for this
# distribution (Debian's r-cran-extradistr and r-cran-vgam), in one R
# session: time per element on 10^6 values at prob = 0.9 (10^4 for VGAM's
# qlog, which takes microseconds a level), best of several runs, and the
# ratio qor / other (below 1: qor is faster), each against its target: "ok"
# where the ratio is at most the target, "MISSED" where it is not, and a
# last line naming every target missed.  d and p keep the library's
# values of k below 1024 for the call (a sample repeats them); the rows
# "k from 1024" show the cost of each value computed afresh.  Then
# fisher_alpha of a 2000 x 20000 dgCMatrix, 1% non-zero.
#
#   Rscript r/bench/bench.R            (with qor installed)
suppressPackageStartupMessages({
  library(qor)
  library(extraDistr)
  library(VGAM)
  library(Matrix)
})

best <- function(f, runs = 5) {
  times <- vapply(seq_len(runs), function(i) {
    gc(FALSE)
    t <- proc.time()[["elapsed"]]
    f()
    proc.time()[["elapsed"]] - t
  }, numeric(1))
  min(times)
}

n <- 1e6
prob <- 0.9
set.seed(1)
k <- as.numeric(rlogarithmic(n, prob))        # values of the law
k50 <- as.numeric(sample.int(50, n, TRUE))     # plgser sums the head: k <= 50
k_far <- as.numeric(sample(1024:1e6, n, TRUE)) # k the small-k memo does not keep
u <- runif(n)
n_q <- 1e4                                     # VGAM's qlog is slow: fewer levels
u_q <- u[seq_len(n_q)]

# name, qor's call and its element count, the other's and its count, target.
rows <- list(
  list("dlogarithmic vs extraDistr::dlgser", function() dlogarithmic(k, prob), n,
       function() dlgser(k, prob), n, 0.5),
  list("  (k from 1024 to 10^6)", function() dlogarithmic(k_far, prob), n,
       function() dlgser(k_far, prob), n, NA),
  list("plogarithmic vs extraDistr::plgser (k <= 50)", function() plogarithmic(k50, prob), n,
       function() plgser(k50, prob), n, 0.1),
  list("  (qor at k from 1024 to 10^6)", function() plogarithmic(k_far, prob), n,
       function() plgser(k50, prob), n, NA),
  list("rlogarithmic vs extraDistr::rlgser", function() rlogarithmic(n, prob), n,
       function() rlgser(n, prob), n, 0.8),
  list("qlogarithmic vs VGAM::qlog", function() qlogarithmic(u, prob), n,
       function() VGAM::qlog(u_q, prob), n_q, 0.2)
)

cat(sprintf("%-46s %12s %12s %8s %8s  %s\n", "function (prob = 0.9)", "qor ns/elt", "other ns/elt",
            "ratio", "target", "verdict"))
missed <- character(0)
for (r in rows) {
  ours <- best(r[[2]]) / r[[3]] * 1e9
  theirs <- best(r[[4]], runs = 3) / r[[5]] * 1e9
  ratio <- ours / theirs
  target <- r[[6]]
  verdict <- if (is.na(target)) {
    "no target (each k computed afresh)"
  } else if (ratio <= target) {
    "ok"
  } else {
    missed <- c(missed, sprintf("%s (%.3f against %s)", trimws(r[[1]]), ratio, target))
    "MISSED"
  }
  cat(sprintf("%-46s %12.1f %12.1f %8.3f %8s  %s\n", r[[1]], ours, theirs, ratio,
              if (is.na(target)) "" else paste("<=", target), verdict))
}
cat(if (length(missed)) paste0("targets MISSED: ", paste(missed, collapse = "; "), "\n")
    else "every target met\n")

# Same answers where both are right (a check that the comparison is fair).
stopifnot(all.equal(dlogarithmic(k[1:1000], prob), dlgser(k[1:1000], prob)),
          all.equal(plogarithmic(k50[1:1000], prob), plgser(k50[1:1000], prob)),
          all(qlogarithmic(u_q[1:100], prob) == VGAM::qlog(u_q[1:100], prob)))

set.seed(2)
sites <- 2000
species <- 20000
entries <- sites * species / 100
m <- sparseMatrix(i = sample.int(sites, entries, TRUE), j = sample.int(species, entries, TRUE),
                  x = as.numeric(rlogarithmic(entries, 0.9)), dims = c(sites, species))
t_alpha <- best(function() fisher_alpha(m))
t_se <- best(function() fisher_alpha(m, se = TRUE))
cat(sprintf(paste0("\nfisher_alpha, %d x %d dgCMatrix with %d non-zero: %.3f s ",
                   "(se = TRUE: %.3f s), no target\n"),
            sites, species, length(m@x), t_alpha, t_se))
