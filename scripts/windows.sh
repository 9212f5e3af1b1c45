#!/usr/bin/env bash
# Cross-builds kestrum.dll and marlux.dll for 64-bit Windows into
# build-windows/ (or WINDOWS_BUILD_DIR) and checks them: their export and
# import tables, the conformance vectors under Wine from the main thread and
# from a 53-bit x87 thread, the DLLs' mathematics (no math import, no x87
# transcendental instruction: scripts/elementary_scan.sh), and the loader
# with and without kestrum.dll. Installs the toolchain and Wine when missing
# (as root). The checks are the windows.* tests of the Linux test suite
# (tests/conformance/windows_stage.cmake); this script configures the suite
# in <build>/stage, builds nothing of it, and runs those tests alone.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh libraries tests windows
build=$(realpath -m "${WINDOWS_BUILD_DIR:-build-windows}")
stage=$build/stage

cmake -S . -B "$stage" -G Ninja -DKESTRUM_WINDOWS_BUILD_DIR="$build" -DKESTRUM_BUILD_TOOLS=OFF \
  -DKESTRUM_BUILD_BENCHMARKS=OFF >/dev/null
ctest --test-dir "$stage" -R '^windows\.' --no-tests=error --output-on-failure
ELEMENTARY_TARGETS=windows ELEMENTARY_WINDOWS_BUILD_DIR="$build" bash scripts/elementary_scan.sh
echo "Windows DLLs in $build/bin, import libraries in $build/lib: all checks passed"
