#!/usr/bin/env bash
# Fuzzes the two exports and the engine driver with libFuzzer (clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer) from the committed corpus.
#
#   scripts/fuzz.sh [SECONDS]              every target for SECONDS (default 60)
#   scripts/fuzz.sh run TARGET [SECONDS]   one target; 0 seconds: until stopped
#   scripts/fuzz.sh reproduce TARGET FILE...   runs saved inputs once
#   scripts/fuzz.sh merge TARGET           adds this machine's new inputs to
#                                          the committed corpus, minimised
#
# Targets: kestrum_fuzz, marlux_fuzz, engine_fuzz. The build goes to
# build-fuzz/ (or FUZZ_BUILD_DIR). New inputs collect in
# <build>/corpus/TARGET; an input that fails a check is written to
# <build>/findings/TARGET/ and the run stops with the check's message.
# Targets run side by side, as many at a time as there are cores
# (KESTRUM_JOBS, or FUZZ_JOBS for the fuzzing alone, to choose); the build
# uses KESTRUM_JOBS jobs too.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
bash scripts/setup.sh libraries tests checks
build=$(realpath -m "${FUZZ_BUILD_DIR:-build-fuzz}")
targets=(kestrum_fuzz marlux_fuzz engine_fuzz)
committed=$PWD/tests/fuzz/corpus

configure_and_build() {
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g \
    -DKESTRUM_SANITIZE=address,undefined,fuzzer-no-link -DKESTRUM_BUILD_TOOLS=OFF \
    -DKESTRUM_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$build" --parallel "$jobs" --target "${targets[@]}" -- --quiet
}

known_target() {
  [[ " ${targets[*]} " == *" $1 "* ]] || { echo "fuzz: unknown target '$1' (targets: ${targets[*]})" >&2; exit 2; }
}

# fuzz_one TARGET SECONDS: one libFuzzer run; fails when an input fails a check.
fuzz_one() {
  local target=$1 seconds=$2
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  "$build/bin/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target/" "$build/corpus/$target" "$committed/$target" \
    >"$build/findings/$target.log" 2>&1 || {
    echo "fuzz: $target found an input that fails a check:" >&2
    grep -E "^$target: |ERROR|SUMMARY|Test unit written" "$build/findings/$target.log" >&2 ||
      tail -n 30 "$build/findings/$target.log" >&2
    echo "reproduce with: bash scripts/fuzz.sh reproduce $target $build/findings/$target/<file>" >&2
    return 1
  }
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: //p' "$build/findings/$target.log")
  echo "fuzz: $target: ${runs:-?} inputs in $seconds s, no check failed"
}

command=${1:-}
case $command in
  run)
    known_target "${2:?usage: fuzz.sh run TARGET [SECONDS]}"
    configure_and_build
    fuzz_one "$2" "${3:-0}"
    ;;
  reproduce)
    known_target "${2:?usage: fuzz.sh reproduce TARGET FILE...}"
    target=$2
    shift 2
    configure_and_build
    "$build/bin/$target" -runs=1 "$@"
    ;;
  merge)
    known_target "${2:?usage: fuzz.sh merge TARGET}"
    configure_and_build
    "$build/bin/$2" -merge=1 "$committed/$2" "$build/corpus/$2"
    ;;
  ""|[0-9]*)
    seconds=${command:-60}
    configure_and_build
    jobs=${FUZZ_JOBS:-$jobs}
    failed=0
    pids=()
    for target in "${targets[@]}"; do
      fuzz_one "$target" "$seconds" &
      pids+=($!)
      if ((${#pids[@]} >= jobs)); then
        wait "${pids[0]}" || failed=1
        pids=("${pids[@]:1}")
      fi
    done
    for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
    exit $failed
    ;;
  *)
    echo "usage: fuzz.sh [SECONDS] | run TARGET [SECONDS] | reproduce TARGET FILE... | merge TARGET" >&2
    exit 2
    ;;
esac
