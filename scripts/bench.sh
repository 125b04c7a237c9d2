#!/usr/bin/env bash
# Builds Release into its own folder, runs every benchmark (each measures its
# path A against its limit B alternately in one run) and prints one table:
# path, A, B, ratio (min–max), goal, met. Then the soak run and its summary.
#
#   scripts/bench.sh            (BENCH_BUILD_DIR overrides ./build-release)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-release}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
benches=(db_bench ledger_query_bench export_bench print_bench stockout_bench result_list_bench
         startup_bench confirm_wait_bench stock_overview_bench document_bench
         stocktake_bench transfer_bench scan_bench
         reports_bench stock_check_bench)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
cmake --build "$build" --parallel "$(nproc)" --target "${benches[@]}" soak_worker || exit 1

logs=$(mktemp -d /tmp/jxc-bench.XXXXXX)
xvfb_pid=
trap 'rm -rf "$logs"; [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null' EXIT
# Windows are drawn on a real X server: one Xvfb for every benchmark, on the
# first free display from :90 on (never the offscreen platform unawares).
for n in $(seq 90 129); do
  [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.05; done
  [[ -e /tmp/.X11-unix/X$n ]] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$n" QT_QPA_PLATFORM=xcb
  break
done
[[ -n $xvfb_pid ]] || { echo "no free X display" >&2; exit 1; }
results=$logs/results
: >"$results"
for b in "${benches[@]}"; do
  echo "== $b"
  if [[ $b == stocktake_bench ]]; then
    # Its PostgreSQL posting runs against the throw-away server of test-env.sh.
    BUILD_DIR=$build bash "$root/scripts/test-env.sh" "$build/bench/$b" >"$logs/$b.out" 2>"$logs/$b.err"
  else
    "$build/bench/$b" >"$logs/$b.out" 2>"$logs/$b.err"
  fi
  rc=$?
  grep -v '^RESULT|' "$logs/$b.out"
  [[ -s $logs/$b.err ]] && sed 's/^/  stderr: /' "$logs/$b.err" | tail -5
  grep '^RESULT|' "$logs/$b.out" >>"$results"
  ((rc == 0)) || echo "RESULT|$b|-|-|failed (exit $rc)|-|-|-" >>"$results"
done

echo
printf '%-58s %10s %10s %20s %6s %5s\n' path A B "ratio (min-max)" goal met
awk -F'|' '{
  met = "-";
  if ($8 != "-" && $5 ~ /^[0-9.]+$/) met = ($5 + 0 <= $8 + 0) ? "yes" : "NO";
  range = ($6 == "-" || $6 == $7) ? $5 : sprintf("%s (%s-%s)", $5, $6, $7);
  printf "%-58s %10s %10s %20s %6s %5s\n", $2, $3, $4, range, $8, met
}' "$results"

echo
echo "== soak: 4 clients x 500 bookings, both engines"
BUILD_DIR=$build bash "$root/scripts/soak.sh" 4 500 both 2>&1 |
  grep -vE "^(selecting|creating|running|performing|Sync|The data|Success|waiting|server started| +/usr/lib|$)"
