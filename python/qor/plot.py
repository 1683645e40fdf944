"""Plots of species abundances with the logarithmic distribution fitted to
them, on matplotlib (an optional dependency, imported only when a plot is
drawn: ``import qor`` and ``import qor.plot`` do not import it).

- ``rank_abundance(abundances, fit=None, *, ax=None)``: Whittaker's plot,
  the abundances in decreasing order against their rank on a logarithmic
  axis, with the abundance the fitted law predicts at each rank.
- ``preston(octaves, fit=None, *, ax=None)``: Preston's plot, the species
  per octave of abundance as bars, with the species the class fit expects
  in each.

Each draws on the matplotlib axes given, or on a new figure's, and returns
the axes, labelled and with a legend, for the caller to restyle or save.
The curves of other laws fitted to the same sample come as further keyword
arguments beside ``fit``.
"""

import numpy as _np

from . import logarithmic as _lg
from ._class_fit import _OPEN, ClassFit, PrestonOctaves, _one_dimensional, preston_octaves
from ._data import _as_whole
from ._fit import Fit

__all__ = ["rank_abundance", "preston"]


def _matplotlib():
    try:
        import matplotlib
    except ImportError as e:
        raise ImportError("qor.plot draws with matplotlib, which is not installed: install it "
                          "(pip install matplotlib, or Debian's python3-matplotlib)") from e
    return matplotlib


def _axes(ax):
    """The axes given, or those of a new figure."""
    _matplotlib()
    if ax is not None:
        return ax
    import matplotlib.pyplot as plt
    return plt.figure(layout="constrained").add_subplot()


def _alpha_text(f):
    return f"α = {f.fisher_alpha:.4g} ± {f.fisher_alpha_standard_error:#.2g}"


def _chi_square_text(f):
    if not f.degrees_of_freedom > 0:
        return ""
    return f"χ² = {f.chi_square:.3g} on {f.degrees_of_freedom:g} df, P = {f.p_value:.2g}"


def rank_abundance(abundances, fit=None, *, ax=None):
    """Whittaker's rank-abundance plot of a sample, with the fitted
    logarithmic distribution's prediction.

    abundances: each species' abundance, whole numbers >= 0 (a list, a
    numpy array, a pandas Series); zeros, absent species, are left out.
    The S species present are drawn as points, their abundances in
    decreasing order against their rank 1 .. S, on a logarithmic y axis.
    fit: the law whose prediction is drawn as a line: None fits the
    sample's abundances (``qor.logarithmic.fit``); a ``Fit`` or a
    ``ClassFit`` draws that one; False draws the sample alone.  The
    abundance predicted at rank r is the law's quantile of the upper tail
    at level (r - 1/2) / S, ``qor.logarithmic.isf((r - 0.5) / S, fit.p)``:
    the abundance that a share (r - 1/2) / S of the law's species exceed.
    ax: the matplotlib axes to draw on (None: a new figure's).

    Returns the axes.  The sample's points have the gid "sample", the
    fit's line the gid "logarithmic".  A sample of no species raises
    ValueError; a fit that is neither a Fit nor a ClassFit, TypeError.
    """
    _one_dimensional(abundances, "abundances")
    a = _as_whole(abundances, "abundance", 0)
    a = _np.sort(a[a > 0])[::-1]
    if a.size == 0:
        raise ValueError("no species to draw: every abundance is 0")
    if fit is None:
        fit = _lg.fit(a)
    elif fit is not False and not isinstance(fit, (Fit, ClassFit)):
        raise TypeError(f"fit must be a qor.logarithmic Fit or ClassFit, None or False, "
                        f"not {type(fit).__name__}")
    ax = _axes(ax)
    species = a.size
    ranks = _np.arange(1, species + 1)
    ax.plot(ranks, a.astype(_np.float64), "o", ms=3.5, mfc="none", mew=0.9, gid="sample",
            label=f"sample: {species} species, {int(a.sum(dtype=object))} individuals")
    if fit is not False:
        # At p = 0 the law is all at k = 1, where the quantiles of the
        # ufunc, for 0 < p < 1, give NaN.
        predicted = _lg.isf((ranks - 0.5) / species, fit.p) if fit.p > 0 else _np.ones(species)
        ax.plot(ranks, predicted, "-", lw=1.6, gid="logarithmic",
                label=f"logarithmic fit: {_alpha_text(fit)}")
    ax.set_yscale("log")
    ax.set_xlabel("rank of the species (1 = most abundant)")
    ax.set_ylabel("abundance (individuals)")
    ax.legend()
    return ax


