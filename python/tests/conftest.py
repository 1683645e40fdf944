import os

import pytest


def pytest_addoption(parser):
    parser.addoption("--readme", default=None, help="the README whose ```python blocks are run")


@pytest.fixture
def readme(request):
    path = request.config.getoption("--readme")
    if path is None:
        pytest.skip("no --readme given")
    return path


@pytest.fixture
def testing_module():
    """qor._qor_testing, the scripted bit generators the tests drive the
    sampler with, which the shipped module leaves out: a test build builds
    it, and so does the package's build under QOR_PYTHON_TESTING=1.  Where
    QOR_PYTHON_TESTING=1 (the project's test runs) its absence fails the
    tests that need it; elsewhere they skip."""
    try:
        from qor import _qor_testing
    except ImportError as e:
        if os.environ.get("QOR_PYTHON_TESTING") == "1":
            pytest.fail(f"QOR_PYTHON_TESTING=1 but qor._qor_testing is missing ({e})")
        pytest.skip("qor._qor_testing not built (QOR_PYTHON_TESTING=1 builds it)")
    return _qor_testing
