"""Builds the Python package's wheel with the project's CMake build: the two
shared libraries and the extensions only (no tests, tools or benchmarks). The
build's own install step lays them out as the wheel holds them: kestrum/ and
marlux/, and the libraries in kestrum.libs/ (the project's two and the zone
library), which the extensions find through a relative run path. Run through pyproject.toml (pip or build), not by hand."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent
LIBRARY_DIR = "kestrum.libs"
# Out of the way of a CMake build tree in build/.
BUILD_BASE = "build-python"


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(kestrum\s+VERSION\s+([0-9.]+)", text).group(1)


def soname(library):
    """The name the loader asks for: the library's SONAME (its file name if none)."""
    dynamic = subprocess.run(["readelf", "-d", str(library)], capture_output=True, text=True, check=True).stdout
    found = re.search(r"\(SONAME\)\s+Library soname: \[(.+)\]", dynamic)
    return found.group(1) if found else Path(library).name


class CMakeBuild(build_ext):
    def build_extensions(self):
        if self.inplace or getattr(self, "editable_mode", False):
            # The extensions' libraries and versions live beside them only in
            # an install; the CMake build tree is the working copy instead.
            sys.exit("kestrum: no editable install (pip install -e); install with pip install ., or "
                     "import the CMake build tree with PYTHONPATH=build/python")
        temp = Path(self.build_temp).resolve()
        tree, stage = temp / "cmake", temp / "stage"
        configure = ["cmake", "-S", str(ROOT), "-B", str(tree), "-DCMAKE_BUILD_TYPE=Release",
                     "-DKESTRUM_BUILD_PYTHON=ON", "-DKESTRUM_BUILD_TESTS=OFF", "-DKESTRUM_BUILD_TOOLS=OFF",
                     "-DKESTRUM_BUILD_BENCHMARKS=OFF", f"-DPython3_EXECUTABLE={sys.executable}",
                     "-DKESTRUM_PYTHON_INSTALL_DIR=.", f"-DCMAKE_INSTALL_LIBDIR={LIBRARY_DIR}"]
        try:
            import pybind11
            configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass  # CMake looks for pybind11 itself
        if not (tree / "CMakeCache.txt").exists() and "CMAKE_GENERATOR" not in os.environ and shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        build = ["cmake", "--build", str(tree), "--target", "kestrum_python", "marlux_python", "common_python"]
        if self.parallel:
            build += ["--parallel", str(self.parallel)]
        elif "CMAKE_BUILD_PARALLEL_LEVEL" not in os.environ:
            build += ["--parallel", str(len(os.sched_getaffinity(0)))]
        subprocess.run(configure, check=True)
        subprocess.run(build, check=True)

        shutil.rmtree(stage, ignore_errors=True)
        for component in ("python", "kestrum_runtime", "marlux_runtime"):
            subprocess.run(["cmake", "--install", str(tree), "--prefix", str(stage), "--component", component],
                           check=True)
        target = Path(self.build_lib)
        for module in ("kestrum", "marlux"):
            shutil.copytree(stage / module, target / module, dirs_exist_ok=True)
        # Each library once, under the name the loader asks for (a wheel
        # keeps no symbolic links).
        libraries = stage / LIBRARY_DIR
        (target / LIBRARY_DIR).mkdir(parents=True, exist_ok=True)
        for link in libraries.iterdir():
            if link.is_symlink() and link.resolve().parent == libraries.resolve():
                shutil.copy2(link.resolve(), target / LIBRARY_DIR / link.name)
        # The system libraries the extensions need that a machine may lack
        # (the zone library), carried under their SONAMEs beside the project's.
        for carried in (tree / "python_carried_libraries.txt").read_text().split():
            shutil.copy2(Path(carried).resolve(), target / LIBRARY_DIR / soname(carried))


os.makedirs(ROOT / BUILD_BASE, exist_ok=True)
setup(
    version=project_version(),
    package_dir={"": "python"},
    packages=["kestrum", "kestrum._common", "marlux"],
    ext_modules=[Extension("kestrum._kestrum", []), Extension("marlux._marlux", []),
                 Extension("kestrum._common._native", [])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": BUILD_BASE}, "egg_info": {"egg_base": BUILD_BASE}},
)
