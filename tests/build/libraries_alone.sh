#!/usr/bin/env bash
# libraries_alone.sh SOURCE BUILD CMAKE GENERATOR
set -euo pipefail
source=$1 build=$2 cmake=$3 generator=$4
rm -rf "$build"
hidden=(GTest benchmark CLI11 nlohmann_json PkgConfig Python3 pybind11 Doxygen Threads)
args=()
for package in "${hidden[@]}"; do
  args+=("-DCMAKE_DISABLE_FIND_PACKAGE_${package}=ON")
done
log=$("$cmake" -S "$source" -B "$build" -G "$generator" -DCMAKE_BUILD_TYPE=Release "${args[@]}" 2>&1) || {
  echo "$log"; echo "configure failed with the optional dependencies hidden"; exit 1; }
for option in KESTRUM_BUILD_TESTS KESTRUM_BUILD_TOOLS KESTRUM_BUILD_BENCHMARKS; do
  grep -q "$option: .* not found" <<<"$log" || { echo "$log"; echo "no message names $option"; exit 1; }
done
"$cmake" --build "$build" --parallel 4 --target kestrum marlux
for library in "$build"/lib/libkestrum.so "$build"/lib/libmarlux.so; do
  [[ -e $library ]] || { echo "missing $library"; exit 1; }
done
echo "the libraries build alone"
