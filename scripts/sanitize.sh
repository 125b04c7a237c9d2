#!/usr/bin/env bash
# Builds the client and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in a second build folder and runs the whole suite
# there, in the same environment as scripts/test.sh. Any sanitizer report ends
# its test with a non-zero status, so the run fails.
#   BUILD_DIR  build folder (build-asan)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build-asan}
# The normal and the sanitizer build share the compiler cache across folders.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
bash "$root/scripts/build.sh" -DJXC_SANITIZE=ON -DJXC_BUILD_BENCH=OFF

# Leaks of third-party libraries only (font, GLib, D-Bus, driver loading) are
# suppressed; see the file for each entry.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:exitcode=23:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0
bash "$root/scripts/test-env.sh" ctest --output-on-failure --timeout 900 -j "$(nproc)"
