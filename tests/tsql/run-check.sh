#!/usr/bin/env bash
# Runs check.mjs with node; exits 77 (ctest: skipped) only when node itself is
# missing. scripts/install-deps.sh installs node and the parser package.
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v node >/dev/null 2>&1; then
  echo "node is not installed: the T-SQL check is skipped (scripts/install-deps.sh installs it)"
  exit 77
fi
exec node "$here/check.mjs" "$@"
