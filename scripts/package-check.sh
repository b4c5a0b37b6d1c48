#!/usr/bin/env bash
# The Debian package as a practice's IT meets it: built from the release preset, checked by lintian,
# its desktop entry and AppStream metadata validated, installed with apt-get, the installed app run
# headless from /usr/bin, purged again, and nothing of it left behind.
#
# Runs as root or through sudo (only the package steps use sudo). Safe to run again: a sarnevo left
# installed by an interrupted run is purged first, and a failing run purges what it installed.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
step() { echo "== package-check: $1 (at $((SECONDS - start)) s)"; }
fail() {
  echo "package-check: $*" >&2
  exit 1
}
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

step "tools"
# dpkg-dev and file: CPack's dependency computation (dpkg-shlibdeps on what `file` says is ELF).
tools=(lintian desktop-file-utils appstream dpkg-dev file)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "package-check: installing ${missing[*]}"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

installed() { dpkg-query -W -f='${Status}' sarnevo 2>/dev/null | grep -q "ok installed"; }
purge() { $sudo apt-get purge -y -qq sarnevo >/dev/null; }
if dpkg-query -W sarnevo >/dev/null 2>&1; then
  echo "package-check: purging a sarnevo package left from before"
  purge
fi

tmp=$(mktemp -d)
ours=0 # set while the package this run installed is on the machine
cleanup() {
  [ "$ours" = 1 ] && purge || true
  rm -rf "$tmp"
}
trap cleanup EXIT

step "build the package (release preset)"
bash scripts/setup.sh release >/dev/null
rm -f build/release/sarnevo_*.deb
cmake --build --preset release --target package -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}" >"$tmp/cpack.log" ||
  {
    cat "$tmp/cpack.log"
    fail "the package did not build"
  }
debs=(build/release/sarnevo_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "expected one build/release/sarnevo_*.deb, found ${debs[*]}"
deb=$(realpath "${debs[0]}")
echo "package-check: $deb ($(du -h "$deb" | cut -f1))"
dpkg-deb -f "$deb" Package Version Architecture Depends

step "lintian"
# Errors and warnings fail; the few tags the package carries on purpose are overridden in
# packaging/lintian-overrides, each with its reason.
lintian --fail-on error,warning --display-info --show-overrides "$deb"

step "desktop entry and AppStream metadata, as packaged"
dpkg-deb -x "$deb" "$tmp/root"
desktop=("$tmp"/root/usr/share/applications/*.desktop)
metainfo=("$tmp"/root/usr/share/metainfo/*.metainfo.xml)
[ -f "${desktop[0]}" ] || fail "the package has no desktop entry"
[ -f "${metainfo[0]}" ] || fail "the package has no AppStream metadata"
desktop-file-validate "${desktop[0]}"
echo "package-check: $(basename "${desktop[0]}") is valid"
# No network on CI: the screenshot addresses are checked for form, not fetched.
appstreamcli validate --no-net "${metainfo[0]}"

step "install with apt-get"
(cd "$(dirname "$deb")" && $sudo apt-get install -y -qq "./$(basename "$deb")" >/dev/null)
ours=1
installed || fail "sarnevo is not installed after apt-get install"
dpkg -L sarnevo >"$tmp/files"
[ "$(command -v sarnevo)" = /usr/bin/sarnevo ] || fail "sarnevo on PATH is $(command -v sarnevo), not /usr/bin/sarnevo"

step "run the installed app"
touch "$tmp/stamp"
# Away from the build tree and the user's settings: the app must find its assets by itself, and write
# its preferences only to the XDG locations.
run() { (cd "$tmp" && env -u SARNEVO_ASSETS -u SARNEVO_PREFS HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" "$@"); }
mkdir -p "$tmp/home"
run sarnevo --headless --frames 30 --screenshot "$tmp/installed.png"
run sarnevo picture check "$tmp/installed.png"
run sarnevo findings check "6|0||"
# Bad input: a wrong asset folder stops the app with one message that names it.
if run sarnevo --headless --frames 1 --assets "$tmp/no-assets" 2>"$tmp/err"; then
  fail "the app started without its assets"
fi
grep -q "$tmp/no-assets" "$tmp/err" || fail "no message naming the asset folder: $(cat "$tmp/err")"
written=$(find /usr -newer "$tmp/stamp" -not -type d 2>/dev/null | head -5)
[ -z "$written" ] || fail "the app wrote below /usr: $written"

step "purge"
purge
ours=0
! installed || fail "sarnevo is still installed after apt-get purge"
left=()
while IFS= read -r f; do
  [ "$f" != /. ] && { [ -e "$f" ] || [ -L "$f" ]; } || continue
  if [ -d "$f" ] && [ ! -L "$f" ]; then
    # A folder stays only when another package still owns it.
    dpkg-query -S "$f" >/dev/null 2>&1 || left+=("$f/")
  else
    left+=("$f")
  fi
done <"$tmp/files"
[ ${#left[@]} = 0 ] || fail "left after purge: ${left[*]}"
echo "package-check: $(wc -l <"$tmp/files") paths installed, none left after purge"

step "done"
