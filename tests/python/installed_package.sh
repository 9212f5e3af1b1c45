#!/usr/bin/env bash
# Installs the build into a fresh prefix and imports the Python package from
# there, in an environment that knows nothing of the build tree: the modules,
# their extensions and the shared libraries they load must all come from the
# prefix.
set -euo pipefail
build=$1 work=$2 python=$3 package_dir=$4 cmake=$5
rm -rf "$work"
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
env -i PATH=/usr/bin:/bin PYTHONPATH="$prefix/$package_dir" PYTHONDONTWRITEBYTECODE=1 "$python" - "$prefix" <<'PY'
import sys

import kestrum
import marlux

prefix = sys.argv[1]
for module in (kestrum, kestrum._kestrum, marlux, marlux._marlux):
    assert module.__file__.startswith(prefix), module.__file__
sky = marlux.spectrum(43.61, 3.88, 1.0, "2026-06-21T13:00", tilt=30.0)
sun = kestrum.sun_position(43.61, 3.88, 1.0, "2026-06-21T13:00")
assert sky.status == 0 and sun.status == 0 and sky.zenith == sun.zenith
with open("/proc/self/maps") as maps:
    loaded = {line.split()[-1] for line in maps if "libkestrum" in line or "libmarlux" in line}
assert loaded and all(path.startswith(prefix) for path in loaded), loaded
print("installed Python package: imported from", prefix, "with", ", ".join(sorted(loaded)))
PY
