#!/usr/bin/env bash
# Installs the build into a fresh prefix, then builds and runs the consumers
# against the installed files only (build_consumers.sh).
set -euo pipefail
build=$1 work=$2 consumer=$3 headers=$4 cmake=$5 cc=$6
rm -rf "$work"
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name libkestrum.so -print -quit)")

bash "$(dirname "$0")/build_consumers.sh" "$prefix" "$libdir" "$work" "$consumer" "$headers" "$cmake" "$cc"
echo "installed package: find_package, pkg-config and header examples work"
