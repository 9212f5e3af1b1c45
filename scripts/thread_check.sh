#!/usr/bin/env bash
# Builds the libraries, the tools and the tests with ThreadSanitizer and runs
# the test suite: among its tests both exports called from 16 threads and
# compared with serial calls, the marlux concurrency test, and the tools'
# tests, whose kestrum series run on several threads. Any data race reported
# fails. clang by default; THREAD_CHECK_COMPILER=gcc builds with GCC.
# The build goes to build-threads/ (or THREAD_CHECK_BUILD_DIR); the build and
# the tests use KESTRUM_JOBS jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
bash scripts/setup.sh libraries tools tests checks
build=${THREAD_CHECK_BUILD_DIR:-build-threads}
case ${THREAD_CHECK_COMPILER:-clang} in
  clang) compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  gcc) compilers=(-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++) ;;
  *) echo "thread_check: THREAD_CHECK_COMPILER is clang or gcc" >&2; exit 2 ;;
esac
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compilers[@]}" \
  -DKESTRUM_SANITIZE=thread -DKESTRUM_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" -- --quiet
# A report makes the program exit with status 66, so the test fails.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
