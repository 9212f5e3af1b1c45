#!/usr/bin/env bash
# The package as a user of pip meets it, offline, from a copy of the source
# tree: a wheel built with "python3 -m build --wheel --no-isolation", its files
# and run paths checked, the source distribution's tree configured, then "pip install --no-build-isolation --no-index ."
# into a fresh virtual environment and both modules imported from a scratch
# folder with nothing of the build tree in the environment. The libraries in
# the environment must compute the same output bits as the build's own.
#   pip_package.sh SOURCE WORK PYTHON BUILD_LIB [COMPARE_BUILDS]
# Exits 77 (skipped) when pip or venv is missing.
set -euo pipefail
source=$(realpath "$1") work=$(realpath -m "$2") python=$3 build_lib=$(realpath "$4") compare=${5:+$(realpath "$5")}
fail() { echo "pip package: $*" >&2; exit 1; }
skip() { echo "pip package: skipped: $*"; exit 77; }
"$python" -c "import ensurepip, venv" 2>/dev/null || skip "python3-venv is not installed"
"$python" -m pip --version >/dev/null 2>&1 || skip "python3-pip is not installed"
"$python" -c "import setuptools, wheel, pybind11" 2>/dev/null ||
  skip "python3-setuptools, python3-wheel or python3-pybind11 is not installed"
