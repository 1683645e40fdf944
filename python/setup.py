"""Builds qor._qor with the repository's CMake, which compiles it with the
library's own flags (cmake/QorCompileOptions.cmake), and places the module
in the package.  The repository root is the parent of this directory."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DQOR_BUILD_PYTHON=ON", "-DQOR_BUILD_TOOLS=OFF", "-DQOR_INSTALL=OFF",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "qor_python",
                        "--parallel", str(os.cpu_count() or 1)], check=True)
        built = list((build / "python" / "qor").glob("_qor*" + (".pyd" if os.name == "nt" else ".so")))
        if len(built) != 1:
            raise RuntimeError(f"expected one built module in {build / 'python' / 'qor'}, found {built}")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(ext_modules=[Extension("qor._qor", sources=[])], cmdclass={"build_ext": CMakeBuild})
