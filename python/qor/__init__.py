"""qor: numerical library; its first module is the logarithmic distribution.

    P(k) = p**k / (k * log(1 / (1 - p))),   k = 1, 2, 3, ...,   0 < p < 1

Submodules:

- ``qor.logarithmic``: numpy ufuncs (pmf, logpmf, cdf, logcdf, sf, logsf,
  ppf, isf, mean, var, std, skew, kurtosis, entropy, fit_mean), the sampler
  on numpy's generators, the fit and its mergeable accumulator Statistics.
- ``qor.stats``: ``qor.stats.logarithmic``, a scipy.stats discrete
  distribution built on them, with an ``expect`` of its own that stays
  right near p = 1 (scipy is imported only there).
- ``qor.fisher_alpha(counts, axis=None)``: Fisher's alpha of a sample of
  species abundances (zeros left out), or of each sample of a table, in
  the place of scikit-bio's ``fisher_alpha``.
- ``qor.preston_octaves(abundances, tiesplit=True)``: species per Preston
  octave, as vegan's ``as.preston``, which ``qor.logarithmic.fit_classes``
  fits.
- ``qor.plot``: the rank-abundance and Preston plots of a sample with the
  fitted law, on matplotlib (imported only there, and only when a plot is
  drawn).
"""

from . import logarithmic
from ._class_fit import preston_octaves
from ._fisher_alpha import fisher_alpha

__all__ = ["logarithmic", "stats", "plot", "fisher_alpha", "preston_octaves"]
__version__ = "0.1.0"


def __getattr__(name):
    # qor.stats imports scipy: only when it is asked for; qor.plot too, for
    # symmetry (it imports matplotlib only when it draws).
    if name in ("stats", "plot"):
        import importlib

        return importlib.import_module(".stats", __name__)
    raise AttributeError(f"module 'qor' has no attribute {name!r}")
