# Fisher's alpha of vectors, matrices, data frames and sparse matrices.

site_table <- function() {
  m <- matrix(c(10, 0, 3, 1, 0, 7, 2, 2, 1, 40, 0, 5), 3,
              dimnames = list(c("s1", "s2", "s3"), c("A", "B", "C", "D")))
  m
}

test_that("every valid sample gives a number, the samples vegan fails on included", {
  for (x in list(c(1969, 1001), c(1, 2969), c(1e9, 3e9, 1, 2), c(40, 42), 5, 2^31, 1e18,
                 c(2^53, 1), c(1e15, rep(1, 1000)))) {
    a <- fisher_alpha(x, se = TRUE)
    expect_true(is.finite(a$alpha) && a$alpha > 0, label = deparse(x))
    expect_true(is.finite(a$se) && a$se > 0, label = deparse(x))
    expect_true(a$lower < a$alpha && a$alpha < a$upper, label = deparse(x))
  }
  # Every species a singleton: alpha grows without bound as S / N -> 1.
  expect_identical(fisher_alpha(c(1, 1, 1)), Inf)
  expect_lt(fisher_alpha(c(1, 1, 2)), Inf)
})

test_that("zeros are skipped; NA gives NA; a site with no individuals gives NaN with a warning", {
  expect_identical(fisher_alpha(c(0, 5, 0, 3, 0)), fisher_alpha(c(5, 3)))
  x <- rbind(a = c(1, 2, 3), b = c(NA, 2, 3), c = c(0, 0, 0), d = c(4, 0, 1))
  expect_warning(r <- fisher_alpha(x), "1 site with no individuals")
  expect_identical(names(r), c("a", "b", "c", "d"))
  expect_identical(is.na(r) & !is.nan(r), c(a = FALSE, b = TRUE, c = FALSE, d = FALSE))
  expect_true(is.nan(r[["c"]]))
  expect_identical(r[c("a", "d")], c(a = fisher_alpha(1:3), d = fisher_alpha(c(4, 1))))
  expect_warning(s <- fisher_alpha(x, se = TRUE), "no individuals")
  expect_identical(s["c", c("n", "individuals")], data.frame(n = 0, individuals = 0, row.names = "c"))
  expect_true(all(is.na(s["b", ])))
  expect_warning(expect_true(is.nan(fisher_alpha(numeric(0)))), "no individuals")
})

test_that("non-integer or negative abundances are errors naming the first", {
  expect_error(fisher_alpha(c(1, 2.5, 3.5)), "x\\[2\\] = 2.5 is not a count")
  expect_error(fisher_alpha(c(3, -1)), "x\\[2\\] = -1 is not a count")
  expect_error(fisher_alpha(c(3, Inf)), "x\\[2\\] = Inf is not a count")
  expect_error(fisher_alpha(c(3, 2^64)), "is not a count")
  expect_error(fisher_alpha(matrix(c(1, 2, 3, 0.5), 2)), "x\\[2, 2\\] = 0.5 is not a count")
  if (requireNamespace("Matrix", quietly = TRUE)) {
    expect_error(fisher_alpha(Matrix::Matrix(matrix(c(1, 0, 3, 0.5), 2), sparse = TRUE)),
                 "x\\[2, 2\\] = 0.5")
  }
  expect_error(fisher_alpha("a"), "must be numeric")
  expect_error(fisher_alpha(data.frame(a = 1, b = "x")), "column 'b'")
  expect_error(fisher_alpha(1:3, MARGIN = 3), "MARGIN")
  for (level in list(1.5, -0.1, NA, c(0.5, 0.9), "0.9"))
    expect_error(fisher_alpha(1:3, se = TRUE, level = level), "'level' must be", label = deparse(level))
})

test_that("levels 0 and 1 as in confint: the estimate itself and the whole range", {
  x <- c(12, 1, 3, 7, 1, 1, 2, 40, 5)
  f <- fit_logarithmic(x)
  m <- site_table()
  for (level in c(0, 1)) {
    a <- fisher_alpha(x, se = TRUE, level = level)
    expect_identical(c(a$lower, a$upper), unname(confint(f, "alpha", level = level)[1, ]))
    expect_identical(c(a$lower, a$upper), if (level == 0) c(a$alpha, a$alpha) else c(0, Inf))
    b <- fisher_alpha(m, se = TRUE, level = level)
    expect_identical(b$lower, if (level == 0) b$alpha else rep(0, 3))
    expect_identical(b$upper, if (level == 0) b$alpha else rep(Inf, 3))
    expect_output(print(summary(f, level = level)), "alpha")
  }
})

