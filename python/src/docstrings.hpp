// Docstrings of the ufuncs of qor._qor: the formula, the accuracy (the worst
// error the README reports) and an example each; numpy prefixes the
// signature.
#ifndef QOR_PYTHON_DOCSTRINGS_HPP
#define QOR_PYTHON_DOCSTRINGS_HPP

namespace {

// Shared by the docstrings of the six functions of k and p. A macro because adjacent string
// literals are joined at compile time, which a variable could not do. The literal before it must
// end in a newline, as this text does, or lines of the docstring run together.
#define QOR_DOC_K                                                              \
  "k: any integer dtype, or float64: k below 1 is outside the support; a\n"    \
  "non-whole float k has probability 0 and the tails of its floor; k beyond\n" \
  "2**64 - 1 has P(k) = P(X > k) = 0 and P(X <= k) = 1 exactly in double,\n"   \
  "and the logarithms of those zeros finite (below -2000; -inf at k = inf).\n" \
  "p outside 0 < p < 1 or NaN gives NaN, quietly.\n"

// At p = 0.5, L = 0.693147, so P(1) = 0.5 / 0.693147 = 0.72135.
const char* const doc_pmf =
    "P(k) = p**k / (k * L), L = -log(1 - p), k = 1, 2, 3, ...\n\n"
    "The probability function of the logarithmic distribution (scipy's pmf).\n" QOR_DOC_K
    "The accurate probability (qor_ran_logarithmic_pdf_accurate), not the\n"
    "prescribed arithmetic of qor_ran_logarithmic_pdf.\n"
    "Accuracy: bound 2 ulps, worst measured 1.50.\n\n"
    ">>> from qor import logarithmic\n"
    ">>> float(logarithmic.pmf(1, 0.5))\n"
    "0.7213475204444817\n";

// In the example the terms are about -2977044470.43, -22.18 and -0.33. The probability itself
// would underflow to 0, and its logarithm would be lost.
const char* const doc_logpmf =
    "log P(k) = (k - 1) log p - log k - log(L / p), L = -log(1 - p)\n\n"
    "Finite where P(k) underflows; -inf outside the support.\n" QOR_DOC_K
    "Accuracy: bound 4 ulps, worst measured 1.55.\n\n"
    ">>> from qor import logarithmic\n"
    ">>> float(logarithmic.logpmf(4294967295, 0.5))\n"
    "-2977044492.940622\n";

// The example adds P(1) = 0.72135 and P(2) = 0.25 / (2 * 0.693147) = 0.18034. A k of 2.7 gives the
// same value, since the tails use the floor.
const char* const doc_cdf =
    "P(X <= k) = sum_{j<=k} p**j / (j L), L = -log(1 - p)\n\n"
    "0 below the support.\n" QOR_DOC_K
    "Accuracy: bound 8 ulps, worst measured 2.28.\n\n"
    ">>> from qor import logarithmic\n"
    ">>> float(logarithmic.cdf(2, 0.5))\n"
    "0.9016844005556022\n";

// In the example P(X <= 1000) rounds to 1, whose logarithm would be 0; going through the upper
// tail keeps the digits.
const char* const doc_logcdf =
    "log P(X <= k)\n\n"
    "log1p(-P(X > k)) where the upper tail is below 1/2, to full relative\n"
    "precision where P(X <= k) is near 1; -inf below the support.\n" QOR_DOC_K
    "Accuracy: bound 4 ulps, worst measured 3.15.\n\n"
    ">>> from qor import logarithmic\n"
    ">>> float(logarithmic.logcdf(1000, 0.5))\n"
    "-1.3437300083506688e-304\n";

// Subtracting the example's cdf from 1 would give 0, because that cdf rounds to 1 in double.
const char* const doc_sf =
    "P(X > k) = sum_{j>k} p**j / (j L), L = -log(1 - p)\n\n"
    "The survival function, to full relative precision in the far tail; 1\n"
    "below the support.\n" QOR_DOC_K
    "Accuracy: bound 8 ulps, worst measured 2.94.\n\n"
    ">>> from qor import logarithmic\n"
    ">>> float(logarithmic.sf(1000, 0.5))\n"
    "1.3437300083506688e-304\n";

// The example's tail is near e**-6940, far below the smallest positive double, so taking the
// logarithm of sf would give -inf.
const char* const doc_logsf =
    "log P(X > k)\n\n"
    "Finite where P(X > k) underflows; 0 below the support.\n" QOR_DOC_K
    "Accuracy: bound 4 ulps, worst measured 2.22.\n\n"
    ">>> from qor import logarithmic\n"
    ">>> float(logarithmic.logsf(10000, 0.5))\n"
    "-6940.3158330108645\n";

// At p = 0.5, q = 0.8 gives 2, since P(X <= 1) = 0.721 falls short and P(X <= 2) = 0.902 reaches
// it. The shared text on k is left out because the first argument is a probability.
const char* const doc_ppf =
    "The smallest k with P(X <= k) >= q (scipy's ppf)\n\n"
    "float64 whole numbers: ppf(0) = 0, ppf(1) = inf; NaN for q outside\n"
    "[0, 1] or p outside 0 < p < 1.  Exact (a 64-bit integer, rounded to\n"
    "double beyond 2**53).\n\n"
    ">>> from qor import logarithmic\n"
    ">>> float(logarithmic.ppf(0.99, 0.999999))\n"
    "1287246.0\n";

// Not interchangeable with ppf(1 - s): 1 - 1e-300 rounds to 1, where ppf is inf, while isf finds
// 988.
const char* const doc_isf =
    "The smallest k with P(X > k) <= s (scipy's isf)\n\n"
    "float64 whole numbers: isf(1) = 0, isf(0) = inf; NaN for s outside\n"
    "[0, 1] or p outside 0 < p < 1.  Exact, also for tiny s.\n\n"
    ">>> from qor import logarithmic\n"
    ">>> float(logarithmic.isf(1e-300, 0.5))\n"
    "988.0\n";

const char* const doc_mean =
    "mean = p / ((1 - p) L), L = -log(1 - p)\n\n"
    "NaN for p outside 0 < p < 1.  Accuracy: bound 4 ulps, worst measured 0.50.\n\n"
    ">>> from qor import logarithmic\n"
    ">>> float(logarithmic.mean(0.5))\n"
    "1.4426950408889634\n";

// For small p, L and p nearly agree, so evaluating L - p as written would cancel leading digits.
const char* const doc_var =
    "var = p (L - p) / ((1 - p)**2 L**2), L = -log(1 - p)\n\n"
    "NaN for p outside 0 < p < 1.  Accuracy: bound 4 ulps, worst measured 0.51.\n\n"
    ">>> from qor import logarithmic\n"
    ">>> float(logarithmic.var(0.5))\n"
    "0.804021100772319\n";

// The root halves var's relative error, roughly 0.26 ulp, and its own rounding adds up to 0.5.
const char* const doc_std =
    "std = sqrt(var)\n\n"
    "Accuracy: the correctly rounded square root of var, within about 0.8 ulp.\n\n"
    ">>> from qor import logarithmic\n"
    ">>> float(logarithmic.std(0.5))\n"
    "0.8966722370924166\n";

// At p = 0.5, r = 0.72135 and d = 0.27865, giving about 0.37664 / 0.12493 = 3.0148.
const char* const doc_skew =
    "Skewness E[(X - mean)**3] / var**1.5\n\n"
    "(p - d + 2 d**2) / (sqrt(r) d**1.5) with r = p / L, d = (L - p) / L.\n"
    "Accuracy: bound 8 ulps, worst measured 0.53.\n\n"
    ">>> from qor import logarithmic\n"
    ">>> float(logarithmic.skew(0.5))\n"
    "3.0148244318905384\n";

const char* const doc_kurtosis =
    "Excess kurtosis E[(X - mean)**4] / var**2 - 3 (scipy's convention)\n\n"
    "Accuracy: bound 8 ulps, worst measured 0.51.\n\n"
    ">>> from qor import logarithmic\n"
    ">>> float(logarithmic.kurtosis(0.5))\n"
    "13.388420819538249\n";

// Divide by log 2 for bits: 0.88292 nats is about 1.2738 bits.
const char* const doc_entropy =
    "Entropy -sum P(k) log P(k), in nats\n\n"
    "Accuracy: bound 8 ulps, worst measured 1.49.\n\n"
    ">>> from qor import logarithmic\n"
    ">>> float(logarithmic.entropy(0.5))\n"
    "0.8829244358028678\n";

// The support starts at 1, so no p has a mean below 1, and m = 1 is the limit as p falls to 0. The
// example inverts mean(0.3), about 1.2016.
const char* const doc_fit_mean =
    "The maximum-likelihood p for a sample mean m: the root of mean(p) = m\n\n"
    "fit_mean(1) = 0, fit_mean(inf) = 1, NaN for m below 1 or NaN.\n"
    "Accuracy: bound 4 ulps, worst measured 0.52.\n\n"
    ">>> from qor import logarithmic\n"
    ">>> float(logarithmic.fit_mean(logarithmic.mean(0.3)))\n"
    "0.3\n";

#undef QOR_DOC_K

}  // namespace

#endif  // QOR_PYTHON_DOCSTRINGS_HPP
