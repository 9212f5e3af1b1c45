#!/usr/bin/env bash
# Runs the definedness driver under valgrind's memcheck: both exports, for
# valid, rejected, NaN, night and sun-following cases, every output byte
# marked undefined before the call and checked after it. Any memcheck error
# or leak fails. The libraries are built as released (Release, plus debug
# information for readable reports) into build-memcheck/ (or MEMCHECK_BUILD_DIR),
# with KESTRUM_JOBS build jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
bash scripts/setup.sh libraries tests checks
build=${MEMCHECK_BUILD_DIR:-build-memcheck}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS=-g -DCMAKE_CXX_FLAGS=-g \
  -DKESTRUM_MEMCHECK=ON -DKESTRUM_BUILD_TOOLS=OFF -DKESTRUM_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" --target output_definedness -- --quiet
ctest --test-dir "$build" -R '^memcheck\.' --output-on-failure --parallel "$jobs"
