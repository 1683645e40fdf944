"""The class fits of r/tools/same_class_fit.R from Python and from the
command line's output, compared field by field, to the bit, with R's.

    python same_class_fit.py DIR COUNT LEVEL

DIR holds classes<i>.txt (lines of "edge count", a last line of an edge
alone closing the last class), tiesplit<i>.txt (1 or 0), cli<i>.txt (the
output of fit --classes) and r_fields.tsv (i, field, R's double in hex).
The command line prints every number to the shortest digits that read back
as its double, so float() of them is exact."""

import math
import re
import sys

import numpy as np

from qor import logarithmic as lg

NUMBER = r"(-?(?:inf|nan|[0-9.]+(?:e[-+]?[0-9]+)?))"


def read_classes(path):
    edges, counts = [], []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            edges.append(int(parts[0]))
            if len(parts) > 1:
                counts.append(float(parts[1]))
    if len(edges) == len(counts):
        edges.append(math.inf)
    return edges, counts


def fields_of_python(edges, counts, tiesplit, level):
    f = lg.fit_classes(edges, counts, tiesplit=tiesplit)
    low, high = f.interval(level)
    alpha_low, alpha_high = f.fisher_alpha_interval(level)
    out = {"n": f.n, "p": f.p, "one_minus_p": f.one_minus_p, "se": f.standard_error, "alpha": f.fisher_alpha,
           "alpha_se": f.fisher_alpha_standard_error, "loglik": f.log_likelihood, "chisq": f.chi_square,
           "chisq_df": float(f.degrees_of_freedom), "chisq_p": f.p_value, "p_low": low, "p_high": high,
           "alpha_low": alpha_low, "alpha_high": alpha_high, "expected_elsewhere": f.expected_elsewhere}
    for j, e in enumerate(np.asarray(f.expected)):
        out[f"expected{j}"] = float(e)
    return out


def fields_of_cli(text, classes):
    """The numbers the command line prints, by the names of R's fields."""
    out = {}
    patterns = {
        ("n",): rf"^n = {NUMBER} species",
        ("p", "se"): rf"^p = {NUMBER} ± {NUMBER}",
        ("one_minus_p",): rf"^p = .*, 1 - p = {NUMBER}$",
        ("p_low", "p_high"): rf"likelihood-ratio interval: p in \[{NUMBER}, {NUMBER}\]",
        ("alpha", "alpha_se", "alpha_low", "alpha_high"):
            rf"^Fisher's alpha = {NUMBER} ± {NUMBER}, \S+ interval \[{NUMBER}, {NUMBER}\]$",
        ("loglik",): rf"^log-likelihood {NUMBER}$",
        ("chisq", "chisq_df"): rf"^chi-square {NUMBER} on (\d+) degrees? of freedom",
        ("chisq_p",): rf"chi-square p-value {NUMBER}$",
    }
    for names, pattern in patterns.items():
        m = re.search(pattern, text, re.M)
        if m:
            for name, value in zip(names, m.groups()):
                out[name] = float(value)
    # The table of classes: one row a class, then what they leave out.
    lines = text.splitlines()
    start = next(i for i, line in enumerate(lines) if line.split()[-3:] == ["abundances", "observed", "expected"]
                 or line.split()[-2:] == ["observed", "expected"])
    rows = []
    for line in lines[start + 1:]:
        if not line.strip() or line.startswith("("):
            break
        rows.append(float(line.split()[-1]))
    for j in range(classes):
        out[f"expected{j}"] = rows[j]
    if len(rows) > classes:
        out["expected_elsewhere"] = rows[classes]
    return out


def same(a, b):
    return (math.isnan(a) and math.isnan(b)) or (a == b and math.copysign(1, a) == math.copysign(1, b))


def main():
    folder, count, level = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    r_fields = {}
    with open(f"{folder}/r_fields.tsv") as f:
        for line in f:
            i, name, value = line.rstrip("\n").split("\t")
            r_fields.setdefault(int(i), {})[name] = float.fromhex(value) if value not in ("nan", "inf", "-inf") \
                else float(value)
    compared, failed = 0, 0
    for i in range(1, count + 1):
        edges, counts = read_classes(f"{folder}/classes{i}.txt")
        with open(f"{folder}/tiesplit{i}.txt") as f:
            tiesplit = f.read().strip() == "1"
        with open(f"{folder}/cli{i}.txt") as f:
            cli = fields_of_cli(f.read(), len(counts))
        faces = {"python fit_classes": fields_of_python(edges, counts, tiesplit, level), "command line": cli}
        want = r_fields[i]
        for name, r_value in want.items():
            for face, fields in faces.items():
                if name not in fields:
                    continue  # a number this face does not print
                compared += 1
                if not same(fields[name], r_value):
                    failed += 1
                    print(f"classes {i} ({len(counts)} classes, tiesplit {tiesplit}) {name}: R {r_value!r}, "
                          f"{face} {fields[name]!r}")
    print(f"{count} class sets, {compared} fields compared across R, Python and the command line: "
          f"{compared - failed} the same, {failed} differ")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
