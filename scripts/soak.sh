#!/usr/bin/env bash
# Soak run: N client processes x M operations each (stock-outs, stock-ins of
# shared products, new products declared by every client at the same moment,
# transfers between the two storerooms, stocktakes, reversals and returns),
# each client an operator signed in to the workspace the windows use, half of
# them in 北京 and half in 宁波, on one embedded database file and on a
# throw-away PostgreSQL server through ODBC; then checks every invariant
# (bench/soak/check_soak.py).
#
#   scripts/soak.sh [N] [M] [sqlite|postgres|both]     (default 4 100 both)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
clients=${1:-4}
bookings=${2:-100}
engines=${3:-both}
build=${BUILD_DIR:-$root/build}
worker=$build/bench/soak_worker
[[ -x $worker ]] || { echo "soak: $worker not built" >&2; exit 2; }
check=$root/bench/soak/check_soak.py

work=$(mktemp -d /tmp/jxc-soak.XXXXXX)
chmod 755 "$work"
cleanup() {
  bash "$root/scripts/pg-test-server.sh" stop "$work" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The operators' password, new for every run, reaches the clients through
# the environment.
JXC_SOAK_PASSWORD=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
export JXC_SOAK_PASSWORD

run_clients() {  # config engine-args...
  local ini=$1; shift
  "$worker" --config "$ini" --client 0 --bookings 0 --log "$work/prepare.log"
  python3 "$check" accounts "$clients" -- "$@"
  python3 "$check" snapshot "$work/before.json" -- "$@"
  local pids=() logs=() start=$SECONDS
  for k in $(seq 1 "$clients"); do
    logs+=("$work/client$k.log")
    "$worker" --config "$ini" --client "$k" --bookings "$bookings" --seed "$RANDOM" \
      --account "soak-$k" --log "$work/client$k.log" & pids+=($!)
  done
  local failed=0
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
  echo "  $clients x $bookings operations in $((SECONDS - start)) s"
  [[ $failed -eq 0 ]] || { echo "soak: a client process failed" >&2; return 1; }
  python3 "$check" check "$work/before.json" "${logs[@]}" -- "$@" || return 1
  # And the check itself: faults seeded into a copy of the file must be found.
  if [[ $1 == sqlite ]]; then python3 "$check" faults "$work/before.json" "${logs[@]}" -- "$@"; fi
}

status=0
if [[ $engines == sqlite || $engines == both ]]; then
  echo "== embedded database (one SQLite file, $clients processes)"
  mkdir -p "$work/sqlite"
  printf '[database]\r\nbackend=sqlite\r\nsqlite_file=jxc.sqlite\r\n[web]\r\ntime_url=http://127.0.0.1:9/\r\n' \
    > "$work/sqlite/config.ini"
  run_clients "$work/sqlite/config.ini" sqlite "$work/sqlite/jxc.sqlite" || status=1
fi
if [[ $engines == postgres || $engines == both ]]; then
  echo "== PostgreSQL through ODBC ($clients processes)"
  export ODBCSYSINI="$work/odbc"
  mkdir -p "$ODBCSYSINI"
  printf '[PostgreSQL Unicode]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n' > "$ODBCSYSINI/odbcinst.ini"
  : > "$ODBCSYSINI/odbc.ini"
  eval "$(bash "$root/scripts/pg-test-server.sh" start "$work")"
  export PGHOST=127.0.0.1 PGPORT=$JXC_TEST_PG_PORT PGDATABASE=$JXC_TEST_PG_DB PGUSER=$JXC_TEST_PG_USER \
         PGPASSWORD=$JXC_TEST_PG_PASSWORD
  # No unique stock-row index (an opt-in step on servers): the clients'
  # declaration lock alone must keep every new product to one stock row.
  psql -X -q -v ON_ERROR_STOP=1 -c "
    insert into tab_total (num, name, brand, unit, specs, quantity, time, place)
    select 'P' || g, '浸泡测试产品' || g, '测试', 'M' || g, '个', 500, '2024-01-01 08:00:00', p
    from generate_series(1, 8) g, (values ('北京'), ('宁波')) s (p)"
  mkdir -p "$work/pg"
  printf '[database]\r\nbackend=odbc\r\ndriver=PostgreSQL Unicode\r\nserver=127.0.0.1\r\nport=%s\r\ndatabase=%s\r\nuser=%s\r\npassword=%s\r\n[web]\r\ntime_url=http://127.0.0.1:9/\r\n' \
    "$PGPORT" "$PGDATABASE" "$PGUSER" "$PGPASSWORD" > "$work/pg/config.ini"
  run_clients "$work/pg/config.ini" postgres || status=1
fi
exit $status
