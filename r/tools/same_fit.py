"""The Python side of same_alpha.R: every field of the fit of each sample
from Python's faces (fit on the sample, Statistics merged from chunks in a
shuffled order, the table fit of all the samples as rows and its entry),
and the numbers the command line printed, read exactly (R's reader of
decimals is not correctly rounded; Python's is).  Prints one line a
number: face, sample, field and the value in hex.

    python same_fit.py DIR SAMPLES LEVEL

DIR holds sample<i>.txt (a value a line), cli<i>.txt (the command line's
fit of it at LEVEL) and cli_table.tsv (its fit --by-row of table.csv)."""

import math
import os
import re
import sys

import numpy as np

from qor import logarithmic as lg
from qor.logarithmic import Statistics


def shown(x):
    x = float(x)
    if math.isnan(x):
        return "NaN"
    if math.isinf(x):
        return "Inf" if x > 0 else "-Inf"
    return x.hex()


def fields_of_fit(f, level, table=None, i=None):
    """The fields of a Fit, or of entry i of a FitTable."""
    if table is not None:
        get = {name: getattr(table, name)[i] for name in
               ("n", "sum", "mean", "p", "one_minus_p", "standard_error", "fisher_alpha",
                "fisher_alpha_standard_error", "log_likelihood", "chi_square", "degrees_of_freedom", "p_value")}
        low, high = (b[i] for b in table.interval(level))
        omp_low, omp_high = (b[i] for b in table.one_minus_p_interval(level))
        alpha_low, alpha_high = (b[i] for b in table.fisher_alpha_interval(level))
    else:
        get = {name: getattr(f, name) for name in
               ("n", "sum", "mean", "p", "one_minus_p", "standard_error", "fisher_alpha",
                "fisher_alpha_standard_error", "log_likelihood", "chi_square", "degrees_of_freedom", "p_value")}
        low, high = f.interval(level)
        omp_low, omp_high = f.one_minus_p_interval(level)
        alpha_low, alpha_high = f.fisher_alpha_interval(level)
    return {"n": int(get["n"]), "sum": int(get["sum"]), "mean": get["mean"], "p": get["p"],
            "one_minus_p": get["one_minus_p"], "se": get["standard_error"], "alpha": get["fisher_alpha"],
            "alpha_se": get["fisher_alpha_standard_error"], "loglik": get["log_likelihood"],
            "chisq": get["chi_square"], "chisq_df": int(get["degrees_of_freedom"]), "chisq_p": get["p_value"],
            "p_low": low, "p_high": high, "omp_low": omp_low, "omp_high": omp_high,
            "alpha_low": alpha_low, "alpha_high": alpha_high}


NUMBER = r"(-?[0-9.e+-]+|nan|inf|-inf)"


def fields_of_cli(text, level):
    """The numbers of the command line's one-sample fit that it prints to
    the shortest digits that read back (its standard errors and its
    chi-square statistic it rounds)."""
    out = {}
    percent = f"{100 * level:g}%"
    patterns = {
        ("n", "sum", "mean"): rf"^n = (\d+) observations \(species\), sum of values = (\d+) \(individuals\), "
                              rf"mean {NUMBER}$",
        ("p",): rf"^p = {NUMBER} ±",
        ("one_minus_p",): rf"^p = .*, 1 - p = {NUMBER}$",
        ("p_low", "p_high"): rf"^{percent} likelihood-ratio interval: p in \[{NUMBER}, {NUMBER}\]",
        ("omp_low", "omp_high"): rf"^{percent} likelihood-ratio interval: .*1 - p in \[{NUMBER}, {NUMBER}\]$",
        ("alpha", "alpha_low", "alpha_high"): rf"^Fisher's alpha = {NUMBER} ± \S+, {percent} interval "
                                              rf"\[{NUMBER}, {NUMBER}\]$",
        ("loglik",): rf"^log-likelihood {NUMBER}$",
        ("chisq_df",): r"^chi-square \S+ on (\d+) degrees of freedom$",
    }
    for names, pattern in patterns.items():
        m = re.search(pattern, text, re.M)
        if m:
            for name, value in zip(names, m.groups()):
                out[name] = int(value) if name in ("n", "sum") else float(value)
    return out


def main():
    folder, count, level = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    samples = []
    for i in range(1, count + 1):
        with open(os.path.join(folder, f"sample{i}.txt")) as f:
            samples.append(np.array([int(line) for line in f if line.strip()], dtype=np.uint64))
    rows = []
    width = max(s.size for s in samples)
    table = np.zeros((count, width), dtype=np.uint64)
    for i, s in enumerate(samples):
        table[i, :s.size] = s
    fitted = lg.fit(table, axis=1)
    with open(os.path.join(folder, "cli_table.tsv")) as f:
        lines = [line.rstrip("\n").split("\t") for line in f]
    head, cli_rows = lines[0], lines[1:]
    assert len(cli_rows) == count, "the command line's table fit has a line a sample"
    rng = np.random.default_rng(20260103)
    for i, x in enumerate(samples, start=1):
        faces = {"python fit": fields_of_fit(lg.fit(x), level)}
        cuts = np.sort(rng.integers(0, x.size + 1, size=rng.integers(1, 6)))
        parts = [Statistics.of(part) for part in np.split(rng.permutation(x), cuts)]
        rng.shuffle(parts)
        faces["python Statistics merged"] = fields_of_fit(sum(parts).fit(), level)
        faces["python table fit"] = fields_of_fit(None, level, fitted, i - 1)
        faces["python table entry"] = fields_of_fit(fitted[i - 1], level)
        with open(os.path.join(folder, f"cli{i}.txt")) as f:
            faces["command line"] = fields_of_cli(f.read(), level)
        row = dict(zip(head, cli_rows[i - 1]))
        faces["command line by row"] = {
            "n": int(row["n"]), "sum": int(row["individuals"]), "p": float(row["p"]),
            "one_minus_p": float(row["one_minus_p"]), "se": float(row["p_se"]), "alpha": float(row["alpha"]),
            "alpha_se": float(row["alpha_se"]), "alpha_low": float(row["alpha_low"]),
            "alpha_high": float(row["alpha_high"]), "chisq_p": float(row["p_value"])}
        for face, fields in faces.items():
            for name, value in fields.items():
                rows.append(f"{face}\t{i}\t{name}\t{shown(value)}")
    print("\n".join(rows))


if __name__ == "__main__":
    main()
