#!/usr/bin/env bash
# The libraries in the browser: builds both libraries, the broadband totals
# and the day's events with emscripten into build-web/ (or WEB_BUILD_DIR),
# with the same sources and floating-point flags as the native build, then
# the JavaScript package and the static page. Installs emscripten, node,
# chromium and the npm packages of web/ when missing (as root).
#
#   scripts/web.sh            build, then check: the conformance vectors and
#                             the fuzz corpora under node (any differing output
#                             word fails), the package's tests (node --test)
#                             and the page in headless chromium
#   scripts/web.sh build      build the module, the package tarball and the page
#   scripts/web.sh check      build, then the checks without the browser
#   scripts/web.sh serve [PORT]   build, then serve build-web/page on localhost
#   scripts/web.sh bench      one call in node against the native library
#
# The package is build-web/package/ (npm pack's tarball beside it), the page
# build-web/page/ (opened from any static file server).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath -m "${WEB_BUILD_DIR:-build-web}")
command=${1:-all}

# Build jobs: KESTRUM_JOBS (the scripts' one setting, through scripts/jobs.sh
# where the tree has it), else CMAKE_BUILD_PARALLEL_LEVEL, else every core.
if [[ -f scripts/jobs.sh ]]; then
  KESTRUM_JOBS=${KESTRUM_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-}} source scripts/jobs.sh
else
  jobs=${KESTRUM_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
fi

# Emscripten's JavaScript optimiser loads acorn from Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The commands each part of this script runs, and the Debian package of each.
declare -A needed=([emcc]=emscripten [node]=nodejs [npm]=npm [chromium]=chromium [c++]=g++ [cmake]=cmake
  [ninja]=ninja-build)

install_tools() {
  if [[ $(id -u) -eq 0 ]]; then
    bash scripts/setup.sh libraries web || { echo "web: installing the web part's Debian packages failed" >&2; return 1; }
    # npm comes with node from some sources and as its own package from Debian.
    if ! command -v npm >/dev/null; then
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm >/dev/null ||
        { echo "web: installing npm failed" >&2; return 1; }
    fi
  fi
  local missing=()
  for tool in "${!needed[@]}"; do
    [[ $tool == chromium && $command != all ]] && continue
    command -v "$tool" >/dev/null || missing+=("${needed[$tool]}")
  done
  [[ -d /usr/share/nodejs/acorn ]] || missing+=(node-acorn)
  [[ -f /usr/share/zoneinfo/Europe/Zurich ]] || missing+=(tzdata)
  [[ -f /usr/include/date/tz.h ]] || missing+=(libhowardhinnant-date-dev)
  [[ -f /usr/include/fast_float/fast_float.h ]] || missing+=(libfast-float-dev)
  [[ -f /usr/include/fmt/format.h ]] || missing+=(libfmt-dev)
  if [[ ${#missing[@]} -gt 0 ]]; then
    echo "web: cannot build: missing Debian packages ${missing[*]} (as root: apt-get install -y ${missing[*]})" >&2
    return 1
  fi
}

build_module() {
  mkdir -p "$build"
  emcmake cmake -S web/module -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -Wno-dev >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log" >&2; return 1; }
  cmake --build "$build" --parallel "$jobs" -- --quiet
}

npm_packages() {
  # Only when the lock file changed since the last install.
  if [[ ! -f web/node_modules/.package-lock.json || web/package-lock.json -nt web/node_modules/.package-lock.json ]]; then
    (cd web && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

# The package as npm publishes it: the ES module, its declarations and the
# WebAssembly module (the wasm embedded), packed into a tarball.
stage_package() {
  local package=$build/package
  rm -rf "$package"
  mkdir -p "$package"
  cp web/package.json web/README.md web/src/*.js web/src/index.d.ts "$package/"
  cp LICENSE "$package/" 2>/dev/null || true
  cp "$build/module/kestrum_web.mjs" "$package/"
  (cd "$build" && npm pack --silent --pack-destination "$build" ./package >/dev/null)
}

# The page: its script bundled with the package and the plotting library into
# one file, so that it works offline from any static file server.
build_page() {
  local page=$build/page
  rm -rf "$page"
  mkdir -p "$page"
  cp web/page/index.html web/page/page.css "$page/"
  cp web/node_modules/uplot/dist/uPlot.min.css "$page/uplot.css"
  # The plotting library's licence notice at the head of the bundle, and its
  # licence beside it.
  local notice
  notice="/*! uPlot $(node -p "require('./web/node_modules/uplot/package.json').version") (MIT licence, see uplot-LICENSE.txt): $(head -n 3 web/node_modules/uplot/LICENSE | grep -i copyright | tr -d '*/') */"
  cp web/node_modules/uplot/LICENSE "$page/uplot-LICENSE.txt"
  web/node_modules/.bin/esbuild web/page/page.js --bundle --format=esm --target=es2022 --minify \
    --legal-comments=inline --banner:js="$notice" \
    --alias:kestrum-web="$build/package/index.js" --outfile="$page/page.js" --log-level=warning
}

build_all() {
  build_module
  npm_packages
  stage_package
  build_page
}

# The module's reader of the zone files against the date library the
# commands use, on every zone of the database, natively.
check_zone_files() {
  c++ -std=c++20 -O1 web/module/zone_database/zone_files_check.cpp \
    web/module/zone_database/zone_files.cpp -ldate-tz -o "$build/zone_files_check"
  "$build/zone_files_check"
}

# The vectors and the corpora through the WebAssembly build.
check_vectors() {
  node "$build/cross/conformance_check.js" tests/conformance/vectors.txt
  for target in kestrum_fuzz marlux_fuzz engine_fuzz; do
    node "$build/cross/fuzz/$target.js" "tests/fuzz/corpus/$target" 2>"$build/$target.log" ||
      { tail -n 5 "$build/$target.log" >&2; return 1; }
    echo "$target under node: $(tail -n 1 "$build/$target.log"), no check failed"
  done
}

check_package() {
  KESTRUM_WEB_PACKAGE="$build/package/index.js" KESTRUM_NATIVE_BUILD="${NATIVE_BUILD_DIR:-}" \
    node --test web/test/*.test.mjs
}

check_page() {
  KESTRUM_WEB_PAGE="$build/page" KESTRUM_NATIVE_BUILD="${NATIVE_BUILD_DIR:-}" KESTRUM_WEB_SCREENSHOT="${WEB_SCREENSHOT:-}" \
    node --test web/browser_test/*.test.mjs
}

install_tools || exit 1

case $command in
  all)
    build_all
    check_zone_files
    check_vectors
    check_package
    check_page
    ;;
  build)
    build_all
    ;;
  check)
    build_all
    check_zone_files
    check_vectors
    check_package
    ;;
  serve)
    build_all
    port=${2:-8080}
    echo "web: serving $build/page on http://localhost:$port/ (Ctrl-C stops)"
    exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$build/page"
    ;;
  bench)
    build_all
    node bench/web_call_bench.mjs "$build/package/index.js" "${NATIVE_BUILD_DIR:-build}"
    ;;
  *)
    echo "usage: web.sh [build | check | serve [PORT] | bench]" >&2
    exit 2
    ;;
esac
