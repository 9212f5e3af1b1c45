"""Build backend of the Python package: setuptools, which runs the project's
CMake build (setup.py). CMake is a build requirement only where the machine
has none recent enough on the PATH, so that a build without isolation uses the
system's CMake and an isolated build elsewhere installs one."""

import re
import shutil
import subprocess
from pathlib import Path

from setuptools import build_meta as _setuptools
from setuptools.build_meta import *  # noqa: F401,F403 (the hooks not changed here)


def _cmake_minimum():
    text = (Path(__file__).resolve().parent.parent / "CMakeLists.txt").read_text()
    return tuple(int(part) for part in re.search(r"cmake_minimum_required\(VERSION ([0-9]+)\.([0-9]+)", text).groups())


def _cmake_needed():
    cmake = shutil.which("cmake")
    if cmake:
        found = re.search(r"version ([0-9]+)\.([0-9]+)", subprocess.run(
            [cmake, "--version"], capture_output=True, text=True, check=False).stdout)
        if found and tuple(int(part) for part in found.groups()) >= _cmake_minimum():
            return []
    return ["cmake>=%d.%d" % _cmake_minimum()]


def get_requires_for_build_wheel(config_settings=None):
    return _setuptools.get_requires_for_build_wheel(config_settings) + _cmake_needed()


def get_requires_for_build_editable(config_settings=None):
    return _setuptools.get_requires_for_build_editable(config_settings) + _cmake_needed()
