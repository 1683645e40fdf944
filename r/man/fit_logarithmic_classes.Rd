\name{fit_logarithmic_classes}
\alias{fit_logarithmic_classes}
\alias{print.logarithmic_class_fit}
\alias{summary.logarithmic_class_fit}
\alias{print.summary.logarithmic_class_fit}
\alias{coef.logarithmic_class_fit}
\alias{vcov.logarithmic_class_fit}
\alias{confint.logarithmic_class_fit}
\alias{logLik.logarithmic_class_fit}
\alias{nobs.logarithmic_class_fit}
\alias{fitted.logarithmic_class_fit}
\title{Fit of the Logarithmic Distribution to Species Counted in Classes}
\description{
  Fits the logarithmic distribution by maximum likelihood to species
  counted in classes of abundance, such as Preston's octaves
  (\code{\link{as_octaves}}): the estimate of \code{prob}, its standard
  error and likelihood-ratio interval, Fisher's alpha with its standard
  error and interval, the species expected in each class and Pearson's
  chi-square test.
}
\usage{
fit_logarithmic_classes(edges, counts, tiesplit = FALSE)

\method{print}{logarithmic_class_fit}(x, digits = max(3L, getOption("digits") - 3L), ...)
\method{summary}{logarithmic_class_fit}(object, level = 0.95, ...)
\method{print}{summary.logarithmic_class_fit}(x, digits = max(3L, getOption("digits") - 3L), ...)
\method{coef}{logarithmic_class_fit}(object, ...)
\method{vcov}{logarithmic_class_fit}(object, ...)
\method{confint}{logarithmic_class_fit}(object, parm = c("prob", "alpha"), level = 0.95, ...)
\method{logLik}{logarithmic_class_fit}(object, ...)
\method{nobs}{logarithmic_class_fit}(object, ...)
\method{fitted}{logarithmic_class_fit}(object, ...)
}
\arguments{
  \item{edges}{the edges of the classes: class \eqn{j}{j} holds the
    abundances \code{edges[j]} to \code{edges[j + 1] - 1}, so there is one
    edge more than classes; whole numbers from 1, increasing, the last
    \code{Inf} for an open last class.  Or an object of
    \code{\link{as_octaves}}, which carries its edges, counts and
    \code{tiesplit}, given alone.}
  \item{counts}{the species in each class (numbers \eqn{\ge 0}{>= 0},
    fractional allowed, as the halves of octaves with ties split); their
    names, if any, name the classes.}
  \item{tiesplit}{\code{TRUE} if the last abundance of each class was
    counted half in the next class, as in Preston's octaves with ties
    split; \code{FALSE} (the default for classes given by their edges) if
    every abundance was counted whole in its class.}
  \item{x, object}{a \code{"logarithmic_class_fit"} (or its summary).}
  \item{parm}{\code{"prob"}, \code{"alpha"} or both (or their positions).}
  \item{level}{the confidence level of the intervals, from 0 (the estimate
    itself) to 1 (the whole range of the parameter).}
  \item{digits}{significant digits to print.}
  \item{\dots}{ignored.}
}
\details{
  This is the class fit of the qor C++ library
  (\code{qor::fit_logarithmic_classes}).  With \eqn{c_j}{c_j} species in
  class \eqn{j}{j}, \eqn{n = \sum c_j}{n = sum c_j}, the log-likelihood is
  the multinomial's, \eqn{\sum c_j \log P_j(p)}{sum c_j log P_j(p)}, where
  \eqn{P_j}{P_j} is the probability of class \eqn{j}{j} with the shares of
  \code{tiesplit}; what the classes leave out (below the first edge, above
  a closed last class) is a class with no species.  The estimate solves the
  score equation; where every species lies in classes holding abundance 1
  and the likelihood falls from \eqn{p = 0}{p = 0}, it is \code{prob = 0}
  and alpha is \code{Inf}, as for a sample of ones.  The standard error of
  \code{prob} is that of the expected information, alpha's that of the
  delta method (so \code{vcov} is that of the delta method, and the two
  estimates are perfectly negatively correlated); \code{confint} gives the
  likelihood-ratio interval of \code{prob} and that of alpha as its image.
  Pearson's chi-square compares the species in each class with those
  expected, after merging neighbouring classes until each group expects 5,
  on the groups less 2 degrees of freedom (\code{NaN} and 0 with fewer
  than three groups).

  \code{NA} among the edges or counts is an error naming it, as in
  \code{\link{fit_logarithmic}}: the fit needs every class.  So are edges
  that are not whole numbers from 1 or do not increase, and counts that are
  negative or infinite.  There is no fit, and an error that says why, for
  no class, no species, a single class from 1 to \code{Inf} (every
  \code{prob} explains it alike) and a likelihood that rises all the way to
  \code{prob = 1} (the species too far out).
}
\value{
  \code{fit_logarithmic_classes} returns an object of class
  \code{"logarithmic_class_fit"}, a list with \code{n} (species),
  \code{prob}, \code{one_minus_prob}, \code{se} (of \code{prob}),
  \code{loglik}, \code{alpha} (Fisher's alpha, \eqn{n / L(p)}{n / L(p)})
  and \code{alpha_se}, \code{prob_alpha_cov}, \code{chisq},
  \code{chisq_df}, \code{chisq_groups} and \code{chisq_p} (the test),
  \code{expected} (species expected in each class) and
  \code{expected_elsewhere} (outside the classes), \code{edges},
  \code{counts}, \code{tiesplit} and \code{call}.  \code{fitted} gives
  \code{expected}; \code{logLik} has \code{df = 1} and
  \code{nobs = n}, so \code{AIC} and \code{BIC} work.
}
\references{
  Fisher, R. A., Corbet, A. S. and Williams, C. B. (1943) The relation
  between the number of species and the number of individuals in a random
  sample of an animal population. \emph{Journal of Animal Ecology}
  \bold{12}, 42--58.

  Preston, F. W. (1948) The commonness, and rarity, of species.
  \emph{Ecology} \bold{29}, 254--283.
}
\seealso{\code{\link{as_octaves}}, \code{\link{fit_logarithmic}},
  \code{\link{fisher_alpha}}.}
\examples{
# Classes 1, 2, 3-4, 5-8 and 9 or more.
f <- fit_logarithmic_classes(c(1, 2, 3, 5, 9, Inf), c(20, 9, 11, 6, 14))
f
summary(f)
coef(f); confint(f, level = 0.9)
cbind(observed = f$counts, expected = fitted(f))
AIC(f)

# Preston's octaves of abundances, ties split.
set.seed(1)
x <- rlogarithmic(200, 0.995)
g <- fit_logarithmic_classes(as_octaves(x))
r <- fit_logarithmic(x)
rbind(octaves = coef(g), raw = c(r$prob, r$alpha))
}
\keyword{models}
\keyword{distribution}
