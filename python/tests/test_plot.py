"""qor.plot: the numbers drawn are the library's, on the axes given or on
a new figure's, and matplotlib stays unimported until a plot is drawn."""

import os
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

import qor
from qor import logarithmic

matplotlib = pytest.importorskip("matplotlib")
matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import qor.plot  # noqa: E402

BCI = os.path.join(os.path.dirname(__file__), "data", "bci.csv")


@pytest.fixture(autouse=True)
def close_figures():
    yield
    plt.close("all")


def bci_abundances():
    return pd.read_csv(BCI, index_col=0).sum(axis=0)


def line(ax, gid):
    lines = [x for x in ax.get_lines() if x.get_gid() == gid]
    assert len(lines) == 1, gid
    return lines[0]


# Samples with ties, zeros, a single species, and BCI's 225 species.
SAMPLES = {
    "ties and zeros": [5, 0, 1, 1, 12, 3, 0, 3, 1, 40, 2],
    "one species": [0, 7],
    "BCI": "bci",
}


@pytest.mark.parametrize("name", SAMPLES)
def test_rank_abundance_draws_the_sorted_sample_and_the_upper_tails_quantiles(name):
    sample = bci_abundances() if SAMPLES[name] == "bci" else SAMPLES[name]
    a = np.asarray(sample, dtype=np.int64)
    present = np.sort(a[a > 0])[::-1]
    s = present.size
    ax = qor.plot.rank_abundance(sample)
    dots = line(ax, "sample")
    assert np.array_equal(dots.get_xdata(), np.arange(1, s + 1))
    assert np.array_equal(dots.get_ydata(), present)
    curve = line(ax, "logarithmic")
    f = logarithmic.fit(present)
    want = [logarithmic.isf((r - 0.5) / s, f.p) for r in range(1, s + 1)]
    assert np.array_equal(curve.get_xdata(), np.arange(1, s + 1))
    assert np.array_equal(curve.get_ydata(), want)
    assert ax.get_yscale() == "log"
    assert ax.get_xlabel() and ax.get_ylabel()
    texts = [t.get_text() for t in ax.get_legend().get_texts()]
    assert f"{s} species" in texts[0] and f"{f.fisher_alpha:.4g}" in texts[1]


def test_rank_abundance_of_singletons_draws_the_law_at_1():
    """Every species a singleton: p = 0, the law all at k = 1, so that each
    rank's fitted abundance is 1, as R's rank_abundance draws it."""
    for sample in ([1], [1, 1, 1]):
        ax = qor.plot.rank_abundance(sample)
        assert logarithmic.fit(sample).p == 0.0
        assert np.array_equal(line(ax, "logarithmic").get_ydata(), np.ones(len(sample)))


def test_rank_abundance_draws_the_fit_given_on_the_axes_given():
    sample = bci_abundances()
    other = qor.logarithmic.fit_classes(qor.preston_octaves(sample))
    fig, (left, right) = plt.subplots(1, 2)
    got = qor.plot.rank_abundance(sample, other, ax=right)
    assert got is right and not left.get_lines()
    s = int((sample > 0).sum())
    want = logarithmic.isf((np.arange(1, s + 1) - 0.5) / s, other.p)
    assert other.p != logarithmic.fit(sample[sample > 0]).p
    assert np.array_equal(line(right, "logarithmic").get_ydata(), want)
    alone = qor.plot.rank_abundance(sample, False)
    assert [x.get_gid() for x in alone.get_lines()] == ["sample"]


def test_rank_abundance_refuses_what_it_cannot_draw():
    with pytest.raises(ValueError, match="no species"):
        qor.plot.rank_abundance([0, 0])
    with pytest.raises(ValueError, match="position 1"):
        qor.plot.rank_abundance([3, -1])
    with pytest.raises(TypeError, match="Fit or ClassFit"):
        qor.plot.rank_abundance([3, 1], 0.9)


@pytest.mark.parametrize("tiesplit", [True, False])
def test_preston_draws_the_octaves_and_the_class_fits_expected_species(tiesplit):
    sample = bci_abundances()
    octaves = qor.preston_octaves(sample, tiesplit=tiesplit)
    f = logarithmic.fit_classes(octaves)
    fig, (left, right) = plt.subplots(1, 2)
    ax = qor.plot.preston(octaves, ax=left)
    assert ax is left and not right.patches
    heights = [p.get_height() for p in ax.patches]
    assert heights == octaves.counts.tolist()
    curve = line(ax, "logarithmic")
    assert np.array_equal(curve.get_xdata(), np.arange(len(octaves)))
    assert np.array_equal(curve.get_ydata(), f.expected)
    assert [p.get_x() + p.get_width() / 2 for p in ax.patches] == pytest.approx(range(len(octaves)))
    labels = [t.get_text() for t in ax.get_xticklabels()]
    assert labels[:5] == ["1", "2", "3–4", "5–8", "9–16"]
    assert ax.get_xlabel() and ax.get_ylabel() == "species"
    assert ax.get_ylim()[1] >= max(octaves.counts.max(), f.expected.max())
    assert len(ax.get_legend().get_texts()) == 2


def test_preston_of_abundances_of_a_class_fit_and_of_a_fit_given():
    sample = bci_abundances()
    octaves = qor.preston_octaves(sample)
    by_default = qor.plot.preston(sample)
    assert [p.get_height() for p in by_default.patches] == octaves.counts.tolist()
    # Classes of other widths, the last one open, drawn from their ClassFit.
    f = logarithmic.fit_classes([1, 2, 3, 5, 9, np.inf], [20, 9.5, 11, 6, 14])
    ax = qor.plot.preston(f)
    assert [p.get_height() for p in ax.patches] == [20, 9.5, 11, 6, 14]
    assert np.array_equal(line(ax, "logarithmic").get_ydata(), f.expected)
    assert [t.get_text() for t in ax.get_xticklabels()] == ["1", "2", "3–4", "5–8", "≥ 9"]
    bars = qor.plot.preston(octaves, False)
    assert not bars.get_lines() and len(bars.patches) == len(octaves)
    with pytest.raises(ValueError, match="other classes"):
        qor.plot.preston(octaves, f)
    with pytest.raises(TypeError, match="ClassFit"):
        qor.plot.preston(octaves, logarithmic.fit(sample[sample > 0]))


def run(code, tmp_path):
    """code in a fresh interpreter, outside the source tree."""
    return subprocess.run([sys.executable, "-c", code], cwd=tmp_path, capture_output=True, text=True)


def test_importing_qor_and_its_plots_imports_no_matplotlib(tmp_path):
    r = run("import sys, qor, qor.plot, qor.logarithmic\n"
            "qor.preston_octaves([1, 2, 5]); qor.logarithmic.fit([1, 2, 5])\n"
            "print(sorted(m for m in sys.modules if m.split('.')[0] == 'matplotlib'))", tmp_path)
    assert r.returncode == 0, r.stderr
    assert r.stdout.strip() == "[]"


def test_a_plot_without_matplotlib_says_what_to_install(tmp_path):
    r = run("import sys\n"
            "sys.modules['matplotlib'] = None\n"
            "import qor.plot\n"
            "try:\n"
            "    qor.plot.rank_abundance([3, 1, 1])\n"
            "except ImportError as e:\n"
            "    print(e)\n", tmp_path)
    assert r.returncode == 0, r.stderr
    assert "qor.plot draws with matplotlib, which is not installed" in r.stdout
    assert "python3-matplotlib" in r.stdout
