#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs
# each one for a bounded time, starting from the seeds in fuzz/corpus/.
# Prints the executions of every target and their total; exits non-zero when
# one found a fault (the reproducer is left in the folder printed).
#   usage: scripts/fuzz.sh [SECONDS] [TARGET…]
#   FUZZ_SECONDS   time per target (60; the first argument wins)
#   FUZZ_BUILD_DIR build folder (build-fuzz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-${FUZZ_SECONDS:-60}}
shift || true
targets=(web_text_fuzz http_date_fuzz text_int_fuzz gbk_fuzz date_time_fuzz chinese_amount_fuzz
         ini_fuzz config_check_fuzz app_config_fuzz record_set_fuzz stock_text_fuzz)
[ $# -eq 0 ] || targets=("$@")
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DJXC_FUZZ=ON -DJXC_BUILD_TESTS=OFF -DJXC_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel 2 --target "${targets[@]}"

work=$(mktemp -d /tmp/jxc-fuzz.XXXXXX)
failed=0
total=0
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus"
  log="$work/$t/log.txt"
  status=0
  # New inputs go to the scratch corpus; the seeds stay as they are.
  (cd "$work/$t" && "$build/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 \
     -timeout=10 "$work/$t/corpus" "$root/fuzz/corpus/$t") >"$log" 2>&1 || status=$?
  runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || true)
  [ -n "$runs" ] || runs=$(grep -Eo 'Done [0-9]+ runs' "$log" | grep -Eo '[0-9]+' | tail -1 || true)
  total=$((total + ${runs:-0}))
  if [ "$status" -eq 0 ]; then
    echo "$t: ${runs:-?} executions in ${seconds} s, no fault"
  else
    failed=1
    echo "$t: FAULT after ${runs:-?} executions (exit $status); log and reproducer in $work/$t"
    tail -40 "$log"
  fi
done
echo "total: $total executions"
[ "$failed" -eq 0 ] && rm -rf "$work"
exit "$failed"
