#!/usr/bin/env bash
# Installs, builds and runs the whole test suite. Starts a throw-away
# PostgreSQL server and a private D-Bus session with an unlocked keyring for
# the tests, and removes both afterwards. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
bash "$root/scripts/build.sh"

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

cd "$BUILD_DIR"
# The keyring tests need a session bus with an unlocked secret store; a private
# data folder keeps an old keyring of this account from asking for its password.
export XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_DATA_HOME"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- bash -c '
  echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  ctest --output-on-failure --timeout 600 -j "$(nproc)"
'
