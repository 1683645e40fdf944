"""Builds qor._qor with the repository's CMake, which compiles it with the
library's own flags (cmake/QorCompileOptions.cmake), and places the module
in the package.  The repository root is the parent of this directory.

QOR_PYTHON_TESTING=1 in the environment builds and installs the test-only
module qor._qor_testing as well (the scripted bit generators the tests
drive the sampler with); the project's CI installs the package so."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
TESTING = os.environ.get("QOR_PYTHON_TESTING") == "1"

# Each module and the CMake target that builds it.
MODULES = {"qor._qor": "qor_python", "qor._qor_testing": "qor_python_testing"}
TARGETS = {name: target for name, target in MODULES.items() if TESTING or name != "qor._qor_testing"}


class CMakeBuild(build_ext):
    def build_extensions(self):
        # One configuration and one parallel build for every module.
        build = Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DQOR_BUILD_PYTHON=ON", "-DQOR_BUILD_TOOLS=OFF", "-DQOR_INSTALL=OFF",
            f"-DQOR_BUILD_PYTHON_TESTING={'ON' if TESTING else 'OFF'}",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        targets = [TARGETS[ext.name] for ext in self.extensions]
        subprocess.run(["cmake", "--build", str(build), "--target", *targets,
                        "--parallel", str(os.cpu_count() or 1)], check=True)
        suffix = ".pyd" if os.name == "nt" else ".so"
        for ext in self.extensions:
            stem = ext.name.rsplit(".", 1)[1]
            built = list((build / "python" / "qor").glob(stem + ".*" + suffix))
            if len(built) != 1:
                raise RuntimeError(f"expected one built {stem} in {build / 'python' / 'qor'}, found {built}")
            target = Path(self.get_ext_fullpath(ext.name))
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(built[0], target)
        # A test module left by an earlier build with QOR_PYTHON_TESTING=1
        # is not installed by this one.
        for name in MODULES.keys() - TARGETS.keys():
            Path(self.get_ext_fullpath(name)).unlink(missing_ok=True)


setup(ext_modules=[Extension(name, sources=[]) for name in TARGETS], cmdclass={"build_ext": CMakeBuild})
