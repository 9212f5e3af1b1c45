#!/usr/bin/env bash
# Fails when a fused multiply-add instruction appears in the libraries' own
# code on any target: x86-64 Linux, aarch64 Linux and 64-bit Windows. A
# contraction of a*b+c into one instruction rounds once instead of twice and
# changes results, so it appears only if -ffp-contract=off is lost (or a
# flag such as -mfma is added with it).
#
# For each target the libraries are disassembled and the instructions of the
# project's own functions, those defined in the object files of the
# elementary functions, the engine, the model and the two entry points, are
# searched for the FMA families:
#   x86-64   vfmadd* vfmsub* vfnmadd* vfnmsub* (vfmaddsub*, vfmsubadd*)
#   aarch64  fmadd fmsub fnmadd fnmsub fmla fmls fmlal fmlsl
# Code the libraries carry from elsewhere (the MinGW runtime's own code in
# the Windows DLLs) is counted and reported, not judged.
#
# Build directories, made when missing (libraries only):
#   FMA_X86_64_BUILD_DIR (build), FMA_AARCH64_BUILD_DIR (build-aarch64),
#   FMA_WINDOWS_BUILD_DIR (build/windows, the test suite's cross build, or
#   else build-windows). FMA_TARGETS="x86_64 aarch64 windows" chooses targets.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

source scripts/library_objects.sh
targets=(${FMA_TARGETS:-x86_64 aarch64 windows})
scan_packages "${targets[@]}"

x86_64_fma='^v(f|fn)m(add|sub)'
aarch64_fma='^(fmadd|fmsub|fnmadd|fnmsub|fmla|fmls|fmlal|fmlal2|fmlsl|fmlsl2)$'
# scan NAME BUILD PREFIX PATTERN LIBRARY...: checks one target's libraries.
scan() {
  local name=$1 build=$2 prefix=$3 pattern=$4
  shift 4
  local own
  own=$(mktemp)
  local objects=()
  for dir in "${object_dirs[@]}"; do
    objects+=("$build/$dir"/*.o "$build/$dir"/*.obj)
  done
  local existing=()
  for o in "${objects[@]}"; do [[ -f $o ]] && existing+=("$o"); done
  if ((${#existing[@]} == 0)); then
    echo "fma_check: $name: no object files of the libraries in $build" >&2
    rm -f "$own"
    return 1
  fi
  "${prefix}nm" --defined-only -P "${existing[@]}" 2>/dev/null | awk '$2 ~ /^[TtWw]$/ { print $1 }' | sort -u >"$own"
  local status=0
  for library in "$@"; do
    "${prefix}objdump" -d --no-show-raw-insn "$build/$library" | awk -v own_file="$own" -v pattern="$pattern" \
      -v target="$name" -v library="$library" '
      BEGIN { while ((getline s < own_file) > 0) own[s] = 1 }
      /^[0-9a-f]+ <.*>:$/ {
        name = $0; sub(/^[0-9a-f]+ </, "", name); sub(/>:$/, "", name)
        base = name; sub(/\..*$/, "", base)            # .constprop.0, .isra.0, .lto_priv.0
        mine = (base in own); if (mine) functions++
        if (name == "kestrum" || name == "marlux") export_seen = 1
        next
      }
      /^ *[0-9a-f]+:\t/ {
        split($0, field, "\t"); mnemonic = field[2]; sub(/[ \t].*$/, "", mnemonic)
        if (mine) instructions++
        if (mnemonic ~ pattern) {
          if (mine) { fused++; printf "  %s in %s: %s\n", library, name, $0 }
          else other++
        }
      }
      END {
        printf "%s %s: %d functions of the project, %d instructions, %d fused multiply-adds", target, library,
               functions, instructions, fused
        if (other > 0) printf " (%d in code from elsewhere)", other
        printf "\n"
        if (functions == 0 || !export_seen) { printf "  the export or the project functions were not found\n"; exit 1 }
        exit fused > 0
      }' || status=1
  done
  rm -f "$own"
  return $status
}

failed=0
for t in "${targets[@]}"; do
  case $t in
    x86_64)
      build=${FMA_X86_64_BUILD_DIR:-build}
      libraries_in "$build"
      scan x86-64 "$build" "" "$x86_64_fma" lib/libkestrum.so lib/libmarlux.so || failed=1
      ;;
    aarch64)
      build=${FMA_AARCH64_BUILD_DIR:-build-aarch64}
      libraries_in "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake"
      scan aarch64 "$build" aarch64-linux-gnu- "$aarch64_fma" lib/libkestrum.so lib/libmarlux.so || failed=1
      ;;
    windows)
      build=${FMA_WINDOWS_BUILD_DIR:-}
      if [[ -z $build ]]; then
        build=build-windows
        [[ -f build/windows/CMakeCache.txt ]] && build=build/windows
      fi
      libraries_in "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
      scan windows "$build" x86_64-w64-mingw32- "$x86_64_fma" bin/kestrum.dll bin/marlux.dll || failed=1
      ;;
    *)
      echo "fma_check: unknown target '$t' (x86_64, aarch64, windows)" >&2
      exit 2
      ;;
  esac
done
if ((failed)); then
  echo "fma_check: fused multiply-adds in the libraries' code, or a library not checked" >&2
  exit 1
fi
echo "fma_check: no fused multiply-add in the libraries' own code"
