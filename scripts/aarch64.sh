#!/usr/bin/env bash
# Cross-builds both libraries and the vector checker for 64-bit ARM Linux
# into build-aarch64/ (or AARCH64_BUILD_DIR) and runs the checker under
# qemu-user against tests/conformance/vectors.txt: any output word that
# differs from the committed vectors (made on x86-64) fails; so does a build
# with the libraries' own elementary functions, which must reference none of
# the system's library (scripts/elementary_scan.sh). The fuzz targets then run over their
# committed corpus under qemu as well. Installs the cross toolchain and qemu
# when missing (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh libraries aarch64
build=${AARCH64_BUILD_DIR:-build-aarch64}
cmake -S . -B "$build" -G Ninja --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$(nproc)" -- --quiet
qemu=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
"${qemu[@]}" "$build/bin/conformance_check" tests/conformance/vectors.txt
# The same vectors with the libraries' own elementary functions, which must
# reference none of the system's.
own=${AARCH64_ELEMENTARY_BUILD_DIR:-build-aarch64-elementary}
cmake -S . -B "$own" -G Ninja --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKESTRUM_OWN_ELEMENTARY_FUNCTIONS=ON >/dev/null
cmake --build "$own" --parallel "$(nproc)" --target conformance_check -- --quiet
"${qemu[@]}" "$own/bin/conformance_check" tests/conformance/vectors.txt
ELEMENTARY_TARGETS=aarch64 ELEMENTARY_AARCH64_BUILD_DIR="$own" bash scripts/elementary_scan.sh
for target in kestrum_fuzz marlux_fuzz engine_fuzz; do
  "${qemu[@]}" "$build/bin/$target" "tests/fuzz/corpus/$target" 2>"$build/$target.log" ||
    { tail -n 5 "$build/$target.log" >&2; exit 1; }
  echo "$target: $(tail -n 1 "$build/$target.log"), no check failed"
done
