#!/usr/bin/env bash
# Installs the build into a fresh prefix, then builds and runs three consumers
# against the installed files only.
set -euo pipefail
build=$1 work=$2 consumer=$3 headers=$4 cmake=$5 cc=$6
rm -rf "$work"
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name libkestrum.so -print -quit)")

# 1. A CMake project that links kestrum::marlux and gets kestrum with it.
"$cmake" -S "$consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
"$cmake" --build "$work/consumer" >/dev/null
"$work/consumer/consumer"

# 2. and 3. The example in each public header, compiled with pkg-config flags.
export PKG_CONFIG_PATH=$libdir/pkgconfig
for lib in kestrum marlux; do
  bash "$(dirname "$0")/header_example.sh" "$headers/$lib.h" > "$work/$lib-example.c"
  grep -q "int main" "$work/$lib-example.c"
  # shellcheck disable=SC2046
  "$cc" -std=c99 -Wall -Wextra -Werror "$work/$lib-example.c" -o "$work/$lib-example" \
    $(pkg-config --cflags --libs "$lib") -Wl,-rpath,"$libdir"
  "$work/$lib-example"
done
echo "installed package: find_package, pkg-config and header examples work"
