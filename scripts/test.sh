#!/usr/bin/env bash
# Builds everything and runs every test: installs what is missing (as root),
# configures, builds and runs CTest. BUILD_DIR and CMAKE_ARGS may be set.
#
# The Linux tests need the libraries, tools and tests parts of setup.sh. The
# Windows stage (MinGW-w64 and Wine) is optional: without it, it is skipped
# and this script says so.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh libraries tools tests
windows_skipped=""
if ! bash scripts/setup.sh windows; then
  windows_skipped="the MinGW-w64 cross compiler or Wine is not installed (scripts/setup.sh windows, as root)"
fi
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKESTRUM_BUILD_TESTS=ON -DKESTRUM_BUILD_TOOLS=ON ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --parallel
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
if [[ -n "$windows_skipped" ]]; then
  echo "test: the Windows stage was skipped: $windows_skipped"
fi
