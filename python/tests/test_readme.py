"""The README's ```python blocks run as shown."""

import re


def python_blocks(path):
    text = open(path, encoding="utf-8").read()
    return re.findall(r"^```python\n(.*?)^```", text, flags=re.S | re.M)


def test_the_readmes_python_examples_run(readme, capsys):
    blocks = python_blocks(readme)
    assert len(blocks) >= 4
    for i, code in enumerate(blocks):
        exec(compile(code, f"README python block {i + 1}", "exec"), {})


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