version=$(sed -n 's/^project(kestrum VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[[ -n $version ]] || fail "no project version in $source/CMakeLists.txt"

rm -rf "$work"
mkdir -p "$work/src" "$work/elsewhere"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$source" ls-files -z --cached --others --exclude-standard | (cd "$source" && xargs -0 cp --parents -t "$work/src" 2>/dev/null || true)
else
  (cd "$source" && tar --exclude='./build*' --exclude=./dist -cf - .) | tar -xf - -C "$work/src"
fi
[[ -f $work/src/pyproject.toml ]] || fail "the copy of $source has no pyproject.toml"
# Quiet where it works; the log is shown where it does not.
run() { "$@" >"$work/log" 2>&1 || { cat "$work/log"; fail "failed: $*"; }; }

# --- The wheel ---------------------------------------------------------------
cd "$work/src"
if "$python" -m build --version >/dev/null 2>&1; then
  run "$python" -m build --wheel --no-isolation --outdir "$work/wheel"
else
  echo "  python3-build is not installed: the wheel is built with pip wheel instead"
  run "$python" -m pip wheel --no-build-isolation --no-index --no-deps --wheel-dir "$work/wheel" .
fi
wheels=("$work"/wheel/*.whl)
[[ ${#wheels[@]} -eq 1 ]] || fail "expected one wheel, found: ${wheels[*]}"
wheel=${wheels[0]}
tag=$("$python" -c 'import sys; print("cp%d%d" % sys.version_info[:2])')
[[ $(basename "$wheel") == kestrum-$version-$tag-$tag-linux_*.whl ]] || fail "wheel named $(basename "$wheel")"
mkdir "$work/unpacked"
"$python" -m zipfile -e "$wheel" "$work/unpacked"
suffix=$("$python" -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')
# The wheel holds the sources of both modules, their versions, the extensions
# and each library once under its SONAME (the zone library the time layer
# needs among them); nothing else but its metadata.
zone_library=$(readelf -d "$work/unpacked/kestrum/_common/_native$suffix" | grep -o 'libdate-tz\.so\.[0-9]*' || true)
[[ -n $zone_library ]] || fail "kestrum/_common/_native$suffix does not name the zone library"
expected=$( (cd "$source/python" && ls kestrum/*.py kestrum/_common/*.py marlux/*.py)
           printf '%s\n' kestrum/_version.py marlux/_version.py "kestrum/_kestrum$suffix" "marlux/_marlux$suffix" \
                         "kestrum/_common/_native$suffix" kestrum.libs/libkestrum.so.1 kestrum.libs/libmarlux.so.1 \
                         "kestrum.libs/$zone_library")
found=$(cd "$work/unpacked" && find . -type f ! -path './kestrum-*.dist-info/*' | sed 's|^\./||')
diff <(sort -u <<<"$expected") <(sort <<<"$found") >"$work/contents.diff" ||
  { cat "$work/contents.diff"; fail "the wheel's files differ from the expected ones (< missing, > extra)"; }
# runpath FILE: the file's run path (empty if none).
runpath() { readelf -d "$1" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p'; }
for extension in "kestrum/_kestrum$suffix:\$ORIGIN/../kestrum.libs" "marlux/_marlux$suffix:\$ORIGIN/../kestrum.libs" \
                 "kestrum/_common/_native$suffix:\$ORIGIN/../../kestrum.libs"; do
  file=${extension%%:*} expected_path=${extension#*:}
  [[ $(runpath "$work/unpacked/$file") == "$expected_path" ]] ||
    fail "$file has run path '$(runpath "$work/unpacked/$file")'"
done
for library in libkestrum libmarlux; do
  file=$work/unpacked/kestrum.libs/$library.so.1
  [[ $(readelf -d "$file" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p') == "$library.so.1" ]] || fail "$library has another SONAME"
  [[ $(runpath "$file") == '$ORIGIN' ]] || fail "$library.so.1 has run path '$(runpath "$file")'"
done
[[ $(readelf -d "$work/unpacked/kestrum.libs/$zone_library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p') == "$zone_library" ]] ||
  fail "kestrum.libs/$zone_library has another SONAME"
# Its metadata names the licence and carries the licence texts.
metadata=$(cat "$work"/unpacked/kestrum-"$version".dist-info/METADATA)
grep -qx "License: MIT" <<<"$metadata" || fail "the wheel's metadata names no MIT licence"
grep -qx "Classifier: License :: OSI Approved :: MIT License" <<<"$metadata" || fail "no licence classifier"
for notice in LICENSE THIRD_PARTY.md; do
  [[ -n $(find "$work"/unpacked/kestrum-"$version".dist-info -name "$notice") ]] || fail "the wheel lacks $notice"
done
grep -q "Provides-Extra: dask" <<<"$metadata" && grep -qE "^Requires-Dist: xarray.*extra == .dask." <<<"$metadata" ||
  fail "the dask extra does not name xarray, which marlux.dask.to_zarr imports"

# The source distribution holds what the CMake build of the libraries and the
# extensions needs: its tree configures (the build itself is the wheel's).
if "$python" -m build --version >/dev/null 2>&1; then
  run "$python" -m build --sdist --no-isolation --outdir "$work/sdist"
  tar -xzf "$work"/sdist/kestrum-"$version".tar.gz -C "$work/sdist"
  run cmake -S "$work/sdist/kestrum-$version" -B "$work/sdist/build" -DKESTRUM_BUILD_PYTHON=ON \
    -DKESTRUM_BUILD_TESTS=OFF -DKESTRUM_BUILD_TOOLS=OFF -DKESTRUM_BUILD_BENCHMARKS=OFF
fi

# --- pip install . into a fresh virtual environment ---------------------------
venv=$work/venv
"$python" -m venv --system-site-packages "$venv"
run "$venv/bin/python" -m pip install --no-build-isolation --no-index .
cd "$work/elsewhere"
# The import runs with the system's zone library hidden (an empty file bound
# over it, in a mount namespace of its own), as on a machine without it: the
# wheel's own copy must serve. Where no namespace can be made, the loaded
# libraries are still checked to come from the wheel.
system_zone=$(/sbin/ldconfig -p | sed -n "s|.*$zone_library .*=> \(.*\)|\1|p" | head -n 1)
hide=()
if [[ -n $system_zone ]]; then
  for namespace in "unshare --mount" "unshare --mount --map-root-user"; do
    if $namespace true 2>/dev/null; then
      hide=($namespace bash -c 'mount --bind /dev/null "$(realpath "$0")" && exec "$@"' "$system_zone")
      break
    fi
  done
  [[ ${#hide[@]} -gt 0 ]] || echo "  no mount namespace here: $system_zone is not hidden for the import"
fi
"${hide[@]}" env -i PATH=/usr/bin:/bin PYTHONDONTWRITEBYTECODE=1 "$venv/bin/python" - "$venv" "$version" "$zone_library" \
  "${hide[*]:+hidden}" <<'PY'
import importlib.metadata
import sys

import kestrum
import marlux

venv, version, zone_library, hidden = sys.argv[1:]
site = f"{venv}/lib/python{sys.version_info[0]}.{sys.version_info[1]}/site-packages/"
for module in (kestrum, kestrum._kestrum, marlux, marlux._marlux):
    assert module.__file__.startswith(site), module.__file__
assert kestrum.__version__ == marlux.__version__ == importlib.metadata.version("kestrum") == version, (
    kestrum.__version__, marlux.__version__, importlib.metadata.version("kestrum"), version)
sky = marlux.spectrum(43.61, 3.88, 1.0, "2026-06-21T13:00", tilt=30.0)
assert sky.status == 0 and sky.global_.shape == (122,)
with open("/proc/self/maps") as maps:
    loaded = {line.split()[-1] for line in maps if "libkestrum" in line or "libmarlux" in line}
assert loaded == {site + "kestrum.libs/libkestrum.so.1", site + "kestrum.libs/libmarlux.so.1"}, loaded
# An instant on a zone's clock goes through the zone library.
sun = kestrum.sun_position(47.37, 8.54, "Europe/Zurich", "2026-07-01T12:00")
assert sun.status == 0, sun.status
with open("/proc/self/maps") as maps:
    zone = {line.split()[-1] for line in maps if "libdate-tz" in line}
assert zone == {site + "kestrum.libs/" + zone_library}, zone
print("  pip install: imported", version, "from", site, "with the libraries of kestrum.libs",
      "(the system's zone library hidden)" if hidden else "")
PY

# The environment's libraries give the build's output bits.
if [[ -n $compare && -x $compare ]]; then
  mkdir "$work/compare"
  site=$(echo "$venv"/lib/python*/site-packages)
  ln -s "$site/kestrum.libs/libkestrum.so.1" "$work/compare/libkestrum.so"
  ln -s "$site/kestrum.libs/libmarlux.so.1" "$work/compare/libmarlux.so"
  "$compare" --blocks 4 --jobs 2 "$build_lib" "$work/compare" >"$work/compare.log" 2>&1 ||
    { cat "$work/compare.log"; fail "the installed libraries' outputs differ from the build's"; }
  grep -E '^(kestrum|marlux) ' "$work/compare.log" | sed 's/^/  /'
fi

# pip uninstall takes everything away again, the libraries too.
run "$venv/bin/python" -m pip uninstall -y kestrum
left=$(cd "$venv" && find . -path '*kestrum*' -o -path '*marlux*')
[[ -z $left ]] || fail "left behind by pip uninstall: $left"
echo "pip package: the wheel and pip install work offline"
