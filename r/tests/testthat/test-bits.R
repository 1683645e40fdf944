# The R functions give the bits of the CMake build of the library on a
# table of points (bits_table.csv, written by tools/bits_table.cpp from the
# library's C functions and its 64-bit C++ functions, both built with the
# library's flags; CI rebuilds it and checks that it is unchanged).  A
# package built with contraction (a * b + c fused) or other arithmetic
# fails here.  The evaluator (one prob), its values kept for long vectors,
# and the per-prob functions (a vector of prob) are all run.

table <- utils::read.csv(test_path("bits_table.csv"), colClasses = "character")
num <- function(x) as.numeric(x)

test_that("the table is read whole", {
  expect_gt(nrow(table), 2000)
  expect_setequal(unique(table$`function`),
                  c("d", "dlog", "p", "plog", "q", "qlog", "quantile", "quantile_sf",
                    "quantile_logcdf", "quantile_logsf",
                    "mean", "variance", "skewness", "kurtosis", "entropy", "r",
                    grep("^fit_", table$`function`, value = TRUE)))
})

of <- function(name) table[table$`function` == name, ]

check_kp <- function(name, f) {
  rows <- of(name)
  expect_gt(nrow(rows), 0)
  for (prob in unique(rows$prob)) {
    r <- rows[rows$prob == prob, ]
    p <- num(prob)
    # One prob: the evaluator.  prob recycled as a vector of two values that
    # differ: the free functions, one prob at a time.
    expect_identical(bits(f(num(r$argument), p)), r$value, label = paste(name, prob))
    both <- f(rep(num(r$argument), each = 2), c(p, 0.25))
    expect_identical(bits(both[c(TRUE, FALSE)]), r$value, label = paste(name, prob, "(vector prob)"))
    # A long vector of one prob, whose values of k below 1024 are kept for
    # the call: each repeat the same bits.
    times <- ceiling(600 / nrow(r))
    long <- f(rep(num(r$argument), times), p)
    expect_identical(bits(long), rep(r$value, times), label = paste(name, prob, "(long vector)"))
  }
}

test_that("d, p and their logarithms are the library's bits", {
  skip_if_not(long_double_is_wide(), "long double is double here: bits differ within the bounds")
  check_kp("d", function(k, p) dlogarithmic(k, p))
  check_kp("dlog", function(k, p) dlogarithmic(k, p, log = TRUE))
  check_kp("p", function(k, p) plogarithmic(k, p))
  check_kp("plog", function(k, p) plogarithmic(k, p, log.p = TRUE))
  check_kp("q", function(k, p) plogarithmic(k, p, lower.tail = FALSE))
  check_kp("qlog", function(k, p) plogarithmic(k, p, lower.tail = FALSE, log.p = TRUE))
})

test_that("quantiles are the library's", {
  skip_if_not(long_double_is_wide(), "long double is double here")
  check_kp("quantile", function(u, p) qlogarithmic(u, p))
  check_kp("quantile_sf", function(s, p) qlogarithmic(s, p, lower.tail = FALSE))
  check_kp("quantile_logcdf", function(lu, p) qlogarithmic(lu, p, log.p = TRUE))
  check_kp("quantile_logsf", function(ls, p) qlogarithmic(ls, p, lower.tail = FALSE, log.p = TRUE))
})

test_that("moments and entropy are the library's bits", {
  skip_if_not(long_double_is_wide(), "long double is double here")
  fs <- list(mean = logarithmic_mean, variance = logarithmic_variance,
             skewness = logarithmic_skewness, kurtosis = logarithmic_kurtosis,
             entropy = logarithmic_entropy)
  for (name in names(fs)) {
    r <- of(name)
    expect_identical(bits(fs[[name]](num(r$prob))), r$value, label = name)
  }
})

test_that("draws on R's generator are the library's sampler on the same words", {
  # Words of R's Mersenne-Twister: the table's draws replayed them two to a
  # uniform double, as rlogarithmic takes them from unif_rand().
  old <- RNGkind("Mersenne-Twister", "Inversion", "Rejection")
  on.exit(RNGkind(old[1], old[2], old[3]))
  r <- of("r")
  for (prob in unique(r$prob)) {
    set.seed(20261225)
    expected <- num(r$value[r$prob == prob])
    got <- rlogarithmic(length(expected), num(prob))
    expect_identical(as.numeric(got), expected, label = paste("draws at", prob))
  }
})

test_that("fits and Fisher's alpha are the C++ fit's bits", {
  skip_if_not(long_double_is_wide(), "long double is double here")
  for (name in names(fit_samples)) {
    s <- fit_samples[[name]]
    f <- fit_logarithmic(s$x, s$counts)
    ci <- confint(f)
    got <- c(fit_prob = f$prob, fit_one_minus_prob = f$one_minus_prob, fit_se = f$se,
             fit_loglik = f$loglik, fit_alpha = f$alpha, fit_alpha_se = f$alpha_se,
             fit_prob_lower = ci["prob", 1], fit_prob_upper = ci["prob", 2],
             fit_alpha_lower = ci["alpha", 1], fit_alpha_upper = ci["alpha", 2],
             fit_chisq = f$chisq, fit_chisq_df = f$chisq_df, fit_chisq_p = f$chisq_p)
    rows <- table[table$argument == name & startsWith(table$`function`, "fit_"), ]
    expect_gte(nrow(rows), 10)
    expect_identical(bits(unname(got[rows$`function`])), rows$value, label = name)
    if (is.null(s$counts)) {
      # fisher_alpha of the same abundances, as a vector and as a one-row
      # matrix: the same alpha, its se and interval.
      a <- fisher_alpha(s$x, se = TRUE)
      expect_identical(bits(c(a$alpha, a$se, a$lower, a$upper)),
                       bits(c(f$alpha, f$alpha_se, ci["alpha", ])), label = name)
      expect_identical(bits(fisher_alpha(matrix(s$x, 1))), bits(f$alpha))
    }
  }
})
