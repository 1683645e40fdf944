\name{as_octaves}
\alias{as_octaves}
\alias{print.qor_octaves}
\title{Preston's Octaves of Species Abundances}
\description{
  Counts species per octave of abundance, as Preston drew them and as
  vegan's \code{as.preston} counts them: octave 0 holds abundance 1,
  octave \eqn{j \ge 1}{j >= 1} the abundances in
  \eqn{(2^{j-1}, 2^j]}{(2^(j-1), 2^j]}.  The octaves feed
  \code{\link{fit_logarithmic_classes}} directly.
}
\usage{
as_octaves(x, tiesplit = TRUE)
\method{print}{qor_octaves}(x, ...)
}
\arguments{
  \item{x}{for \code{as_octaves}, the abundances of the species (whole
    numbers from 0 to \eqn{2^{64} - 1}{2^64 - 1}; zeros, species not seen,
    are skipped): a numeric vector, or a data frame of one row, such as a
    site of a sites by species table; for \code{print}, the octaves.}
  \item{tiesplit}{\code{TRUE} to count a species whose abundance is a
    power of two, \eqn{2^j}{2^j}, half in octave \eqn{j}{j} and half in
    octave \eqn{j + 1}{j + 1} (so that abundance 1 gives half to octaves 0
    and 1), as \code{as.preston} does by default; \code{FALSE} to count it
    whole in octave \eqn{j}{j}.}
  \item{\dots}{passed to \code{print}.}
}
\details{
  The counting is that of the qor C++ library (\code{qor::preston_octaves}).
  vegan's \code{as.preston} gives only the octaves that hold species;
  \code{as_octaves} gives every octave from 0 to the last that holds any,
  empty ones as 0, so that the octaves are classes of abundance one after
  the other: \code{o[o > 0]} holds vegan's numbers under vegan's names.
  An abundance that is \code{NA}, negative, fractional or infinite is an
  error naming it, as in \code{\link{fit_logarithmic}}.  Abundances with no
  species give an empty vector.
}
\value{
  A named numeric vector of class \code{"qor_octaves"}: the species in
  octaves 0, 1, \dots (names \code{"0"}, \code{"1"}, \dots), with
  attributes \code{edges} (the first abundance each octave holds whole,
  \eqn{1, 2, 3, 5, 9, \ldots, 2^{j-1} + 1}{1, 2, 3, 5, 9, ..., 2^(j-1) + 1},
  and one more closing the last octave; beyond \eqn{2^{53}}{2^53} these
  doubles are rounded, and the fit of the octaves uses the library's exact
  edges) and \code{tiesplit}.
}
\references{
  Preston, F. W. (1948) The commonness, and rarity, of species.
  \emph{Ecology} \bold{29}, 254--283.
}
\seealso{\code{\link{fit_logarithmic_classes}}, \code{\link{fisher_alpha}}.}
\examples{
as_octaves(c(1, 1, 2, 3, 4, 7, 100))
as_octaves(c(1, 1, 2, 3, 4, 7, 100), tiesplit = FALSE)
\donttest{
if (requireNamespace("vegan", quietly = TRUE)) {
  data(BCI, package = "vegan")
  o <- as_octaves(colSums(BCI))
  all.equal(unclass(o)[o > 0], unclass(vegan::as.preston(colSums(BCI))),
            check.attributes = FALSE)
}
}
}
\keyword{manip}
