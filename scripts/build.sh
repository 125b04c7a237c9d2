#!/usr/bin/env bash
# Installs what is missing, then configures and builds into ./build (or $BUILD_DIR):
# everything, or only the targets named in $BUILD_TARGETS (e.g. "jxc").
# With CI=true (as CI systems set it) warnings in the project's code are errors;
# arguments given to this script are passed to cmake after that and win.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${BUILD_DIR:-$root/build}
# Objects are shared between checkouts of the same sources (ccache, when present).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
werror=OFF
case ${CI:-} in true | TRUE | True | 1) werror=ON ;; esac
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} -DJXC_WERROR=$werror "$@" >/dev/null
targets=()
for t in ${BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
