#!/usr/bin/env bash
# Installs the Debian packages that the chosen parts of the project need, when
# they are missing. As root it runs apt-get itself; otherwise it prints the one
# command to run and fails. It needs a Debian-family system (dpkg and apt).
#
#   scripts/setup.sh [PART ...]             (no part: the libraries alone)
#   scripts/setup.sh --missing [PART ...]   prints the missing packages, one a
#                                           line, and installs nothing
#
# Parts: libraries, tools, tests (with MPFR, the elementary functions'
# reference), exactness (NumPy for the rounding tables' reference, mpmath for
# the elementary functions' tables and the expected band constants), windows,
# docs, man (the man pages), python, checks (fuzzing, threads and memory
# checks), aarch64 (cross build run under qemu), web (WebAssembly build, node,
# headless chromium), all. Each part's packages are listed once below.
#
# Exit status: 0 when every package is installed (now or before); 1 when some
# are missing and this is not root (the command to run is printed); 2 for a
# wrong call or a system without dpkg and apt-get; 3 when apt-get failed (its
# own reason is printed).
set -euo pipefail

declare -A part_packages=(
  [libraries]="cmake ninja-build g++"
  [tools]="libcli11-dev libcairo2-dev nlohmann-json3-dev libfmt-dev libfast-float-dev libhowardhinnant-date-dev tzdata libplplot-dev plplot-driver-cairo libnetcdf-dev libhdf5-dev"
  [tests]="libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev"
  [windows]="g++-mingw-w64-x86-64 wine64"
  [exactness]="python3-numpy python3-mpmath"
  [docs]="doxygen help2man man-db dpkg-dev python3-ephem python3-matplotlib python3-numpy"
  [man]="help2man man-db"
  [python]="python3-dev pybind11-dev python3-pybind11 libfmt-dev libfast-float-dev libhowardhinnant-date-dev tzdata python3-numpy python3-pytest python3-setuptools python3-wheel python3-pip python3-venv python3-build python3-pandas python3-xarray python3-dask python3-distributed python3-zarr python3-matplotlib"
  [checks]="clang libclang-rt-14-dev valgrind"
  [aarch64]="g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user"
  [web]="emscripten node-acorn nodejs chromium tzdata libhowardhinnant-date-dev libfast-float-dev libfmt-dev"
)
all_parts=(libraries tools tests exactness windows docs man python checks aarch64 web)

list_only=0
if [[ ${1:-} == --missing ]]; then
  list_only=1
  shift
fi
parts=("$@")
[[ ${#parts[@]} -eq 0 ]] && parts=(libraries)
[[ " ${parts[*]} " == *" all "* ]] && parts=("${all_parts[@]}")

packages=()
for part in "${parts[@]}"; do
  [[ -n "${part_packages[$part]+set}" ]] || { echo "setup: unknown part '$part' (parts: ${all_parts[*]} all)" >&2; exit 2; }
  read -r -a list <<<"${part_packages[$part]}"
  packages+=("${list[@]}")
done

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "setup: this script needs a Debian-family system (dpkg and apt-get are not here)." >&2
  echo "  Install the equivalents of these Debian packages with your system's tools: ${packages[*]}" >&2
  exit 2
fi

missing=()
for p in "${packages[@]}"; do
  [[ " ${missing[*]} " == *" $p "* ]] && continue
  [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) == "install ok installed" ]] || missing+=("$p")
done
if [[ $list_only -eq 1 ]]; then
  [[ ${#missing[@]} -eq 0 ]] || printf '%s\n' "${missing[@]}"
  exit 0
fi
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "setup: missing packages for ${parts[*]}: ${missing[*]}. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# A package mirror can fail for a moment; try a few times before giving up.
for attempt in 1 2 3; do
  if apt-get update -qq >"$log" 2>&1 &&
     apt-get install -y -qq --no-install-recommends "${missing[@]}" >>"$log" 2>&1; then
    exit 0
  fi
  echo "setup: apt-get failed (attempt $attempt of 3) installing: ${missing[*]}" >&2
  # apt's own reason: its error lines, else the end of what it printed.
  grep -E '^(E|Err|W):' "$log" >&2 || tail -n 15 "$log" >&2
  [[ $attempt -lt 3 ]] && sleep $((attempt * 10))
done
echo "setup: could not install: ${missing[*]}" >&2
exit 3
