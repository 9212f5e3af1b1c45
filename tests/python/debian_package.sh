#!/usr/bin/env bash
# The Debian packages' control fields, and the package of the Python modules
# as dpkg would install it: unpacked into a scratch root with the two library
# packages, imported from there with the folder of Debian's interpreter as
# PYTHONPATH (the extensions find the libraries through their run path).
#   debian_package.sh BUILD WORK PYTHON
# Exits 77 (skipped) without dpkg-deb.
set -euo pipefail
build=$(realpath "$1") work=$(realpath -m "$2") python=$3
fail() { echo "debian package: $*" >&2; exit 1; }
command -v dpkg-deb >/dev/null || { echo "debian package: skipped: dpkg-deb is not installed"; exit 77; }
rm -rf "$work"
mkdir -p "$work/elsewhere"
cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
declare -A deb
for f in "$work"/packages/*.deb; do deb[$(dpkg-deb -f "$f" Package)]=$f; done
python_deb=${deb[python3-kestrum]:-}
[[ -n $python_deb ]] || fail "no package python3-kestrum among: ${!deb[*]}"

# Each package: a summary of its own, a long description whose lines are
# text (not list separators), a maintainer with an address.
declare -A summary_of
for package in "${!deb[@]}"; do
  control=$(dpkg-deb -f "${deb[$package]}")
  description=$(dpkg-deb -f "${deb[$package]}" Description)
  summary=${description%%$'\n'*}
  [[ -n ${summary// /} ]] || fail "$package has no summary"
  [[ -z ${summary_of[$summary]:-} ]] || fail "$package and ${summary_of[$summary]} share the summary '$summary'"
  summary_of[$summary]=$package
  body=$(dpkg-deb -f "${deb[$package]}" Description | tail -n +2)
  [[ -n $body ]] || fail "$package has no long description"
  ! grep -qE '^ *;' <<<"$body" || fail "$package: description lines start with ';': $body"
  ! grep -q ';' <<<"$summary" || fail "$package: the summary holds ';': $summary"
  maintainer=$(dpkg-deb -f "${deb[$package]}" Maintainer)
  [[ $maintainer =~ ^[^\<\>]+\ \<[^@\ \<\>]+@[^@\ \<\>]+\.[a-z]+\>$ ]] || fail "$package: maintainer '$maintainer' has no address"
  echo "  $package: $summary"
done

# The Python package: both modules in Debian's interpreter's folder, and the
# dependencies it needs to run (the two libraries of its version, NumPy, the
# interpreter version its extensions are built for).
version=$(dpkg-deb -f "$python_deb" Version)
python_version=$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])')
depends=$(dpkg-deb -f "$python_deb" Depends)
for needed in "libkestrum${version%%.*} (= $version)" "libmarlux${version%%.*} (= $version)" python3-numpy \
              "python3 (>= $python_version)"; do
  grep -qF "$needed" <<<"$depends" || fail "python3-kestrum does not depend on $needed: $depends"
done
root=$work/root
for package in python3-kestrum "libkestrum${version%%.*}" "libmarlux${version%%.*}"; do
  dpkg -x "${deb[$package]}" "$root"
done
folder=/usr/lib/python3/dist-packages
"$python" -c 'import sys; sys.exit(sys.argv[1] not in sys.path)' "$folder" ||
  fail "$python does not search $folder"
(cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$root$folder" \
   "$python" - "$root" "$version") <<'PY'
import sys

import kestrum
import marlux

root, version = sys.argv[1:]
for module in (kestrum._kestrum, marlux._marlux):
    assert module.__file__.startswith(root + "/usr/lib/python3/dist-packages/"), module.__file__
assert kestrum.__version__ == marlux.__version__ == version, (kestrum.__version__, marlux.__version__)
assert marlux.spectrum(43.61, 3.88, 1.0, "2026-06-21T13:00").status == 0
with open("/proc/self/maps") as maps:
    loaded = {line.split()[-1] for line in maps if "libkestrum" in line or "libmarlux" in line}
assert len(loaded) == 2 and all(path.startswith(root + "/usr/lib/") for path in loaded), loaded
PY
echo "debian package: ${#deb[@]} packages with their own summaries; python3-kestrum imports from a scratch root"
