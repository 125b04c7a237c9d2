#!/usr/bin/env bash
# Installs, builds and runs the whole test suite. Starts a throw-away
# PostgreSQL server and a private D-Bus session with an unlocked keyring for
# the tests, and removes both afterwards. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
bash "$root/scripts/build.sh"
bash "$root/scripts/test-env.sh" ctest --output-on-failure --timeout 600 -j "$(nproc)"
