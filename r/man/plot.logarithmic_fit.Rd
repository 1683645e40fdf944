\name{plot.logarithmic_fit}
\alias{plot.logarithmic_fit}
\alias{plot.logarithmic_class_fit}
\alias{rank_abundance}
\title{Plots of the Logarithmic Fits: Abundances, Preston's Octaves, Ranks}
\description{
  The pictures ecologists read a log-series fit from, each with the fitted
  law over the data: the species of each abundance with the fitted
  \eqn{n P(k)}{n P(k)} (\code{plot} of a fit), Preston's plot of the species
  in each class of abundance with the species the class fit expects there
  (\code{plot} of a class fit), and the rank-abundance (Whittaker) plot of
  the abundances from the most abundant species down, with the fit's
  predicted abundance of each rank (\code{rank_abundance}).
}
\usage{
\method{plot}{logarithmic_fit}(x, fit_line = list(), legend = TRUE,
     xlab = "Abundance", ylab = "Species", log = "x", type = "h",
     ylim = NULL, ...)
\method{plot}{logarithmic_class_fit}(x, fit_line = list(), legend = TRUE,
     xlab = NULL, ylab = "Species", col = "lightblue", ylim = NULL, ...)
rank_abundance(x, fit = fit_logarithmic(x), fit_line = list(), legend = TRUE,
               xlab = "Rank", ylab = "Abundance", log = "y", ...)
}
\arguments{
  \item{x}{for \code{plot}, a fit of \code{\link{fit_logarithmic}} or of
    \code{\link{fit_logarithmic_classes}}; for \code{rank_abundance}, the
    abundances of the species (whole numbers \eqn{\ge 0}{>= 0}, zeros, the
    absent species, left out), a numeric vector or a data frame of one row
    (a site) or one column.}
  \item{fit}{the fit whose \code{prob} predicts the abundances: by default
    that of the species present in \code{x}; a class fit, such as that of
    \code{as_octaves(x)}, works alike.}
  \item{fit_line}{a named list of arguments to \code{\link[graphics]{lines}}
    for the fitted law (its colour, width, type, ...), over the defaults
    (red, width 2; points and lines for the class fit); \code{NULL} draws
    the data alone.}
  \item{legend}{whether to add a key of the data and the fitted law, top right.}
  \item{xlab, ylab, log, type, ylim, col}{as for \code{\link[graphics]{plot}}
    and \code{\link[graphics]{barplot}}; \code{ylim = NULL} reaches from 0
    to the highest bar or point of the fit.  The class fit's \code{xlab}
    defaults to a label of octaves for the fit of \code{as_octaves()}, else
    to \code{"Class of abundance"}.}
  \item{\dots}{further arguments to \code{\link[graphics]{plot}} (for the
    class fit, \code{\link[graphics]{barplot}}): \code{main},
    \code{xlim}, \code{cex.axis}, \code{pch}, ...}
}
\details{
  A fit of \code{fit_logarithmic} keeps the sample it was given (\code{x}
  and \code{counts} as given, which R shares with the caller's vectors
  rather than copying them), so that \code{plot(fit)} draws it as vegan's
  \code{plot(fisherfit(x))} does, here on a logarithmic axis of abundance:
  a bar at each abundance \eqn{k}{k} seen, as high as the species seen with
  it, and the curve \eqn{n P(k)}{n P(k)} through whole \eqn{k}{k}, with
  \eqn{n}{n} the species and \eqn{P}{P} \code{dlogarithmic} at the fitted
  \code{prob}.

  The class fit's plot is a bar for each class (named as the classes are,
  \code{"0"}, \code{"1"}, ... for octaves) and the species
  \code{fitted()} expects in each, joined.

  \code{rank_abundance} puts the abundances, sorted decreasing, against
  their rank \eqn{r = 1, \dots, S}{r = 1, ..., S} on a logarithmic axis of
  abundance, with the abundance the fit predicts for rank \eqn{r}{r}: the
  upper quantile \code{qlogarithmic((r - 1/2) / S, prob, lower.tail =
  FALSE)}, the abundance exceeded by a share \eqn{(r - 1/2)/S}{(r - 1/2)/S}
  of the species.

  At \code{prob} = 0 (every species a singleton) the law is all at 1.
}
\value{
  Invisibly, the data drawn, as a data frame: for a fit, \code{abundance}
  (each value seen, increasing), \code{species} (how many species have it)
  and \code{expected} (\eqn{n P(k)}{n P(k)} there); for a class fit,
  \code{class} (its name), \code{first} and \code{last} (its abundances),
  \code{species} and \code{expected} (\code{fitted(x)}); for
  \code{rank_abundance}, \code{rank}, \code{abundance} and
  \code{predicted}.
}
\seealso{
  \code{\link{fit_logarithmic}}, \code{\link{fit_logarithmic_classes}},
  \code{\link{as_octaves}}, \code{\link{qlogarithmic}}.
}
\examples{
set.seed(5)
x <- rlogarithmic(300, 0.995)
fit <- fit_logarithmic(x)
d <- plot(fit, main = "300 species")
head(d)                                   # abundance, species, expected
all.equal(d$expected, fit$n * dlogarithmic(d$abundance, fit$prob))
classes <- fit_logarithmic_classes(as_octaves(x))
plot(classes, fit_line = list(col = "darkgreen"))
r <- rank_abundance(x, main = "Ranks")
head(r)                                   # rank, abundance, predicted
rank_abundance(x, fit = classes, fit_line = list(lty = "dashed"), legend = FALSE)
}
\keyword{hplot}
