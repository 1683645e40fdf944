import pytest


def pytest_addoption(parser):
    parser.addoption("--readme", default=None,
                     help="the README whose ```python blocks, and those of docs/*.md beside it, are run")


@pytest.fixture
def readme(request):
    path = request.config.getoption("--readme")
    if path is None:
        pytest.skip("no --readme given")
    return path
