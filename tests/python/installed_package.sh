#!/usr/bin/env bash
# Installs the build with cmake --install and imports the Python package from
# there, in an environment that knows nothing of the build tree: the modules,
# their extensions and the shared libraries they load must all come from the
# install. The build was configured with the default prefix; the folder must
# follow the prefix given to the install:
#   - any prefix P: P/lib/python3.X/site-packages, imported with that PYTHONPATH
#     (as the README shows);
#   - a virtual environment as the prefix: imported by its interpreter alone;
#   - /usr and /usr/local (under DESTDIR): folders on Debian's interpreter's
#     own search path.
#   installed_package.sh BUILD WORK PYTHON CMAKE
set -euo pipefail
build=$1 work=$2 python=$3 cmake=$4
rm -rf "$work"
mkdir -p "$work/elsewhere"
fail() { echo "installed Python package: $*" >&2; exit 1; }
version=$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])')

# check_import PYTHON ROOT [VAR=VALUE...]: imports both modules from a scratch
# folder with nothing else in the environment, and checks that the modules,
# the extensions and the libraries all come from ROOT.
check_import() {
  local interpreter=$1 root=$2
  shift 2
  (cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin PYTHONDONTWRITEBYTECODE=1 "$@" "$interpreter" - "$root") <<'PY'
import sys

import kestrum
import marlux

root = sys.argv[1]
for module in (kestrum, kestrum._kestrum, marlux, marlux._marlux):
    assert module.__file__.startswith(root + "/"), module.__file__
sky = marlux.spectrum(43.61, 3.88, 1.0, "2026-06-21T13:00", tilt=30.0)
sun = kestrum.sun_position(43.61, 3.88, 1.0, "2026-06-21T13:00")
assert sky.status == 0 and sun.status == 0 and sky.zenith == sun.zenith
with open("/proc/self/maps") as maps:
    loaded = {line.split()[-1] for line in maps if "libkestrum" in line or "libmarlux" in line}
assert len({path.rsplit("/", 1)[1].split(".")[0] for path in loaded}) == 2, loaded
assert all(path.startswith(root + "/") for path in loaded), loaded
print("  imported from", root, "with", ", ".join(sorted(loaded)))
PY
}

prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
site=$prefix/lib/python$version/site-packages
[[ -f $site/kestrum/__init__.py && -f $site/marlux/__init__.py ]] ||
  fail "no modules in $site: $(cd "$prefix" && find . -name __init__.py)"
check_import "$python" "$prefix" PYTHONPATH="$site"

if "$python" -c "import ensurepip, venv" 2>/dev/null; then
  "$python" -m venv --system-site-packages "$work/venv"
  "$cmake" --install "$build" --prefix "$work/venv" >/dev/null
  check_import "$work/venv/bin/python" "$work/venv"
else
  echo "  not checked: a virtual environment as the prefix (python3-venv is not installed)"
fi

# Debian's interpreter searches these folders of its own; the package must
# land in one of them, found here from the interpreter itself.
search_path=$("$python" -c 'import sys; print("\n".join(sys.path))')
for system_prefix in /usr /usr/local; do
  root=$work/root$system_prefix
  DESTDIR=$root "$cmake" --install "$build" --prefix "$system_prefix" --component python >/dev/null
  init=$(cd "$root" && find . -path '*/kestrum/__init__.py')
  folder=${init#.}
  folder=${folder%/kestrum/__init__.py}
  grep -qxF "$folder" <<<"$search_path" || fail "installed into $folder, which $python does not search"
  [[ -f $root$folder/marlux/__init__.py ]] || fail "marlux is not beside kestrum in $folder"
  echo "  --prefix $system_prefix: $folder"
done
echo "installed Python package: found where each prefix's interpreter looks"
