#!/usr/bin/env bash
# Builds everything and runs every test: installs what is missing (as root),
# configures, builds and runs CTest. BUILD_DIR and CMAKE_ARGS may be set;
# KESTRUM_JOBS sets the build and test jobs (default: every core).
#
# The Linux tests need the libraries, tools and tests parts of setup.sh. The
# other parts (the exactness reference's NumPy, the Windows stage with
# MinGW-w64 and Wine, the documentation tools, the Python package) are
# optional: for a user who is not root and lacks their packages, their tests
# are skipped and this script names the packages. As root, a package that
# fails to install fails the script, with apt's reason.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
bash scripts/setup.sh libraries tools tests
skipped=()
for part in exactness windows docs python; do
  if [[ $(id -u) -eq 0 ]]; then
    bash scripts/setup.sh "$part" ||
      { echo "test: the packages of the $part part could not be installed (apt's reason above)" >&2; exit 1; }
  else
    missing=$(bash scripts/setup.sh --missing "$part")
    [[ -z $missing ]] || skipped+=("$part: $(echo $missing)")
  fi
done
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKESTRUM_BUILD_TESTS=ON -DKESTRUM_BUILD_TOOLS=ON ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --parallel "$jobs"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
for entry in "${skipped[@]}"; do
  part=${entry%%:*}
  echo "test: the $part tests were skipped: not installed:${entry#*:} (as root, bash scripts/setup.sh $part installs them)"
done
