"""The ```python blocks of the README and of docs/*.md run as shown."""

import glob
import os
import re


def documents(readme):
    """The README and the pages of docs/ beside it."""
    pages = sorted(glob.glob(os.path.join(os.path.dirname(os.path.abspath(readme)), "docs", "*.md")))
    return [readme] + pages


def python_blocks(path):
    text = open(path, encoding="utf-8").read()
    return re.findall(r"^```python\n(.*?)^```", text, flags=re.S | re.M)


def test_the_readmes_python_examples_run(readme, capsys, tmp_path, monkeypatch):
    assert python_blocks(readme), "the README shows no Python"
    # The blocks read the repository's files from its root, as a reader of
    # the clone runs them, and write theirs (figures) into an empty
    # directory that sees the repository's python/ there.
    os.symlink(os.path.join(os.path.dirname(os.path.abspath(readme)), "python"), tmp_path / "python")
    monkeypatch.chdir(tmp_path)
    count = 0
    for path in documents(readme):
        for i, code in enumerate(python_blocks(path)):
            exec(compile(code, f"{os.path.basename(path)} python block {i + 1}", "exec"), {})
            count += 1
    assert count >= 5


def accuracy_rows(path):
    """(Python name, bound, worst measured) of each row of the README's
    function table with a bound in ulps."""
    text = open(path, encoding="utf-8").read()
    rows = re.findall(r"^\| `qor_ran_logarithmic_\w+\([^|]*\)` \| `(\w+)`[^|]* \|[^\n]*?\| ([0-9.]+) ulps \| ([0-9.]+) \|$",
                      text, flags=re.M)
    return rows


def test_docstrings_state_the_readmes_accuracy(readme):
    from qor import logarithmic
    rows = accuracy_rows(readme)
    assert len(rows) >= 10
    for name, bound, worst in rows:
        doc = getattr(logarithmic, name).__doc__
        assert f"bound {bound} ulps, worst measured {worst}." in doc, name
