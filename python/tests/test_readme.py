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
