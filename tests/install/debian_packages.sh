#!/usr/bin/env bash
# Builds the Debian packages and the source tarball of this build, unpacks the
# packages into a scratch root as dpkg would install them, and uses them the
# way a user of the packages does: a CMake project and the header examples
# built against the unpacked files only, the commands and their man pages run
# from there. Then builds the libraries from the source tarball.
#   debian_packages.sh BUILD WORK CONSUMER HEADERS CMAKE CC
set -euo pipefail
build=$1 work=$2 consumer=$3 headers=$4 cmake=$5 cc=$6
here=$(dirname "$0")
rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
cpack --config "$build/CPackSourceConfig.cmake" -B "$work/source" >"$work/cpack-source.log" 2>&1 ||
  { cat "$work/cpack-source.log"; exit 1; }

fail() { echo "debian packages: $*" >&2; exit 1; }
debs=("$work"/packages/*.deb)
package_of() { dpkg-deb -f "$1" Package; }
declare -A deb
for f in "${debs[@]}"; do deb[$(package_of "$f")]=$f; done
version=$(dpkg-deb -f "$(ls "$work"/packages/libkestrum-dev_*.deb)" Version)
major=${version%%.*}
for p in "libkestrum$major" "libmarlux$major" libkestrum-dev kestrum-tools; do
  [[ -n ${deb[$p]:-} ]] || fail "no package $p among: ${!deb[*]}"
done

# Each runtime package holds its library under its SONAME, and nothing else
# but the versioned file it points to; marlux's package needs kestrum's.
for lib in kestrum marlux; do
  runtime=${deb[lib$lib$major]}
  listing=$(dpkg-deb -c "$runtime")
  soname=$(dpkg-deb --fsys-tarfile "$runtime" | tar -xO "./usr/lib/lib$lib.so.$version" >"$work/$lib.so" &&
           readelf -d "$work/$lib.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [[ $soname == "lib$lib.so.$major" ]] || fail "lib$lib.so.$version has SONAME '$soname'"
  grep -q "./usr/lib/$soname -> lib$lib.so.$version" <<<"$listing" || fail "lib$lib$major lacks the link $soname"
  ! grep -q "\.h$\|\.pc$\|\.cmake$" <<<"$listing" || fail "lib$lib$major holds development files"
done
grep -q "libkestrum$major (= $version)" <<<"$(dpkg-deb -f "${deb[libmarlux$major]}" Depends)" ||
  fail "libmarlux$major does not depend on libkestrum$major of its version"

root=$work/root
for f in "${debs[@]}"; do dpkg -x "$f" "$root"; done
prefix=$root/usr
[[ -f $prefix/include/kestrum.h && -f $prefix/include/marlux.h ]] || fail "headers missing"

# Every package carries the licence in Debian's machine-readable form, and
# none keeps a record in dpkg's database once removed (no postrm script, no
# configuration files): the library packages run ldconfig by its trigger.
for p in "${!deb[@]}"; do
  copyright=$root/usr/share/doc/$p/copyright
  [[ -f $copyright ]] || fail "$p has no /usr/share/doc/$p/copyright"
  head -n 1 "$copyright" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "$p: its copyright file is not in the machine-readable format"
  grep -qx "Copyright: 2026-2027 The kestrum and marlux developers" "$copyright" || fail "$p: no copyright line"
  grep -qx "License: Expat" "$copyright" && grep -q "^ Permission is hereby granted" "$copyright" ||
    fail "$p: its copyright file lacks the licence"
  mkdir -p "$work/control/$p"
  dpkg-deb --control "${deb[$p]}" "$work/control/$p"
  for kept in postrm conffiles; do
    [[ ! -e $work/control/$p/$kept ]] || fail "$p has a $kept, so removing it leaves a record until purged"
  done
done
for lib in kestrum marlux; do
  grep -qx "activate-noawait ldconfig" "$work/control/lib$lib$major/triggers" 2>/dev/null ||
    fail "lib$lib$major does not trigger ldconfig"
done

# The pkg-config files give plain paths: the prefix installed into, with
# nothing through lib/pkgconfig/.. (seen here under the scratch root as its
# system root).
for lib in kestrum marlux; do
  grep -qx "prefix=/usr" "$prefix/lib/pkgconfig/$lib.pc" || fail "$lib.pc: $(grep '^prefix=' "$prefix/lib/pkgconfig/$lib.pc")"
  flags=$(PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig pkg-config --cflags --libs "$lib")
  [[ " $flags " == *" -I$prefix/include "* && " $flags " == *" -L$prefix/lib "* && $flags != *..* ]] ||
    fail "pkg-config gives for $lib: $flags"
done

# The CMake project and the header examples, built against the unpacked root
# (whose libraries the loader is told where to find, as dpkg would have put
# them in its own folders).
LD_LIBRARY_PATH=$prefix/lib PKG_CONFIG_SYSROOT_DIR=$root \
  bash "$here/build_consumers.sh" "$prefix" "$prefix/lib" "$work" "$consumer" "$headers" "$cmake" "$cc"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_SYSROOT_DIR=$root
for lib in kestrum marlux; do
  grep -q "$prefix/lib/lib$lib.so.$major" <<<"$(ldd "$work/$lib-example")" || fail "$lib example does not use the packaged library"
done

# One version everywhere: the packages, the header macros, pkg-config, the
# CMake package and the SONAMEs' major version.
for lib in kestrum marlux; do
  upper=${lib^^}
  printf '#include <stdio.h>\n#include <%s.h>\nint main(void) { printf("%%d.%%d.%%d\\n", %s_VERSION_MAJOR, %s_VERSION_MINOR, %s_VERSION_PATCH); return 0; }\n' \
    "$lib" "$upper" "$upper" "$upper" >"$work/$lib-version.c"
  "$cc" -I"$prefix/include" "$work/$lib-version.c" -o "$work/$lib-version"
  [[ $("$work/$lib-version") == "$version" ]] || fail "$lib.h says $("$work/$lib-version"), the packages $version"
  [[ $(pkg-config --modversion "$lib") == "$version" ]] || fail "$lib.pc says $(pkg-config --modversion "$lib")"
  [[ $(dpkg-deb -f "${deb[lib$lib$major]}" Version) == "$version" ]] || fail "lib$lib$major has another version"
  [[ -e $prefix/lib/lib$lib.so.$major ]] || fail "no lib$lib.so.$major for version $version"
done
grep -q "set(PACKAGE_VERSION \"$version\")" "$prefix/lib/cmake/kestrum/kestrumConfigVersion.cmake" ||
  fail "the CMake package has another version"

# The commands find the packaged libraries beside them, and their man pages
# render.
if [[ -n ${deb[kestrum-tools]:-} ]]; then
  "$prefix/bin/kestrum" --csv >/dev/null
  rows=$("$prefix/bin/marlux" --csv)
  head -2 <<<"$rows"
  grep -q "$prefix/bin/../lib/libmarlux.so.$major" <<<"$(ldd "$prefix/bin/marlux")" || fail "marlux does not use the packaged library"
  for page in marlux kestrum; do
    [[ -f $build/docs/man/$page.1 ]] || continue  # the build made no man pages (no help2man)
    [[ -f $prefix/share/man/man1/$page.1.gz ]] || fail "no man page $page(1)"
    if command -v man >/dev/null; then man -l "$prefix/share/man/man1/$page.1.gz" >/dev/null; fi
  done
fi

# The source tarball builds the libraries with nothing but a compiler and CMake.
tarball=("$work"/source/*.tar.gz)
tar -xzf "${tarball[0]}" -C "$work/source"
src=$(find "$work/source" -mindepth 1 -maxdepth 1 -type d ! -name _CPack_Packages)
[[ ! -e $src/build && ! -e $src/.git ]] || fail "the source tarball holds a build tree or .git"
# In a git checkout it holds exactly the tracked files: nothing of web/,
# dist/ or the build trees that git does not track.
source_dir=$(sed -n 's/^set(CPACK_SOURCE_INSTALLED_DIRECTORIES "\([^;]*\);.*/\1/p' "$build/CPackSourceConfig.cmake")
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) >"$work/tarball-files"
  git -C "$source_dir" -c core.quotePath=false ls-files | sort >"$work/tracked-files"
  diff "$work/tracked-files" "$work/tarball-files" >"$work/tarball.diff" ||
    { head -n 40 "$work/tarball.diff"; fail "the source tarball's files are not the tracked ones (< missing, > extra)"; }
fi
"$cmake" -S "$src" -B "$work/source-build" -DKESTRUM_BUILD_TESTS=OFF -DKESTRUM_BUILD_BENCHMARKS=OFF \
  -DKESTRUM_BUILD_TOOLS=OFF >/dev/null
"$cmake" --build "$work/source-build" --parallel 2 >/dev/null
cmp <(nm -D --defined-only "$work/source-build/lib/libkestrum.so.$major" | awk '{print $3}') <(echo kestrum) ||
  fail "the library built from the tarball exports more than kestrum"
echo "debian packages: ${!deb[*]} and $(basename "${tarball[0]}") work from a scratch root"