def _class_label(first, end):
    """The abundances first .. end - 1 of a class."""
    if end == _OPEN:
        return f"≥ {first}"
    if end - 1 == first:
        return f"{first}"
    return f"{first}–{end - 1}"


def preston(octaves, fit=None, *, ax=None):
    """Preston's plot: species per octave of abundance as bars, with the
    species the class fit expects in each.

    octaves: a ``qor.preston_octaves(...)``, the ``ClassFit`` of classes
    (its counts are drawn, and its expected species unless fit is False),
    or a sample's abundances, counted in octaves as
    ``qor.preston_octaves(abundances)`` does (ties split).
    fit: None fits the classes (``qor.logarithmic.fit_classes``); a
    ``ClassFit`` of the same classes draws that one; False draws the bars
    alone.  The expected species per class, ``fit.expected``, are drawn as
    points joined by a line.
    ax: the matplotlib axes to draw on (None: a new figure's).

    Class j is drawn at x = j, labelled by the abundances it holds (1, 2,
    3–4, 5–8, ... for octaves; with ties split, half the species of each
    power of two count in the next octave).  Returns the axes.  The bars
    are the axes' patches; the expected species' line has the gid
    "logarithmic".  A fit of other classes raises ValueError; an argument
    of another kind, TypeError.
    """
    what = "class"
    if isinstance(octaves, ClassFit):
        if fit is None:
            fit = octaves
        edges, counts = octaves.edges, octaves.counts
    else:
        if not isinstance(octaves, PrestonOctaves):
            octaves = preston_octaves(octaves)
        edges, counts = octaves.edges, octaves.counts
        what = "octave"
        if fit is None:
            fit = _lg.fit_classes(octaves)
    if fit is not False:
        if not isinstance(fit, ClassFit):
            raise TypeError(f"fit must be a qor.logarithmic ClassFit, None or False, not {type(fit).__name__}")
        if not _np.array_equal(fit.edges, edges):
            raise ValueError(f"the fit is of other classes (edges {fit.edges.tolist()}) than those drawn "
                             f"({edges.tolist()})")
    ax = _axes(ax)
    classes = _np.arange(len(counts))
    handles = [ax.bar(classes, counts, width=0.8, color="#b9cfe4", edgecolor="#4a6f96", lw=0.8,
                      label=f"species per {what}: {counts.sum():g} in all")]
    top = counts.max()
    if fit is not False:
        handles += ax.plot(classes, fit.expected, "o-", lw=1.6, ms=5, color="#c0392b", gid="logarithmic",
                           label=f"logarithmic class fit: {_alpha_text(fit)}\n{_chi_square_text(fit)}".rstrip())
        top = max(top, fit.expected.max())
    # Room above the bars for the legend.
    ax.set_ylim(0, 1.3 * top)
    ax.set_xticks(classes)
    labels = [_class_label(int(edges[j]), int(edges[j + 1])) for j in classes]
    long_labels = sum(len(s) for s in labels) > 40
    ax.set_xticklabels(labels, rotation=45 if long_labels else 0, ha="right" if long_labels else "center",
                       rotation_mode="anchor")
    ax.set_xlabel(f"abundance {what} (individuals)")
    ax.set_ylabel("species")
    ax.legend(handles=handles, loc="upper left")
    return ax
