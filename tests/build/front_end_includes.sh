#!/usr/bin/env bash
# The front ends (the commands, the Python extension, the browser module,
# the series benchmarks)
# build on the two exports and the derived products alone: none of their
# sources includes a header of the numeric helpers, the engine or the model.
# Prints each include that does, and fails on any.
#
#   front_end_includes.sh SOURCE_DIR
set -euo pipefail
root=$1
cd "$root"
mapfile -t inner < <(cd numeric && ls *.h; cd ../position && ls *.h; cd ../spectral && ls *.h)
front_ends=(tools python/native web/module bench/series_bench.cpp bench/marlux_series_bench.cpp)
pattern=$(printf '%s\n' "${inner[@]}" | sed 's/\./\\./g' | paste -sd'|')
found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<](.*/)?($pattern)[\">]" "${front_ends[@]}" || true)
if [[ -n $found ]]; then
  echo "front-end sources include the engine's, the model's or the numeric helpers' headers:"
  echo "$found"
  exit 1
fi
echo "front_end_includes: no front-end source includes any of ${#inner[@]} inner headers"
