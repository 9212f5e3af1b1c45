#!/usr/bin/env bash
# Builds and runs the consumers of an installed tree, against its files only:
# a CMake project that links kestrum::marlux (and gets kestrum with it), and
# the example of each public header compiled with its pkg-config flags. The
# example programs are left in WORK as kestrum-example and marlux-example.
#   build_consumers.sh PREFIX LIBDIR WORK CONSUMER HEADERS CMAKE CC
set -euo pipefail
prefix=$1 libdir=$2 work=$3 consumer=$4 headers=$5 cmake=$6 cc=$7

"$cmake" -S "$consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" >/dev/null
"$cmake" --build "$work/consumer" >/dev/null
"$work/consumer/consumer"

export PKG_CONFIG_PATH=$libdir/pkgconfig PKG_CONFIG_LIBDIR=$libdir/pkgconfig
for lib in kestrum marlux; do
  bash "$(dirname "$0")/header_example.sh" "$headers/$lib.h" > "$work/$lib-example.c"
  grep -q "int main" "$work/$lib-example.c"
  # shellcheck disable=SC2046
  "$cc" -std=c99 -Wall -Wextra -Werror "$work/$lib-example.c" -o "$work/$lib-example" \
    $(pkg-config --cflags --libs "$lib") -Wl,-rpath,"$libdir"
  "$work/$lib-example"
done
