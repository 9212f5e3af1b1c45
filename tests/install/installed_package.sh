#!/usr/bin/env bash
# Installs the build into a fresh prefix, then builds and runs the consumers
# against the installed files only (build_consumers.sh).
set -euo pipefail
build=$1 work=$2 consumer=$3 headers=$4 cmake=$5 cc=$6
rm -rf "$work"
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name libkestrum.so -print -quit)")

# The pkg-config files name the prefix installed into, in plain words.
for lib in kestrum marlux; do
  grep -qx "prefix=$prefix" "$libdir/pkgconfig/$lib.pc" ||
    { echo "installed package: $lib.pc has $(grep '^prefix=' "$libdir/pkgconfig/$lib.pc"), not prefix=$prefix" >&2; exit 1; }
done
# The licence and the notices in the documentation folder.
[[ -f $prefix/share/doc/kestrum/LICENSE && -f $prefix/share/doc/kestrum/THIRD_PARTY.md ]] ||
  { echo "installed package: no LICENSE or THIRD_PARTY.md in $prefix/share/doc/kestrum" >&2; exit 1; }
bash "$(dirname "$0")/build_consumers.sh" "$prefix" "$libdir" "$work" "$consumer" "$headers" "$cmake" "$cc"
echo "installed package: find_package, pkg-config and header examples work"
