#!/usr/bin/env bash
# The browser build as CI checks it: builds the site (scripts/build-web.sh), serves it with nginx on
# 127.0.0.1, and walks it in headless Chromium (tests/web/walk.mjs, puppeteer-core from the committed
# lock file): banner, home, a category, a gallery, the viewer, its 3D screen and a drag, in landscape
# and portrait, with no console error; the handout picture as a download; a setting kept across a
# reload; a second start without the server; the 3D screen of a findings string against the native
# headless picture of the same string; then the relay gateway with curl (tests/web/gateway-check.sh),
# and a patient from the relay stand-in through it, with relay faults (tests/web/practice.mjs). Screenshots go to build/web-walk. Exits non-zero
# on any fault.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
log() { echo "web-check: $*"; }
start=$SECONDS

source scripts/lib-packages.sh
need_packages chromium nginx

bash scripts/build-web.sh
log "site built (at $((SECONDS - start)) s)"

# The native picture of the string the page is compared with, from the same assets' build.
app=${SARNEVO_WEB_NATIVE_APP:-}
for p in build/release/bin/sarnevo build/dev/bin/sarnevo; do
  [ -n "$app" ] && break
  if [ -x "$p" ]; then app=$p; break; fi
done
[ -n "$app" ] || { log "no native app to compare with (build the release preset)"; exit 1; }
out=$root/build/web-walk
rm -rf "$out"
mkdir -p "$out"
findings='6|0||9|2||1|0||5|11||10|0|0|25|2e-1||17|11|0|-5||17|21|0|-5||12|11|1||'
"$app" --headless --size 1248x780 --dpi 96 --frames 240 --findings "$findings" --screenshot "$out/compare-native.png" \
  >"$out/native.log" 2>&1 || { cat "$out/native.log"; log "the native picture failed"; exit 1; }

(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)

# Free ports on the loopback, then the servers in the background; stopped by their own pids at the end.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'; }
servers=()
trap 'for s in "${servers[@]}"; do kill "$s" 2>/dev/null || true; wait "$s" 2>/dev/null || true; done' EXIT
# Waits until the server answers for this file; $1 its pid, $2 its log.
wait_for() { # pid log url
  for _ in $(seq 1 200); do
    curl -sf -o /dev/null "$3" && return 0
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  cat "$2"
  log "the server did not start"
  exit 1
}
port=$(free_port)
bash scripts/run-web.sh --port "$port" >"$out/nginx.log" 2>&1 &
servers+=($!)
wait_for "$!" "$out/nginx.log" "http://127.0.0.1:$port/index.html"

node tests/web/walk.mjs --url "http://127.0.0.1:$port/" --out "$out" --site "$root/build/web" --findings "$findings" \
  --compare "$out/compare-native.png"
log "walk passed (at $((SECONDS - start)) s)"

# The relay gateway by itself: each way a relay can fail is told apart, and nothing unchecked passes.
bash tests/web/gateway-check.sh

# The practice link in the page, on the same site: the relay stand-in behind the gateway for the demo
# practice (whose first answer is the authentication hand-off), and the other installations each with
# a fault (a dropped connection, a relay slower than the gateway waits, an untrusted certificate).
pport=$(free_port)
bash scripts/run-web.sh --port "$pport" --demo-practice --relay-fault demo=auth-required \
  --relay-fault test=drop --relay-fault development=delay=8s \
  --relay-fault production=certificate=unknown-authority --relay-timeout 3 >"$out/practice-server.log" 2>&1 &
servers+=($!)
wait_for "$!" "$out/practice-server.log" "http://127.0.0.1:$pport/index.html"
node tests/web/practice.mjs --url "http://127.0.0.1:$pport/" --out "$out/practice" --timeout-seconds 3 --handoff
log "passed in $((SECONDS - start)) s; screenshots in $out"
