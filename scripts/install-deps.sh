#!/usr/bin/env bash
# Installs every Debian package listed in scripts/packages.txt that is missing,
# node and npm when the machine has none, and the npm packages of the T-SQL
# check (tests/tsql, exactly as its package-lock.json names them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/packages.txt")
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# node may come from elsewhere than Debian (it brings its own npm then).
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

tsql=$root/tests/tsql
if [ ! -f "$tsql/node_modules/.package-lock.json" ] || [ "$tsql/package-lock.json" -nt "$tsql/node_modules/.package-lock.json" ]; then
  (cd "$tsql" && npm ci --no-audit --no-fund --loglevel=error)
fi