test_that("a presence/absence table is refused, dense or sparse: it holds no abundances", {
  m <- site_table()
  cases <- list("logical matrix" = m > 0, "logical vector" = m[1, ] > 0,
                "data frame of TRUE and FALSE" = as.data.frame(m > 0),
                "a logical column" = data.frame(a = c(3, 4), b = c(TRUE, FALSE)))
  if (requireNamespace("Matrix", quietly = TRUE)) {
    s <- Matrix::Matrix(m, sparse = TRUE)
    square <- matrix(c(2, 1, 0, 1, 3, 4, 0, 4, 1), 3)
    cases <- c(cases, list(
      lgCMatrix = methods::as(s, "lMatrix"),
      ngCMatrix = methods::as(s, "nMatrix"),
      lgTMatrix = methods::as(methods::as(s, "lMatrix"), "TsparseMatrix"),
      ngTMatrix = methods::as(methods::as(s, "nMatrix"), "TsparseMatrix"),
      ngRMatrix = methods::as(methods::as(s, "nMatrix"), "RsparseMatrix"),
      lgeMatrix = Matrix::Matrix(m > 0, sparse = FALSE),
      nsCMatrix = methods::as(Matrix::Matrix(square, sparse = TRUE), "nMatrix"),
      pMatrix = methods::as(c(2L, 3L, 1L), "pMatrix")))
  }
  for (case in names(cases)) {
    for (margin in 1:2) {
      expect_error(fisher_alpha(cases[[case]], MARGIN = margin),
                   "presence/absence table holds no abundances", label = case)
    }
  }
  expect_error(fisher_alpha(cases[["a logical column"]]), "column 'b' of 'x' is logical")
  # A logical column of NA only, as read.csv reads an empty one, is numbers missing.
  expect_identical(fisher_alpha(data.frame(a = c(3, 4), b = c(NA, NA))), c(`1` = NA_real_, `2` = NA_real_))
  expect_identical(fisher_alpha(NA), NA_real_)
})

# A table in every numeric class of Matrix, with the dense matrix it stands for.
matrix_classes <- function() {
  general <- rbind(s1 = c(10, 0, 3, 1), s2 = c(0, NA, 2, 2), s3 = c(1, 40, 0, 5))
  colnames(general) <- c("A", "B", "C", "D")
  square <- matrix(c(2, 1, 0, 1, 3, 4, 0, 4, 1), 3, dimnames = list(letters[1:3], letters[1:3]))
  s <- Matrix::Matrix(general, sparse = TRUE)
  symmetric <- Matrix::Matrix(square, sparse = TRUE)
  list(
    dgTMatrix = list(methods::as(s, "TsparseMatrix"), general),
    dgRMatrix = list(methods::as(s, "RsparseMatrix"), general),
    dgeMatrix = list(Matrix::Matrix(general, sparse = FALSE), general),
    dsCMatrix = list(symmetric, square),
    dsTMatrix = list(methods::as(symmetric, "TsparseMatrix"), square),
    dsyMatrix = list(Matrix::Matrix(square, sparse = FALSE), square),
    dspMatrix = list(Matrix::pack(Matrix::Matrix(square, sparse = FALSE)), square),
    dtCMatrix = list(Matrix::Matrix(square * upper.tri(square, TRUE), sparse = TRUE),
                     square * upper.tri(square, TRUE)),
    ddiMatrix = list(Matrix::Diagonal(3, c(4, 1, 9)), diag(c(4, 1, 9))))
}

test_that("every numeric Matrix class gives the dense matrix's result, MARGIN, se and level kept", {
  skip_if_not_installed("Matrix")
  for (case in names(matrix_classes())) {
    x <- matrix_classes()[[case]][[1]]
    dense <- matrix_classes()[[case]][[2]]
    expect_true(methods::is(x, case), label = case)
    for (margin in 1:2) {
      sites <- dim(dense)[margin]
      a <- fisher_alpha(x, MARGIN = margin)
      expect_length(a, sites)
      expect_identical(a, fisher_alpha(dense, MARGIN = margin), label = paste(case, margin))
      for (level in c(0.5, 0.99)) {
        expect_identical(fisher_alpha(x, MARGIN = margin, se = TRUE, level = level),
                         fisher_alpha(dense, MARGIN = margin, se = TRUE, level = level),
                         label = paste(case, margin, level))
      }
    }
  }
})

