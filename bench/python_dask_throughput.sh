#!/usr/bin/env bash
# Throughput of the Dask example (examples/national_grid.py) on a local
# cluster of 1, 2 and 4 worker processes of one thread each: the default grid
# of 1,961 sites, every 14th day of 2026 (27 days of 24 hours, 1.27 million
# elements, in chunks of one latitude by 216 hours), broadband totals on a
# tilted plane written to a Zarr store.
#
#   bash bench/python_dask_throughput.sh [BUILD_DIR] [WORKER_COUNTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
counts=("$@")
[[ ${#counts[@]} -eq 0 ]] && counts=(1 2 4)
store=$(mktemp -d)/grid.zarr
trap 'rm -rf "$(dirname "$store")"' EXIT
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
for workers in "${counts[@]}"; do
  echo "== $workers worker(s)"
  PYTHONPATH="$build/python" /usr/bin/python3 examples/national_grid.py --workers "$workers" --day-step 14 \
    --hours-per-chunk 216 --output "$store" --overwrite --no-progress | tail -n 2
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
