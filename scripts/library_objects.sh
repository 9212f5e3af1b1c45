# Sourced by the scans of the libraries' machine code (fma_check.sh,
# elementary_scan.sh), from the top of the tree with "root" set to it:
#   scan_packages TARGET...      installs what the targets' builds need
#   object_dirs                  the folders of the engine's, the model's, the
#                                elementary functions' and the exports' objects
#   libraries_in BUILD ARGS...   builds the two libraries in BUILD, configuring
#                                it first, with the libraries alone and ARGS,
#                                when it holds no build yet
source scripts/jobs.sh

scan_packages() {
  local parts=(libraries) t
  for t in "$@"; do
    case $t in
      aarch64) parts+=(aarch64) ;;
      windows) parts+=(windows) ;;
    esac
  done
  bash scripts/setup.sh "${parts[@]}"
}

object_dirs=(numeric/CMakeFiles/elementary_functions.dir position/CMakeFiles/position_engine.dir
             position_library/CMakeFiles/kestrum.dir spectral/CMakeFiles/spectral_model.dir
             marlux_library/CMakeFiles/marlux.dir)

libraries_in() {
  local build=$1
  shift
  if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUM_BUILD_TESTS=OFF \
      -DKESTRUM_BUILD_TOOLS=OFF -DKESTRUM_BUILD_BENCHMARKS=OFF "$@" >/dev/null
  fi
  cmake --build "$build" --parallel "$jobs" --target kestrum marlux -- --quiet
}
