#!/usr/bin/env bash
# Builds the Debian package, checks it (desktop-file-validate, appstreamcli,
# lintian, with no hardening tag allowed), installs it, checks its
# documentation, runs the installed client once offscreen with a fresh HOME
# and checks it keeps its settings and database there and nowhere else, then
# purges it together with the packages its installation pulled in and checks
# that user's files are still there.
# Runs as root or through sudo. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

fail() { echo "package-check: $*" >&2; exit 1; }
step() { echo "== $*"; }

if dpkg-query -W -f='${Status}' jxc 2>/dev/null | grep -q 'install ok installed'; then
  fail "package jxc is installed already; this check installs and purges it, so remove it first"
fi

bash "$root/scripts/build.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $BUILD_DIR/CMakeCache.txt"
app_id=cn.jxc.Client

step "package"
deb="$BUILD_DIR/jxc_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || fail "cpack made no $deb"

work=$(mktemp -d /tmp/jxc-package.XXXXXX)
chmod 755 "$work"
apt_get() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }
is_installed() { [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]; }
pulled_in=()   # packages installed for the client, removed again with it
installed=0
# Purges the client, then what its installation brought in, unless that would
# take anything else with it.
purge_client() {
  [ "$installed" -eq 1 ] || return 0
  apt_get purge -y -qq jxc >/dev/null
  installed=0
  local left=() p
  for p in "${pulled_in[@]}"; do
    if is_installed "$p"; then left+=("$p"); fi
  done
  [ ${#left[@]} -gt 0 ] || return 0
  local others
  others=$(apt-get -s purge "${left[@]}" | awk '/^Purg /{print $2}' | grep -vxF -f <(printf '%s\n' "${left[@]}") || true)
  if [ -n "$others" ]; then
    echo "package-check: kept ${left[*]}: other packages need them ($others)" >&2
    return 1
  fi
  echo "removing what the installation brought in: ${left[*]}"
  apt_get purge -y -qq "${left[@]}" >/dev/null
}
cleanup() {
  purge_client || true
  rm -rf "$work"
}
trap cleanup EXIT

step "validate desktop entry, metadata and package"
dpkg-deb -x "$deb" "$work/tree"
desktop-file-validate "$work/tree/usr/share/applications/$app_id.desktop"
# --no-net: the check needs no internet (the screenshot's address is the project site's).
appstreamcli validate --no-net "$work/tree/usr/share/metainfo/$app_id.metainfo.xml"
# Errors fail the check, and so does any hardening tag (an informational one
# included: the build flags of cmake/Hardening.cmake must reach the binary);
# other warnings and infos are shown.
lint_status=0
lintian --fail-on error --display-info "$deb" > "$work/lintian" 2>&1 || lint_status=$?
grep -v 'running with root privileges' "$work/lintian" || true
[ "$lint_status" -eq 0 ] || fail "lintian reports errors"
hardening=$(grep -E '^[EWI]: jxc: hardening-' "$work/lintian" || true)
[ -z "$hardening" ] || fail "lintian reports missing hardening: $hardening"

step "install"
for p in $(apt-get -s install "$deb" | awk '/^Inst /{print $2}'); do
  if [ "$p" != jxc ] && ! is_installed "$p"; then pulled_in+=("$p"); fi
done
installed=1
apt_get install -y -qq "$deb" >/dev/null
client=$(command -v jxc) || fail "jxc is not on PATH after installing"
[ "$client" = /usr/bin/jxc ] || fail "jxc found at $client, not /usr/bin/jxc"

step "documentation"
doc=/usr/share/doc/jxc
for f in copyright changelog.gz README.md.gz README.Debian; do
  [ -f "$doc/$f" ] || fail "$doc/$f is not installed"
done
# The manual with the demo database's accounts, and the note that purging
# leaves each user's files.
zcat "$doc/README.md.gz" > "$work/README.md"
grep -q '^| 1 | `admin` | `admin888` |' "$work/README.md" || fail "$doc/README.md.gz lacks the demo accounts"
for d in '~/.config/jxc' '~/.local/share/jxc'; do
  grep -qF "$d" "$doc/README.Debian" || fail "$doc/README.Debian does not name $d"
done
grep -qi 'purg' "$doc/README.Debian" || fail "$doc/README.Debian does not say what purging keeps"

step "jxc --version"
got=$(env -u DISPLAY -u WAYLAND_DISPLAY jxc --version)
echo "$got"
[ "$got" = "jxc $version" ] || fail "jxc --version says '$got', expected 'jxc $version'"
env -u DISPLAY -u WAYLAND_DISPLAY jxc --help | grep -q -- '--config' || fail "jxc --help does not list --config"

step "first start of the installed client"
home="$work/home"
runtime="$work/runtime"
cwd="$work/cwd"
mkdir -p "$home" "$cwd"
mkdir -m 700 "$runtime"
run=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8
     QT_QPA_PLATFORM=offscreen jxc --exit-when-shown)
trace="$work/trace"
if strace -o /dev/null true 2>/dev/null; then
  # Every file or folder the client creates (opened with O_CREAT, made,
  # renamed or linked into place) must lie under its HOME or runtime folder.
  (cd "$cwd" && strace -ff -qq -o "$trace" \
     -e trace=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,link,linkat,symlink,symlinkat \
     "${run[@]}") > "$work/out"
  cat "$trace".* | awk '
    / = -1 / { next }
    {
      call = $0; sub(/\(.*/, "", call)
      if (call !~ /^(open|openat|creat|mkdir|mkdirat|rename|renameat|renameat2|link|linkat|symlink|symlinkat)$/) next
      if ((call == "open" || call == "openat") && $0 !~ /O_CREAT/) next
      path = ""; rest = $0
      while (match(rest, /"[^"]*"/)) { path = substr(rest, RSTART + 1, RLENGTH - 2); rest = substr(rest, RSTART + RLENGTH) }
      print path
    }' | sort -u > "$work/created"
  outside=$(grep -v -e "^$home/" -e "^$runtime/" "$work/created" || true)
  [ -z "$outside" ] || fail "the client created files outside its HOME: $outside"
else
  echo "(strace cannot trace here; checking the usual places only)"
  (cd "$cwd" && "${run[@]}") > "$work/out"
fi
grep -qx shown "$work/out" || fail "the client did not report its login window"
[ -f "$home/.config/jxc/config.ini" ] || fail "no config.ini in $home/.config/jxc"
head -c 16 "$home/.local/share/jxc/jxc.sqlite" 2>/dev/null | grep -q '^SQLite format 3' ||
  fail "no embedded database in $home/.local/share/jxc"
[ -z "$(ls -A "$cwd")" ] || fail "the client wrote into its working folder: $(ls -A "$cwd")"
for f in /usr/bin/config.ini /usr/bin/jxc.sqlite; do
  [ ! -e "$f" ] || fail "the client wrote $f"
done
[ -z "$(dpkg --verify jxc)" ] || fail "the installed files of jxc changed"
echo "config:   ${home#"$work/"}/.config/jxc/config.ini"
echo "database: ${home#"$work/"}/.local/share/jxc/jxc.sqlite"

step "purge"
purge_client
[ ! -e /usr/bin/jxc ] && [ ! -e "/usr/share/$app_id" ] && [ ! -e /usr/share/doc/jxc ] ||
  fail "files of jxc are left after purging"
# As README.Debian says: the user's settings and database outlive the package.
[ -f "$home/.config/jxc/config.ini" ] && [ -f "$home/.local/share/jxc/jxc.sqlite" ] ||
  fail "purging jxc removed a user's files"
for p in jxc "${pulled_in[@]}"; do
  if is_installed "$p"; then fail "$p is still installed"; fi
done
echo "package-check: all checks passed"
