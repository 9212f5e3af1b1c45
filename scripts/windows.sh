#!/usr/bin/env bash
# Cross-builds kestrum.dll and marlux.dll for 64-bit Windows into
# build-windows/ (or WINDOWS_BUILD_DIR) and checks them: their export and
# import tables, the conformance vectors under Wine from the main thread and
# from a 53-bit x87 thread, the exports' x87 precision guard, and the loader
# with and without kestrum.dll. Installs the toolchain and Wine when missing
# (as root). The Linux test suite runs the same checks as its windows.* tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh windows
build=$(realpath -m "${WINDOWS_BUILD_DIR:-build-windows}")
conformance=$PWD/tests/conformance
wine=("$conformance/run_wine.sh" "$build/wineprefix")

cmake -DSOURCE_DIR="$PWD" -DBINARY_DIR="$build" -DGENERATOR=Ninja -P "$conformance/windows_build.cmake" >/dev/null
cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DDLL_DIR="$build/bin" -P "$conformance/dll_tables.cmake"
"${wine[@]}" wineboot
(cd "$build/bin" && "${wine[@]}" conformance_check.exe "Z:$conformance/vectors.txt")
(cd "$build/bin" && "${wine[@]}" conformance_check.exe --53-bit-thread-first "Z:$conformance/vectors.txt")
(cd "$build/bin" && "${wine[@]}" x87_precision_check.exe)
(cd "$build/bin" && "${wine[@]}" marlux_loading.exe . bound)
(cd "$build/marlux_alone" && "${wine[@]}" marlux_loading.exe . refused)
echo "Windows DLLs in $build/bin, import libraries in $build/lib: all checks passed"
