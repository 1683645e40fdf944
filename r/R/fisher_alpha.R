# Fisher's alpha of species abundance tables: the C++ library's fit of each
# site's non-zero abundances, alpha = n / L(p) at the maximum.

fisher_alpha <- function(x, MARGIN = 1, se = FALSE, level = 0.95) {
  if (!(identical(MARGIN, 1) || identical(MARGIN, 2) ||
        identical(MARGIN, 1L) || identical(MARGIN, 2L)))
    stop("'MARGIN' must be 1 (sites on rows) or 2 (sites on columns)")
  if (!is.logical(se) || length(se) != 1L || is.na(se))
    stop("'se' must be TRUE or FALSE")
  # As confint: level 0 gives the estimate itself, level 1 the whole range.
  if (!is.numeric(level) || length(level) != 1L || is.na(level) ||
      level < 0 || level > 1)
    stop("'level' must be a single number in [0, 1]")
  margin <- as.integer(MARGIN)
  site_names <- NULL
  call <- sys.call()
  if (inherits(x, "sparseVector")) {
    # One site, its species as elements: as the vector it stands for.
    if (methods::is(x, "lsparseVector") || methods::is(x, "nsparseVector"))
      refuse_presence_absence(call, class = class(x)[1L])
    x <- methods::as(x, "vector")
  }
  if (inherits(x, "Matrix")) {
    x <- as_dgCMatrix(x, call)
    r <- .Call(C_qor_r_fisher_alpha_csc, x@i, x@p, x@x, x@Dim[1L], x@Dim[2L],
               margin, se, level)
    site_names <- x@Dimnames[[margin]]
  } else if (is.data.frame(x) || is.matrix(x)) {
    if (is.data.frame(x)) {
      refuse_row_names(x, call)
      for (j in seq_along(x)) {
        column <- x[[j]]
        if (is.logical(column) && !all(is.na(column)))
          refuse_presence_absence(call, column = names(x)[j])
        if (!is.numeric(column) && !is.logical(column))
          stop(simpleError(paste0("column '", names(x)[j], "' of 'x' is not numeric",
                                  if (j == 1L) paste0(": if it names the sites, make it the row names ",
                                                      "(read.csv(file, row.names = 1))")),
                           call))
      }
      site_names <- if (margin == 1L) row.names(x) else names(x)
      x <- as.matrix(x)
    } else {
      site_names <- dimnames(x)[[margin]]
    }
    check_abundances(x, call)
    r <- .Call(C_qor_r_fisher_alpha_dense, x, nrow(x), ncol(x), margin, se, level)
  } else {
    check_abundances(x, call)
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

# write.csv, and pandas' to_csv, write the row names under an empty first
# header cell.  read.csv reads them back as a column named "" (check.names =
# FALSE) or "X" (readr's read_csv: "...1"), holding 1, 2, ..., n where the
# row names were R's own: no abundances, and never fitted.
refuse_row_names <- function(x, call) {
  how <- "read the file with read.csv(file, row.names = 1) to make them the row names"
  unnamed <- which(is.na(names(x)) | names(x) == "")
  if (length(unnamed))
    stop(simpleError(paste0("column ", unnamed[1L], " of 'x' has no name in its header: it holds ",
                            "the row names that write.csv writes, not abundances; ", how), call))
  first <- x[[1L]]
  if (ncol(x) > 1L && names(x)[1L] %in% c("X", "...1") && is.numeric(first) && nrow(x) > 0L &&
      isTRUE(all(first == seq_len(nrow(x)))))
    stop(simpleError(paste0("column '", names(x)[1L], "' of 'x' holds 1, 2, ..., ", nrow(x),
                            ": the row names that write.csv writes under an empty header cell, read ",
                            "back as a column, not abundances; ", how), call))
}

# Numbers, not TRUE and FALSE: an all-NA logical (as read.csv reads an empty
# column) is numbers missing.  The errors are those of `call`.
check_abundances <- function(x, call) {
  if (is.logical(x) && !all(is.na(x))) refuse_presence_absence(call)
  if (!is.numeric(x) && !is.logical(x)) stop(simpleError("'x' must be numeric", call))
}

refuse_presence_absence <- function(call, column = NULL, class = NULL) {
  what <- if (!is.null(column)) paste0("column '", column, "' of 'x' is logical")
          else if (!is.null(class)) paste0("'x' is a logical or pattern Matrix or sparse vector (", class, ")")
          else "'x' is logical"
  stop(simpleError(paste0(what, ": a presence/absence table holds no abundances, ",
                          "and Fisher's alpha needs the counts of individuals of each species"),
                   call))
}

# Any numeric Matrix as a dgCMatrix, never dense: triplet and row-compressed,
# symmetric, triangular, diagonal and dense classes convert with their
# dimnames.  A logical or pattern Matrix is presence/absence.
as_dgCMatrix <- function(x, call) {
  if (methods::is(x, "dgCMatrix")) return(x)
  if (!requireNamespace("Matrix", quietly = TRUE))
    stop(simpleError("a Matrix needs the Matrix package", call))
  class <- class(x)[1L]
  if (methods::is(x, "lMatrix") || methods::is(x, "nMatrix") || methods::is(x, "indMatrix"))
    refuse_presence_absence(call, class = class)
  if (!methods::is(x, "dMatrix"))
    stop(simpleError(paste0("'x' is a ", class, ", not a Matrix of numbers ",
                            "(a dMatrix such as a dgCMatrix)"), call))
  y <- methods::as(methods::as(x, "CsparseMatrix"), "generalMatrix")
  if (!methods::is(y, "dgCMatrix"))
    stop(simpleError(paste0("'x' (a ", class, ") does not convert to a dgCMatrix"), call))
  y
}
