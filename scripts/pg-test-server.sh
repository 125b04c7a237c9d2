#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests.
#
#   pg-test-server.sh start WORKDIR   initialises a cluster in WORKDIR/pg, starts it
#                                     on a free port of 127.0.0.1, creates the
#                                     database jxc with the tables of
#                                     src/db/schema/postgresql.sql and prints the
#                                     export lines for JXC_TEST_PG_{PORT,DB,USER,PASSWORD}
#   pg-test-server.sh stop WORKDIR    stops the server and removes WORKDIR/pg
#
# Only the export lines go to stdout (the caller evals them); every diagnostic
# goes to stderr. PostgreSQL refuses to run as root: run as root, the server
# runs as Debian's "postgres" account in a folder that account owns.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
action=${1:-}
work=${2:-}
if [[ -z "$action" || -z "$work" ]]; then
  echo "usage: $0 start|stop WORKDIR" >&2
  exit 2
fi
pgdir=$work/pg
data=$pgdir/data

bindir=${JXC_PG_BINDIR:-}
if [[ -z "$bindir" ]]; then
  for candidate in /usr/lib/postgresql/*/bin; do
    [[ -x "$candidate/pg_ctl" ]] && bindir=$candidate
  done
  [[ -z "$bindir" ]] && bindir=/usr/lib/postgresql/15/bin
fi

# The cluster's superuser has the name of the account that runs it (peer login
# on the socket).
if [[ $(id -u) -eq 0 ]]; then owner=postgres; else owner=$(id -un); fi

# Runs a command as the account that owns the cluster, from inside its folder.
as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    (cd "$pgdir" && runuser -u postgres -- "$@")
  else
    (cd "$pgdir" && "$@")
  fi
}

stop_server() {
  if [[ -f "$data/postmaster.pid" ]]; then
    as_owner "$bindir/pg_ctl" -D "$data" -m immediate -w stop >&2 || true
  fi
  rm -rf "$pgdir"
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

start_server() {
  if [[ ! -x "$bindir/initdb" ]]; then
    echo "pg-test-server: no PostgreSQL binaries in $bindir" >&2
    return 1
  fi
  [[ -d "$work" ]] || { echo "pg-test-server: $work does not exist" >&2; return 1; }
  stop_server
  mkdir -p "$pgdir"
  if [[ $(id -u) -eq 0 ]]; then
    chown postgres: "$pgdir"
    # The account needs to reach its folder through WORKDIR.
    chmod o+x "$work"
  fi
  chmod 700 "$pgdir"

  local password user=jxc_test db=jxc
  password=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')

  # Local socket for the owner only; TCP with a password for the tests.
  as_owner "$bindir/initdb" -D "$data" -U "$owner" --encoding=UTF8 --locale=C \
    --auth-local=peer --auth-host=scram-sha-256 --no-sync >&2

  local port attempt
  for attempt in 1 2 3 4 5; do
    port=$(free_port)
    if as_owner "$bindir/pg_ctl" -D "$data" -l "$pgdir/server.log" -w -t 60 start \
        -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$pgdir \
            -c autovacuum=off -c fsync=off -c synchronous_commit=off -c full_page_writes=off" >&2; then
      break
    fi
    port=
    echo "pg-test-server: start on port failed (attempt $attempt)" >&2
  done
  if [[ -z "$port" ]]; then
    cat "$pgdir/server.log" >&2 || true
    return 1
  fi

  # CREATEDB: every test workspace works in its own copy of jxc, so tests
  # running at the same time never see each other's rows.
  as_owner "$bindir/psql" -h "$pgdir" -p "$port" -U "$owner" -d postgres -v ON_ERROR_STOP=1 -q >&2 <<SQL
CREATE ROLE $user LOGIN CREATEDB PASSWORD '$password';
CREATE DATABASE $db OWNER $user TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C';
SQL
  PGPASSWORD=$password "$bindir/psql" -h 127.0.0.1 -p "$port" -U "$user" -d "$db" \
    -v ON_ERROR_STOP=1 -q -f "$root/src/db/schema/postgresql.sql" >&2

  echo "export JXC_TEST_PG_PORT=$port"
  echo "export JXC_TEST_PG_DB=$db"
  echo "export JXC_TEST_PG_USER=$user"
  echo "export JXC_TEST_PG_PASSWORD=$password"
  echo "pg-test-server: PostgreSQL listening on 127.0.0.1:$port ($pgdir)" >&2
}

case "$action" in
  start)
    trap 'rc=$?; if [[ $rc -ne 0 ]]; then echo "pg-test-server: could not start the server" >&2; stop_server; fi' EXIT
    start_server
    ;;
  stop)
    stop_server
    ;;
  *)
    echo "usage: $0 start|stop WORKDIR" >&2
    exit 2
    ;;
esac
