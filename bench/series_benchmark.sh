#!/usr/bin/env bash
# Times the kestrum command on a year of one-minute steps (525,600 rows of
# CSV into a file), on one thread and on all cores; best of RUNS runs (3).
# Checks that both give the same file. Then runs series_bench, which prints
# from one run the series writer's cost over a plain loop of the same kestrum
# calls and its parallel efficiency at 8 threads. The machine's load comes
# first: on a shared machine, compare ratios of one run only.
#   bash bench/series_benchmark.sh        (BUILD_DIR: default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${BUILD_DIR:-build}/bin/kestrum
runs=${RUNS:-3}
[[ -x "$tool" ]] || { echo "no $tool: build first (bash scripts/demo.sh or scripts/test.sh)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

series=(--from 2026-01-01T00:00 --to 2026-12-31T23:59 --step 1min --no-progress)
echo "load: $(uptime)"
echo "kestrum, one year at one-minute steps (525,600 rows), best of $runs, $(nproc) cores"
for threads in 1 0; do
  best=
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s.%N)
    "$tool" "${series[@]}" --threads "$threads" > "$work/year_$threads.csv"
    end=$(date +%s.%N)
    best=$(echo "$start $end ${best:-1e9}" | awk '{t = $2 - $1; print (t < $3 ? t : $3)}')
  done
  rows=$(($(wc -l < "$work/year_$threads.csv") - 1))
  label=$([[ $threads == 0 ]] && echo "all threads" || echo "1 thread   ")
  echo "$best $rows" | awk -v l="$label" '{printf "  %s  %.3f s  %.2f million rows/s\n", l, $1, $2 / $1 / 1e6}'
done
cmp -s "$work/year_1.csv" "$work/year_0.csv" && echo "  outputs identical" || { echo "  outputs differ" >&2; exit 1; }
bench=${BUILD_DIR:-build}/bin/series_bench
if [[ -x "$bench" ]]; then
  "$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
fi
