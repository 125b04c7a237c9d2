#!/usr/bin/env bash
# Runs a command (in $BUILD_DIR) inside the environment the tests need: a
# throw-away PostgreSQL server, privately registered ODBC drivers and a private
# D-Bus session with an unlocked keyring. Removes all of it afterwards and
# exits with the command's status.
#   usage: BUILD_DIR=… bash scripts/test-env.sh ctest --output-on-failure
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

work=$(mktemp -d /tmp/jxc-test.XXXXXX)
chmod 755 "$work"
cleanup() {
  bash "$root/scripts/pg-test-server.sh" stop "$work" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# ODBC drivers for the tests, registered privately (nothing system-wide).
export ODBCSYSINI="$work/odbc"
mkdir -p "$ODBCSYSINI"
lib=/usr/lib/x86_64-linux-gnu/odbc
cat > "$ODBCSYSINI/odbcinst.ini" <<INI
[SQL Server]
Description=FreeTDS
Driver=$lib/libtdsodbc.so
[PostgreSQL Unicode]
Description=PostgreSQL ODBC driver (Unicode)
Driver=$lib/psqlodbcw.so
INI
: > "$ODBCSYSINI/odbc.ini"

# A PostgreSQL server on a free local port, for the tests that use a real server.
pgenv=$(bash "$root/scripts/pg-test-server.sh" start "$work")
eval "$pgenv"

cd "$build"
# The keyring tests need a session bus with an unlocked secret store; a private
# data folder keeps an old keyring of this account from asking for its password.
export XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_DATA_HOME"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
status=0
dbus-run-session -- bash -c '
  echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  "$@"
' bash "$@" || status=$?
exit "$status"
