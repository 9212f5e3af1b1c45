#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix, quietly and without
# the prompts for optional Wine components:
#   run_wine.sh <prefix directory> <program.exe | wineboot> [arguments...]
# The prefix is created on first use. Exits with the program's status.
set -euo pipefail
prefix=$1
shift
launcher=/usr/lib/wine/wine64
[[ -x $launcher ]] || launcher=$(command -v wine64 || command -v wine || true)
if [[ -z $launcher ]]; then
  echo "Wine is not installed (Debian package wine64)" >&2
  exit 127
fi
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [[ $1 == wineboot ]]; then
  "$launcher" wineboot --init >/dev/null 2>&1
  exec "$(dirname "$launcher")/wineserver" --wait
fi
exec "$launcher" "$@"
