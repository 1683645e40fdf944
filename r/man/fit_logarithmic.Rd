\name{fit_logarithmic}
\alias{fit_logarithmic}
\alias{print.logarithmic_fit}
\alias{summary.logarithmic_fit}
\alias{print.summary.logarithmic_fit}
\alias{coef.logarithmic_fit}
\alias{vcov.logarithmic_fit}
\alias{confint.logarithmic_fit}
\alias{logLik.logarithmic_fit}
\alias{nobs.logarithmic_fit}
\title{Maximum-Likelihood Fit of the Logarithmic Distribution}
\description{
  Fits the logarithmic distribution to a sample of values \eqn{\ge 1}{>= 1},
  or to a table of values and how often each was seen: the estimate of
  \code{prob}, its standard error and likelihood-ratio interval, Fisher's
  alpha with its standard error and interval, and a chi-square test of the
  fitted law.
}
\usage{
fit_logarithmic(x, counts = NULL)

\method{print}{logarithmic_fit}(x, digits = max(3L, getOption("digits") - 3L), ...)
\method{summary}{logarithmic_fit}(object, level = 0.95, ...)
\method{print}{summary.logarithmic_fit}(x, digits = max(3L, getOption("digits") - 3L), ...)
\method{coef}{logarithmic_fit}(object, ...)
\method{vcov}{logarithmic_fit}(object, ...)
\method{confint}{logarithmic_fit}(object, parm = c("prob", "alpha"), level = 0.95, ...)
\method{logLik}{logarithmic_fit}(object, ...)
\method{nobs}{logarithmic_fit}(object, ...)
}
\arguments{
  \item{x}{for \code{fit_logarithmic}, the observations (whole numbers from
    1 to \eqn{2^{64} - 1}{2^64 - 1}), or with \code{counts} the distinct
    values: a numeric vector, or a data frame of one row or one column,
    whose values are taken; for the methods, the fit.}
  \item{counts}{\code{NULL}, or how often each value of \code{x} was seen
    (whole numbers \eqn{\ge 0}{>= 0}).}
  \item{object}{a \code{"logarithmic_fit"}.}
  \item{parm}{\code{"prob"}, \code{"alpha"} or both (or their positions).}
  \item{level}{the confidence level of the intervals, from 0 (the estimate
    itself) to 1 (the whole range of the parameter).}
  \item{digits}{significant digits to print.}
  \item{\dots}{ignored.}
}
\details{
  This is the fit of the qor C++ library: the log-likelihood depends on the
  sample through \eqn{n}{n} and the sum \eqn{S}{S} alone (carried exactly),
  and the estimate solves \code{logarithmic_mean(prob) == S / n}; it is
  solved for \eqn{t = -\log(1 - p)}{t = -log(1 - p)}, and \eqn{1 - p}{1 - p}
  is kept beside \eqn{p}{p} (\code{one_minus_prob}), so that samples whose
  \eqn{p}{p} rounds to 1 still have accurate standard errors, alpha and
  likelihood.  The standard error of \eqn{p}{p} is that of the Fisher
  information.  \code{confint} gives the likelihood-ratio (profile)
  interval, the \eqn{p}{p} with \eqn{2 (l(\hat p) - l(p))}{2 (l(p^) - l(p))}
  at most the chi-square quantile of \code{level}, and that of alpha as its
  image; unlike a Wald interval it stays inside (0, 1).

  Fisher's alpha is \eqn{n / L(p)}{n / L(p)} at the estimate, the
  diversity index of Fisher's log-series model with \eqn{n}{n} species and
  \eqn{S}{S} individuals; see \code{\link{fisher_alpha}}.

  The chi-square test is that of the library's command line (\code{fit}):
  bins cut at the quantiles of the fitted law, at most 30, each expecting
  at least 5 observations, their edges moved to the ends of the buckets in
  which large values are counted, and one degree of freedom less for the
  fitted \eqn{p}{p}.  Where no test can be made (a fitted \eqn{p}{p} of
  0, every value being 1, or rounding to 1, or too few observations for
  the three bins, each expecting 5, that leave a degree of freedom),
  \code{chisq} and \code{chisq_p} are \code{NaN} and \code{chisq_df}
  is 0, as in Python and on the command line.

  A value that is not a whole number from 1 to \eqn{2^{64} - 1}{2^64 - 1},
  \code{NA}, a bad count, an empty sample or counts summing to
  \eqn{2^{64}}{2^64} or more is an error naming the first bad element.  A
  zero is not a value of the distribution: a row of a sites by species
  table, such as vegan's \code{BCI[1, ]}, holds zeros for the species not
  seen, which \code{\link{fisher_alpha}} leaves out and the fit needs
  dropped (\code{x[x > 0]}).  A data frame of several rows and columns is
  an error: the fit is of one sample, and \code{fisher_alpha} gives the
  alpha of every row.
}
\value{
  \code{fit_logarithmic} returns an object of class
  \code{"logarithmic_fit"}, a list with \code{n} (observations, species),
  \code{sum} (of the values, individuals), \code{mean}, \code{prob},
  \code{one_minus_prob}, \code{se} (of \code{prob}), \code{loglik},
  \code{alpha} (Fisher's alpha) and \code{alpha_se}, \code{chisq},
  \code{chisq_df} and \code{chisq_p} (the test), \code{sums} (the exact
  sums, from which \code{confint} works at any level), \code{x} and
  \code{counts} (the sample as given, for \code{\link{plot.logarithmic_fit}};
  no \code{counts} without them) and \code{call}.
  \code{logLik} has \code{df = 1} and \code{nobs}, so \code{AIC} and
  \code{BIC} work.
}
\references{
  Fisher, R. A., Corbet, A. S. and Williams, C. B. (1943) The relation
  between the number of species and the number of individuals in a random
  sample of an animal population. \emph{Journal of Animal Ecology}
  \bold{12}, 42--58.
}
\seealso{\code{\link{fisher_alpha}}, \code{\link{dlogarithmic}},
  \code{\link{plot.logarithmic_fit}} and \code{\link{rank_abundance}}.}
\examples{
set.seed(7)
x <- rlogarithmic(1e4, 0.99)
f <- fit_logarithmic(x)
f
summary(f)
confint(f, level = 0.9)
AIC(f)

# A frequency table fits as the sample it stands for.
tab <- table(x)
g <- fit_logarithmic(as.numeric(names(tab)), counts = as.vector(tab))
all.equal(coef(g), coef(f))
}
\keyword{models}
\keyword{distribution}