test_that("an NA in a sparse matrix gives NA for its site, as in a dense one, both margins", {
  skip_if_not_installed("Matrix")
  m <- site_table()
  m[2, 3] <- NA
  dense_by_row <- fisher_alpha(m)
  dense_by_column <- fisher_alpha(m, MARGIN = 2)
  expect_identical(is.na(dense_by_row), c(s1 = FALSE, s2 = TRUE, s3 = FALSE))
  expect_identical(is.na(dense_by_column), c(A = FALSE, B = FALSE, C = TRUE, D = FALSE))
  s <- Matrix::Matrix(m, sparse = TRUE)
  for (x in list(s, methods::as(s, "TsparseMatrix"), methods::as(s, "RsparseMatrix"))) {
    expect_identical(fisher_alpha(x), dense_by_row)
    expect_identical(fisher_alpha(x, MARGIN = 2), dense_by_column)
    r <- fisher_alpha(x, se = TRUE)
    expect_true(all(is.na(r["s2", ])) && !any(is.nan(unlist(r["s2", ]))))
  }
})

test_that("sites on rows (MARGIN = 1) or columns (MARGIN = 2), named by their dimnames", {
  m <- site_table()
  by_row <- fisher_alpha(m)
  expect_identical(names(by_row), rownames(m))
  for (i in seq_len(nrow(m))) expect_identical(by_row[[i]], fisher_alpha(m[i, ]))
  by_column <- fisher_alpha(m, MARGIN = 2)
  expect_identical(by_column, fisher_alpha(t(m)))
  expect_identical(fisher_alpha(as.data.frame(m)), by_row)
  expect_identical(fisher_alpha(as.data.frame(m), MARGIN = 2), by_column)
  expect_identical(names(fisher_alpha(unname(m))), NULL)
})

test_that("a dgCMatrix gives the dense matrix's alphas to the bit, both margins", {
  skip_if_not_installed("Matrix")
  m <- site_table()
  s <- Matrix::Matrix(m, sparse = TRUE)
  expect_s4_class(s, "dgCMatrix")
  expect_identical(fisher_alpha(s), fisher_alpha(m))
  expect_identical(fisher_alpha(s, MARGIN = 2), fisher_alpha(m, MARGIN = 2))
  expect_identical(fisher_alpha(s, se = TRUE), fisher_alpha(m, se = TRUE))
  # Other Matrix classes are converted to a dgCMatrix, not made dense.
  expect_identical(fisher_alpha(methods::as(s, "TsparseMatrix")), fisher_alpha(m))
})

test_that("a sparse table far too large to be dense is read as it is", {
  skip_if_not_installed("Matrix")
  # 2000 sites x 10^6 species (16 GB dense), 20 000 entries.
  set.seed(11)
  n <- 20000
  s <- Matrix::sparseMatrix(i = sample(2000, n, TRUE), j = sample(1e6, n, TRUE),
                            x = as.numeric(rlogarithmic(n, 0.9)), dims = c(2000, 1e6))
  a <- fisher_alpha(s)
  expect_length(a, 2000)
  # Row 7 alone, as a dense vector.
  expect_identical(a[[7]], fisher_alpha(as.vector(s[7, ])))
  expect_warning(by_column <- fisher_alpha(s, MARGIN = 2), "no individuals")
  expect_identical(by_column[1:5], suppressWarnings(fisher_alpha(as.matrix(s[, 1:5]), MARGIN = 2)))
  # As triplets and compressed by rows: converted, still sparse.
  expect_identical(fisher_alpha(methods::as(s, "TsparseMatrix")), a)
  expect_identical(fisher_alpha(methods::as(s, "RsparseMatrix")), a)
})

