#!/usr/bin/env bash
# Fails when an elementary function of the libraries could come from
# anywhere but their own sources (numeric/elementary_functions.h):
#   Linux (x86-64, aarch64)  the engine's, the model's and the exports' object
#                            files and the two shared libraries reference none
#                            of sin, cos, tan, asin, acos, atan, atan2, exp,
#                            log, pow, sincos (nor their float, long double or
#                            internal variants);
#   Windows                  kestrum.dll and marlux.dll import no mathematics
#                            function from any DLL, and no x87 transcendental
#                            instruction (fsin, fcos, fsincos, fptan, fpatan,
#                            f2xm1, fyl2x, fyl2xp1) appears anywhere in them.
# The exact x87 instructions that the MinGW runtime's fmod and ldexp carry
# (fprem, fscale) are counted and reported, not judged: their results do not
# depend on the x87 precision control.
#
# The libraries are built with KESTRUM_OWN_ELEMENTARY_FUNCTIONS (the default
# only for Windows): the libraries alone, when the directory is missing, in
# ELEMENTARY_X86_64_BUILD_DIR (build-elementary), ELEMENTARY_AARCH64_BUILD_DIR
# (build-aarch64-elementary), ELEMENTARY_WINDOWS_BUILD_DIR (build/windows,
# else build-windows); ELEMENTARY_TARGETS="x86_64 aarch64 windows" chooses
# targets.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

source scripts/library_objects.sh
targets=(${ELEMENTARY_TARGETS:-x86_64 aarch64 windows})
scan_packages "${targets[@]}"

functions='(sin|cos|tan|asin|acos|atan|atan2|exp|exp2|expm1|log|log2|log10|log1p|pow|sincos)'
linux_pattern="^_*${functions}(f|l|f32|f64|f128)?(_finite|_fma|_avx2|_sse2|_fma4)?(@.*)?\$"
math_imports='^_*(sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|exp|exp2|expm1|log|log2|log10|log1p|logb|pow|sqrt|cbrt|hypot|fmod|remainder|remquo|ldexp|frexp|modf|scalbn|scalbln|ilogb|floor|ceil|trunc|round|lround|llround|rint|lrint|llrint|nearbyint|erf|erfc|lgamma|tgamma|sincos)(f|l)?$'
x87_transcendental='^(fsin|fcos|fsincos|fptan|fpatan|f2xm1|fyl2x|fyl2xp1)$'
x87_exact='^(fprem|fprem1|fscale|frndint|fxtract)$'
# The libraries on their own functions, in a directory configured here.
own_libraries_in() {
  libraries_in "$@" -DKESTRUM_OWN_ELEMENTARY_FUNCTIONS=ON
}

# scan_linux NAME BUILD PREFIX: the undefined symbols of the objects (read
# through the compiler's nm, which sees into link-time optimisation objects)
# and of the shared libraries.
scan_linux() {
  local name=$1 build=$2 prefix=$3
  local objects=()
  for dir in "${object_dirs[@]}"; do
    for o in "$build/$dir"/*.o; do [[ -f $o ]] && objects+=("$o"); done
  done
  if ((${#objects[@]} == 0)); then
    echo "elementary_scan: $name: no object files of the libraries in $build" >&2
    return 1
  fi
  local nm=${prefix}gcc-nm
  command -v "$nm" >/dev/null || nm=${prefix}nm
  local found
  found=$({ "$nm" -u -P "${objects[@]}" 2>/dev/null | awk '{ print $1 }'
            "${prefix}nm" -D -u -P "$build/lib/libkestrum.so" "$build/lib/libmarlux.so" | awk '{ print $1 }'; } |
          grep -E "$linux_pattern" | sort -u || true)
  echo "$name: ${#objects[@]} object files and 2 libraries, elementary function references: ${found:-none}"
  [[ -z $found ]]
}

# scan_windows BUILD: the import tables and the instructions of both DLLs.
scan_windows() {
  local build=$1 status=0
  for dll in bin/kestrum.dll bin/marlux.dll; do
    local imports transcendental exact
    imports=$(x86_64-w64-mingw32-objdump -p "$build/$dll" |
              awk '/DLL Name:/ { dll = $3 } /^\t[0-9a-f]+\t +[0-9]+  [A-Za-z_]/ { print $3 }' |
              grep -E "$math_imports" | sort -u | tr '\n' ' ' || true)
    local mnemonics
    mnemonics=$(x86_64-w64-mingw32-objdump -d --no-show-raw-insn "$build/$dll" |
                awk -F'\t' '/^ *[0-9a-f]+:\t/ { m = $2; sub(/[ \t].*$/, "", m); print m }')
    transcendental=$(grep -cE "$x87_transcendental" <<<"$mnemonics" || true)
    exact=$(grep -cE "$x87_exact" <<<"$mnemonics" || true)
    echo "windows $dll: mathematics imports: ${imports:-none}; x87 transcendental instructions: $transcendental" \
         "(exact x87 instructions: $exact)"
    [[ -z $imports && $transcendental -eq 0 ]] || status=1
  done
  return $status
}

failed=0
for t in "${targets[@]}"; do
  case $t in
    x86_64)
      build=${ELEMENTARY_X86_64_BUILD_DIR:-build-elementary}
      own_libraries_in "$build"
      scan_linux x86-64 "$build" "" || failed=1
      ;;
    aarch64)
      build=${ELEMENTARY_AARCH64_BUILD_DIR:-build-aarch64-elementary}
      own_libraries_in "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake"
      scan_linux aarch64 "$build" aarch64-linux-gnu- || failed=1
      ;;
    windows)
      build=${ELEMENTARY_WINDOWS_BUILD_DIR:-}
      if [[ -z $build ]]; then
        build=build-windows
        [[ -f build/windows/CMakeCache.txt ]] && build=build/windows
      fi
      own_libraries_in "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
      scan_windows "$build" || failed=1
      ;;
    *)
      echo "elementary_scan: unknown target '$t' (x86_64, aarch64, windows)" >&2
      exit 2
      ;;
  esac
done
if ((failed)); then
  echo "elementary_scan: an elementary function of the libraries from elsewhere than their own sources" >&2
  exit 1
fi
echo "elementary_scan: every elementary function of the libraries is their own"
