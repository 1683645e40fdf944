\name{fisher_alpha}
\alias{fisher_alpha}
\title{Fisher's Alpha of Species Abundances}
\description{
  Fisher's alpha, the diversity index of Fisher's log-series model, of a
  vector of species abundances or of each site of a sites by species table
  (a matrix, a data frame, or a sparse \code{Matrix}).
}
\usage{
fisher_alpha(x, MARGIN = 1, se = FALSE, level = 0.95)
}
\arguments{
  \item{x}{a vector of abundances (one site; a \code{sparseVector} too), or a matrix, data frame or
    numeric \code{Matrix} (such as a \code{dgCMatrix}) of abundances: whole
    numbers of individuals, \code{NA} allowed.}
  \item{MARGIN}{1 if each row is a site (vegan's layout, the default), 2 if
    each column is.}
  \item{se}{logical; if \code{TRUE}, the standard error and interval too.}
  \item{level}{the confidence level of the interval, from 0 (the estimate
    itself) to 1 (all of \eqn{[0, \infty]}{[0, Inf]}), as for
    \code{confint} of a \code{\link{fit_logarithmic}}.}
}
\details{
  For a site with \eqn{n}{n} species (its non-zero abundances) and
  \eqn{S}{S} individuals, alpha is the root of
  \eqn{n = \alpha \log(1 + S/\alpha)}{n = alpha log(1 + S/alpha)}: the
  \eqn{n / L(p)}{n / L(p)} of the maximum-likelihood fit of the logarithmic
  distribution to the abundances (\code{\link{fit_logarithmic}}), computed
  by the qor C++ library to within a few ulps on every valid sample,
  however small or large: two species, a single species, \eqn{2^{31}}{2^31}
  individuals or \eqn{10^{18}}{10^18} in one species.  A site of
  singletons only (\eqn{n = S}{n = S}) has alpha \code{Inf}.

  The standard error takes \eqn{n}{n} as given and \eqn{S}{S} as what the
  fit is estimated from; the interval is the likelihood-ratio interval of
  the fit at \code{level}, asymmetric where the likelihood is.

  Zeros are skipped.  A site with an \code{NA} gives \code{NA}, a site with
  no individuals \code{NaN} with a warning.  An abundance that is not a
  whole number from 0 to \eqn{2^{64} - 1}{2^64 - 1} (fractional, negative,
  infinite) is an error naming the first, since alpha is defined for
  counts.  A presence/absence table (a logical matrix, vector or data frame
  column, or a logical or pattern \code{Matrix} such as an
  \code{ngCMatrix}) holds no abundances and is an error; a logical of
  \code{NA} only (as \code{read.csv} reads an empty column) is numbers
  missing.  A \code{dgCMatrix} is read in place, never made dense; every
  other numeric \code{Matrix} (triplet \code{dgTMatrix}, row-compressed
  \code{dgRMatrix}, symmetric, triangular, diagonal or dense) is first
  converted to a \code{dgCMatrix}, which keeps a sparse one sparse.

  The row names that \code{write.csv} writes under an empty first header
  cell, read back by \code{read.csv} without \code{row.names = 1}, are
  never fitted: a column with no name, or a first column \code{X} (or
  readr's \code{...1}) holding 1, 2, \ldots, n, is an error saying to
  read the file with \code{read.csv(file, row.names = 1)}; a first column
  of text is refused with the same advice.
}
\value{
  With \code{se = FALSE}, a numeric vector of alphas, one per site, named
  by the row (or column) names of \code{x}; a single number for a vector.
  With \code{se = TRUE}, a data frame with columns \code{alpha}, \code{se},
  \code{lower} and \code{upper} (the interval), \code{n} (species) and
  \code{individuals}, a row per site.
}
\references{
  Fisher, R. A., Corbet, A. S. and Williams, C. B. (1943) The relation
  between the number of species and the number of individuals in a random
  sample of an animal population. \emph{Journal of Animal Ecology}
  \bold{12}, 42--58.
}
\seealso{\code{\link{fit_logarithmic}}.}
\examples{
fisher_alpha(c(1969, 1001))            # two species
fisher_alpha(c(12, 1, 3, 7, 1, 1, 2, 40, 5), se = TRUE)

sites <- rbind(a = c(10, 0, 3, 1), b = c(0, 7, 2, 2), c = c(1, 40, 0, 5))
fisher_alpha(sites)
fisher_alpha(sites, MARGIN = 2)

if (requireNamespace("Matrix", quietly = TRUE)) {
  fisher_alpha(Matrix::Matrix(sites, sparse = TRUE))
}
if (requireNamespace("vegan", quietly = TRUE)) {
  data(BCI, package = "vegan")
  head(fisher_alpha(BCI, se = TRUE))
}
}
\keyword{univar}
