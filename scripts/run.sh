#!/usr/bin/env bash
# Builds the client (the program only, not the tests and benchmarks) and starts
# it on the embedded demo database (created beside the executable on first start).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BUILD_TARGETS=jxc bash "$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build}/jxc" "$@"
