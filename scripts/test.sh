#!/usr/bin/env bash
# Builds everything and runs every test: installs what is missing (as root),
# configures, builds and runs CTest. BUILD_DIR and CMAKE_ARGS may be set.
#
# The Linux tests need the libraries, tools and tests parts of setup.sh. The
# other parts (the exactness reference's NumPy, the Windows stage with
# MinGW-w64 and Wine, the documentation tools, the Python package) are
# optional: without them their tests are skipped and this script says so.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh libraries tools tests
# The optional parts' tests are skipped, not failed, where their packages are
# missing (as a user who is not root cannot install them here).
skipped=()
for part in exactness windows docs python; do
  bash scripts/setup.sh "$part" 2>/dev/null || skipped+=("$part")
done
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKESTRUM_BUILD_TESTS=ON -DKESTRUM_BUILD_TOOLS=ON ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --parallel
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
for part in "${skipped[@]}"; do
  case $part in
    windows) why="the MinGW-w64 cross compiler or Wine is not installed" ;;
    exactness) why="NumPy for /usr/bin/python3 (python3-numpy) is not installed" ;;
    python) why="Python 3's headers, pybind11, NumPy, pytest or Dask are not installed" ;;
    *) why="its packages are not installed" ;;
  esac
  echo "test: the $part tests were skipped: $why (bash scripts/setup.sh $part, as root, installs them)"
done
