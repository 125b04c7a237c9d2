#!/usr/bin/env bash
# Starts the client under Xvfb on a fresh demo database in a temporary folder,
# logs in as the demo operator wangfang (remembered login, moved into a private
# unlocked keyring) and saves pictures of the login window and the main window
# to docs/screenshots/, then every page at the default size and maximised
# (page-*.png, page-*-max.png).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
[ -x "$build/jxc" ] || BUILD_TARGETS=jxc bash "$root/scripts/build.sh"
out=$root/docs/screenshots
mkdir -p "$out"

work=$(mktemp -d /tmp/jxc-shots.XXXXXX)
trap 'rm -rf "$work"' EXIT
# config.ini is GBK. The password stands in clear text as an older client
# wrote it; the client moves it into the secret store when it starts.
printf '[database]\nbackend=sqlite\nsqlite_file=jxc.sqlite\n[web]\ntime_url=http://127.0.0.1:9\n[user]\n账号=wangfang\n密码=123456\n[text]\n选择框1选择= 真\n' |
  iconv -f UTF-8 -t GBK > "$work/config.ini"

# A keyring of its own in the temporary folder: the operator's real one stays untouched.
export XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_DATA_HOME"
export LANG=C.UTF-8 JXC_CLIENT="$build/jxc" JXC_WORK="$work" JXC_OUT="$out"
dbus-run-session -- bash -c '
  echo -n screenshots | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$JXC_CLIENT" --config "$JXC_WORK/config.ini" --screenshots "$JXC_OUT"
'
for f in login.png main.png main-page2.png stock-overview.png documents.png stocktake.png transfer.png \
         stock-out-scan.png stock-card.png reports.png; do
  [ -s "$out/$f" ] || { echo "missing $out/$f" >&2; exit 1; }
done
# The operator wangfang has every page but 操作员管理 (administrators only).
for p in stock-out out-ledger stock-in in-ledger projects stock-overview documents stocktake stock-card reports \
         transfer stock-check; do
  for f in "page-$p.png" "page-$p-max.png"; do
    [ -s "$out/$f" ] || { echo "missing $out/$f" >&2; exit 1; }
  done
done
# The clear-text password must be gone from config.ini.
if iconv -f GBK -t UTF-8 "$work/config.ini" | grep -q '密码=123456'; then
  echo "config.ini still holds the password" >&2
  exit 1
fi

# The issue sheet of the README: page 1 of a sample sheet at 80 dpi.
[ -x "$build/tools/issue_sheet_sample" ] || cmake --build "$build" --target issue_sheet_sample
QT_QPA_PLATFORM=offscreen "$build/tools/issue_sheet_sample" "$work/sheet.pdf" >/dev/null
pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$work/sheet.pdf" "$root/docs/print/issue-sheet"
[ -x "$build/tools/label_sheet_sample" ] || cmake --build "$build" --target label_sheet_sample
QT_QPA_PLATFORM=offscreen "$build/tools/label_sheet_sample" "$work/labels.pdf" >/dev/null
pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$work/labels.pdf" "$root/docs/print/label-sheet"
echo "screenshots in $out, the issue sheet in $root/docs/print"
