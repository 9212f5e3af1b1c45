#!/usr/bin/env bash
# Installs the Debian packages that the chosen parts of the project need, when
# they are missing. As root it runs apt-get itself; otherwise it prints the one
# command to run and fails.
#
#   scripts/setup.sh [PART ...]     (no part: the libraries alone)
#
# Parts: libraries, tools, tests (with MPFR, the elementary functions'
# reference), exactness (NumPy for the rounding tables' reference, mpmath for
# the elementary functions' tables and the expected band constants), windows,
# docs, python, checks (fuzzing, threads and memory checks), aarch64 (cross
# build run under qemu), web (WebAssembly build, node, headless chromium), all.
# Each part's packages are listed once below.
set -euo pipefail

declare -A part_packages=(
  [libraries]="cmake ninja-build g++"
  [tools]="libcli11-dev libcairo2-dev nlohmann-json3-dev libfmt-dev libhowardhinnant-date-dev tzdata libplplot-dev plplot-driver-cairo libnetcdf-dev libhdf5-dev"
  [tests]="libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev"
  [windows]="g++-mingw-w64-x86-64 wine64"
  [exactness]="python3-numpy python3-mpmath"
  [docs]="doxygen help2man man-db dpkg-dev python3-ephem python3-matplotlib python3-numpy"
  [python]="python3-dev pybind11-dev python3-pybind11 libhowardhinnant-date-dev tzdata python3-numpy python3-pytest python3-setuptools python3-wheel python3-pip python3-venv python3-build python3-pandas python3-xarray python3-dask python3-distributed python3-zarr python3-matplotlib"
  [checks]="clang libclang-rt-14-dev valgrind"
  [aarch64]="g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user"
  [web]="emscripten node-acorn nodejs chromium"
)
all_parts=(libraries tools tests exactness windows docs python checks aarch64 web)

parts=("$@")
[[ ${#parts[@]} -eq 0 ]] && parts=(libraries)
[[ " ${parts[*]} " == *" all "* ]] && parts=("${all_parts[@]}")

packages=()
for part in "${parts[@]}"; do
  [[ -n "${part_packages[$part]+set}" ]] || { echo "setup: unknown part '$part' (parts: ${all_parts[*]} all)" >&2; exit 2; }
  read -r -a list <<<"${part_packages[$part]}"
  packages+=("${list[@]}")
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# A package mirror can fail for a moment; try a few times before giving up.
for attempt in 1 2 3; do
  if apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
    exit 0
  fi
  echo "setup: apt-get failed (attempt $attempt of 3)" >&2
  sleep $((attempt * 10))
done
exit 1
