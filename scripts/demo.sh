#!/usr/bin/env bash
# Builds what the README uses into build/: the two libraries, the marlux and
# kestrum commands, their man pages (build/docs/man/) and the Python package
# (build/python/, importable with PYTHONPATH=build/python). Then runs marlux
# on its built-in example (a site in the south of France at midsummer), which
# prints the summary and writes the 122 bands and a plot of them:
#   out/spectrum.csv, out/spectrum.png
# BUILD_DIR may be set (default build/); KESTRUM_JOBS sets the build jobs
# (default: every core). Installs what is missing as root; otherwise names
# the packages to install and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
bash scripts/setup.sh libraries tools man python
build=${BUILD_DIR:-build}
# The Python package is required here (ON): a missing piece stops the
# configure with the package to install.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUM_BUILD_TOOLS=ON \
  -DKESTRUM_BUILD_PYTHON=ON >/dev/null
cmake --build "$build" --parallel "$jobs" --target marlux_cli kestrum_cli kestrum_python marlux_python \
  common_python man_pages
# What the README uses, each checked to be there (tests/docs/readme_setup_test.py
# holds the README's build paths against this list).
made=("$build/bin/marlux" "$build/bin/kestrum" "$build/lib/libkestrum.so" "$build/lib/libmarlux.so"
      "$build/docs/man/marlux.1" "$build/docs/man/kestrum.1"
      "$build/python/kestrum/__init__.py" "$build/python/kestrum/_version.py" "$build/python/marlux/__init__.py")
for file in "${made[@]}"; do
  [[ -e $file ]] || { echo "demo: the build made no $file" >&2; exit 1; }
done
mkdir -p out
echo
"$build/bin/marlux" --summary --output out/spectrum.csv --plot out/spectrum.png
echo
echo "Wrote out/spectrum.csv (the bands) and out/spectrum.png (the plot)."
echo "Built: the commands in $build/bin/, their man pages (man -l $build/docs/man/marlux.1),"
echo "the Python package (PYTHONPATH=$build/python /usr/bin/python3)."
