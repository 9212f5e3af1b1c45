#!/usr/bin/env bash
# The elementary functions of the engine and the model against MPFR, over
# every argument of each float-argument site and 10^9 random doubles of each
# double-argument site (the ctest elementary_functions_test runs a fixed
# subset of the same ranges in seconds). Each line prints its cases, the
# results that differ from MPFR's (any fails the script) and its time.
#
#   bash scripts/elementary_check.sh [BUILD_DIR]      (default build)
#
# ELEMENTARY_THREADS (default 4) sets the threads of each run; ELEMENTARY_COUNT
# (default 1e9) the random doubles of each double-argument run, and
# ELEMENTARY_SMALL_COUNT (2e8) those of atan2 and of pow's other exponents;
# ELEMENTARY_ONLY="floats" or "random" runs one half. About 70 minutes with
# three threads on a loaded machine (the float runs 2 to 8 minutes each, the
# 10^9 random doubles of pow 17 minutes).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
threads=${ELEMENTARY_THREADS:-4}
count=${ELEMENTARY_COUNT:-1e9}
small=${ELEMENTARY_SMALL_COUNT:-2e8}
only=${ELEMENTARY_ONLY:-}
bash scripts/setup.sh libraries tests
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUM_BUILD_TESTS=ON >/dev/null
fi
cmake --build "$build" --target elementary_check -- --quiet
check=("$build/bin/elementary_check")
failed=0
run() { "${check[@]}" "$@" "threads=$threads" || failed=1; }

"${check[@]}" list tests/numeric/hard_cases.txt || failed=1
# Every float: angles in radians up to those of +-600 degrees (sine), +-360
# (cosine) and +-90 (tangent), and the cosines of the arc cosines. Random
# doubles of the double-argument sites; atan2 takes floats at its site, in
# pairs too many to run through, so it gets random doubles as well.
[[ $only != random ]] && run floats sin -16 16
[[ $only != random ]] && run floats cos -8 8
[[ $only != random ]] && run floats tan -1.6 1.6
[[ $only != floats ]] && run random exp -750 48 "count=$count"    # transmittances (below -746 all round to 0)
[[ $only != floats ]] && run random log 0 12 "count=$count"       # the albedo's wavelength ratio; 1 - asymmetry
[[ $only != floats ]] && run random sin 0 12.6 "count=$count"     # twice the mean anomaly; the ozone season
[[ $only != floats ]] && run random pow 0 120 "count=$count" y=0.45,0.95,1.5,1.8,-1.6364  # the fixed exponents
[[ $only != floats ]] && run random asin -0.4 0.4 "count=$count"  # the declination
[[ $only != random ]] && run floats acos -1 1
[[ $only != floats ]] && run random atan2 -1 1 "count=$small" y-range=-1:1  # the right ascension's quotient
[[ $only != floats ]] && run random pow 0 4 "count=$small" y-range=-4:0     # (2 wl)^-alpha
[[ $only != floats ]] && run random pow 0 60 "count=$small" y=3,4,5         # the integer powers
if ((failed)); then
  echo "elementary_check: results that differ from MPFR" >&2
  exit 1
fi
echo "elementary_check: every result is MPFR's"
