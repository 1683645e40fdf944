\name{logarithmic_mean}
\alias{logarithmic_mean}
\alias{logarithmic_variance}
\alias{logarithmic_sd}
\alias{logarithmic_skewness}
\alias{logarithmic_kurtosis}
\alias{logarithmic_entropy}
\title{Moments and Entropy of the Logarithmic Distribution}
\description{
  The mean, variance, standard deviation, skewness, excess kurtosis and
  entropy of the logarithmic distribution with parameter \code{prob}.
}
\usage{
logarithmic_mean(prob)
logarithmic_variance(prob)
logarithmic_sd(prob)
logarithmic_skewness(prob)
logarithmic_kurtosis(prob)
logarithmic_entropy(prob)
}
\arguments{
  \item{prob}{vector of parameters, \eqn{0 < p < 1}.}
}
\details{
  With \eqn{L = -\log(1 - p)}{L = -log(1 - p)}, the mean is
  \eqn{p / ((1 - p) L)}, the variance \eqn{p (L - p) / ((1 - p)^2 L^2)};
  \code{logarithmic_kurtosis} is the excess kurtosis (0 for a normal law)
  and \code{logarithmic_entropy} is \eqn{-\sum_k P(k) \log P(k)}{-sum P(k) log P(k)}
  in nats.  Each is within a few ulps of the exact value for every
  \eqn{p}{p} (4 for the mean and the variance, 8 for the others).  The
  result keeps the attributes of \code{prob}; \code{NA} and \code{NaN} give
  themselves, a \code{prob} outside (0, 1) gives \code{NaN} with a warning.
  The mode is 1 for every \eqn{p}{p}; the median is
  \code{qlogarithmic(0.5, prob)}.
}
\value{A double vector of the length of \code{prob}.}
\seealso{\code{\link{dlogarithmic}}.}
\examples{
p <- c(0.5, 0.9, 0.99, 1 - 1e-9)
cbind(mean = logarithmic_mean(p), sd = logarithmic_sd(p),
      skewness = logarithmic_skewness(p), kurtosis = logarithmic_kurtosis(p),
      entropy = logarithmic_entropy(p))
}
\keyword{distribution}
