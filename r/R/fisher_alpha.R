# Fisher's alpha of species abundance tables: the C++ library's fit of each
# site's non-zero abundances, alpha = n / L(p) at the maximum.

fisher_alpha <- function(x, MARGIN = 1, se = FALSE, level = 0.95) {
  if (!(identical(MARGIN, 1) || identical(MARGIN, 2) ||
        identical(MARGIN, 1L) || identical(MARGIN, 2L)))
    stop("'MARGIN' must be 1 (sites on rows) or 2 (sites on columns)")
  if (!is.logical(se) || length(se) != 1L || is.na(se))
    stop("'se' must be TRUE or FALSE")
  if (!is.numeric(level) || length(level) != 1L || is.na(level) ||
      level <= 0 || level >= 1)
    stop("'level' must be a single number in (0, 1)")
  margin <- as.integer(MARGIN)
  site_names <- NULL
  if (inherits(x, "dgCMatrix")) {
    r <- .Call(C_qor_r_fisher_alpha_csc, x@i, x@p, x@x, x@Dim[1L], x@Dim[2L],
               margin, se, level)
    site_names <- x@Dimnames[[margin]]
  } else if (inherits(x, "Matrix")) {
    if (!requireNamespace("Matrix", quietly = TRUE))
      stop("a Matrix needs the Matrix package")
    return(fisher_alpha(methods::as(methods::as(x, "CsparseMatrix"), "generalMatrix"),
                        MARGIN, se, level))
  } else if (is.data.frame(x) || is.matrix(x)) {
    if (is.data.frame(x)) {
      numeric <- vapply(x, function(column) is.numeric(column) || is.logical(column),
                        logical(1))
      if (!all(numeric))
        stop("column '", names(x)[!numeric][1L], "' of 'x' is not numeric")
      site_names <- if (margin == 1L) row.names(x) else names(x)
      x <- as.matrix(x)
    } else {
      site_names <- dimnames(x)[[margin]]
    }
    if (!is.numeric(x) && !is.logical(x)) stop("'x' must be numeric")
    r <- .Call(C_qor_r_fisher_alpha_dense, x, nrow(x), ncol(x), margin, se, level)
  } else {
    if (!is.numeric(x) && !is.logical(x)) stop("'x' must be numeric")
    # A vector is one site: its elements are the species.
    x <- as.vector(x)
    r <- .Call(C_qor_r_fisher_alpha_dense, x, length(x), 1, 2L, se, level)
  }
  if (!se) {
    alpha <- r$alpha
    names(alpha) <- site_names
    return(alpha)
  }
  out <- as.data.frame(r)
  if (!is.null(site_names)) row.names(out) <- site_names
  out
}
