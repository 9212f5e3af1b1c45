#!/usr/bin/env bash
# Builds the libraries and the command-line tools and runs the main job: the
# marlux command on its built-in example (a site in the south of France at
# midsummer). It prints the summary and writes the 122 bands and a plot of
# them side by side:
#   out/spectrum.csv, out/spectrum.png
# BUILD_DIR may be set (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh libraries tools
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUM_BUILD_TOOLS=ON >/dev/null
cmake --build "$build" --parallel --target marlux_cli kestrum_cli
mkdir -p out
echo
"$build/bin/marlux" --summary --output out/spectrum.csv --plot out/spectrum.png
echo
echo "Wrote out/spectrum.csv (the bands) and out/spectrum.png (the plot)."