test_that("se = TRUE: alpha, se, the likelihood-ratio interval, species and individuals", {
  x <- c(12, 1, 3, 7, 1, 1, 2, 40, 5)
  a <- fisher_alpha(x, se = TRUE)
  expect_identical(names(a), c("alpha", "se", "lower", "upper", "n", "individuals"))
  f <- fit_logarithmic(x)
  expect_identical(a$alpha, f$alpha)
  expect_identical(a$se, f$alpha_se)
  expect_identical(c(a$lower, a$upper), unname(confint(f, "alpha")[1, ]))
  expect_identical(c(a$n, a$individuals), c(9, 72))
  wide <- fisher_alpha(x, se = TRUE, level = 0.99)
  narrow <- fisher_alpha(x, se = TRUE, level = 0.5)
  expect_true(wide$lower < a$lower && a$upper < wide$upper)
  expect_true(a$lower < narrow$lower && narrow$upper < a$upper)
})

test_that("the BCI plots: vegan's alpha to its root-finder's tolerance, where it converges", {
  skip_if_not_installed("vegan")
  BCI <- NULL
  utils::data("BCI", package = "vegan", envir = environment())
  ours <- fisher_alpha(BCI)
  expect_length(ours, 50)
  expect_identical(names(ours), rownames(BCI))
  theirs <- suppressWarnings(vapply(seq_len(nrow(BCI)), function(i)
    tryCatch(vegan::fisher.alpha(BCI[i, ]), error = function(e) NA_real_), numeric(1)))
  converged <- !is.na(theirs)
  expect_gt(sum(converged), 40)
  # vegan's root-finder stops within double.eps^0.25 of the root (the
  # default tolerance of R's uniroot); ours is the root to a few ulps.
  expect_lte(max(abs(ours[converged] - theirs[converged])), .Machine$double.eps^0.25)
  # se = TRUE: this package's own data frame (vegan's fisher.alpha has no se).
  s <- fisher_alpha(BCI, se = TRUE)
  expect_identical(s$alpha, unname(ours))
  expect_true(all(s$se > 0 & s$lower < s$alpha & s$alpha < s$upper))
  expect_identical(s$n, unname(as.numeric(rowSums(BCI > 0))))
  expect_identical(s$individuals, unname(as.numeric(rowSums(BCI))))
  if (requireNamespace("Matrix", quietly = TRUE)) {
    expect_identical(fisher_alpha(Matrix::Matrix(as.matrix(BCI), sparse = TRUE)), ours)
  }
})

test_that("the row names write.csv writes are never fitted, read back without row.names = 1", {
  skip_if_not_installed("vegan")
  BCI <- NULL
  utils::data("BCI", package = "vegan", envir = environment())
  plots <- BCI[1:6, ]
  file <- tempfile(fileext = ".csv")
  on.exit(unlink(file))
  right <- fisher_alpha(plots)
  for (quote in c(TRUE, FALSE)) {
    utils::write.csv(plots, file, quote = quote)
    # Read back as a column "X" of 1, 2, ..., or "" with check.names = FALSE.
    expect_error(fisher_alpha(utils::read.csv(file)), "'X' of 'x' holds 1, 2, ..., 6: the row names")
    expect_error(fisher_alpha(utils::read.csv(file, check.names = FALSE)),
                 "column 1 of 'x' has no name in its header")
    expect_identical(fisher_alpha(utils::read.csv(file, row.names = 1)), right)
  }
  # Row names of text read back as a column: not numeric, and what to do.
  named <- plots
  rownames(named) <- paste("plot", 1:6)
  utils::write.csv(named, file)
  expect_error(fisher_alpha(utils::read.csv(file)), "row.names = 1")
  # A first column named X of other numbers is a species of its own.
  counts <- data.frame(X = c(3, 1, 4), b = c(1, 5, 9))
  expect_identical(unname(fisher_alpha(counts)), fisher_alpha(as.matrix(counts)))
  expect_identical(unname(right[1]), fisher_alpha(unlist(plots[1, ])))
})

test_that("a sparse vector is one site, as the vector it stands for", {
  skip_if_not_installed("Matrix")
  v <- c(0, 3, 0, 0, 1, 7, 0, 2)
  s <- Matrix::sparseVector(x = v[v > 0], i = which(v > 0), length = length(v))
  expect_identical(fisher_alpha(s), fisher_alpha(v))
  expect_identical(fisher_alpha(s, se = TRUE, level = 0.5), fisher_alpha(v, se = TRUE, level = 0.5))
  expect_error(fisher_alpha(methods::as(s, "lsparseVector")), "presence/absence table holds no abundances")
  expect_error(fisher_alpha(methods::as(s, "nsparseVector")), "presence/absence table holds no abundances")
})
