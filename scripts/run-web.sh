#!/usr/bin/env bash
# Serves the browser build (build/web, made by scripts/build-web.sh when missing) on 127.0.0.1 with
# Debian's nginx, through the same server block a practice deploys (packaging/web/make-gateway.sh),
# and prints the address. Ctrl-C stops it.
#   bash scripts/run-web.sh [--port N] [--demo-practice] [--relay-fault INSTALLATION=FAULT]...
#                           [--relay-timeout SECONDS]
# --demo-practice starts the relay stand-in (relay-sim) on 127.0.0.1 behind the gateway, with its CA
# of this run as the gateway's extra anchor, and presets the page for this run only (the demo
# practice's relay number, the patient search switched on). --relay-fault gives an installation a
# stand-in of its own with that fault (relay-sim --help lists them), for tests: production, development,
# demo or test (the demo practice is 920001, on the demo installation).
set -euo pipefail
cd "$(dirname "$0")/.."
port=8080 demo=0 timeout=25
faults=()
usage="usage: run-web.sh [--port N] [--demo-practice] [--relay-fault INSTALLATION=FAULT]... [--relay-timeout S]"
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=${2:?--port needs a number}; shift 2 ;;
    --demo-practice) demo=1; shift ;;
    --relay-fault) faults+=("${2:?--relay-fault needs INSTALLATION=FAULT}"); demo=1; shift 2 ;;
    --relay-timeout) timeout=${2:?--relay-timeout needs seconds}; shift 2 ;;
    *) echo "run-web: unknown option $1 ($usage)" >&2; exit 2 ;;
  esac
done
case "$port" in '' | *[!0-9]*) echo "run-web: --port must be a number" >&2; exit 2 ;; esac
[ -f build/web/index.html ] || bash scripts/build-web.sh
source scripts/lib-packages.sh
need_packages nginx libnginx-mod-http-brotli-static
brotli_module=/usr/lib/nginx/modules/ngx_http_brotli_static_module.so
load_brotli="" brotli=()
if [ -f "$brotli_module" ]; then
  load_brotli="load_module $brotli_module;"
  brotli=(--brotli)
fi
tmp=$(mktemp -d)
# nginx's workers read the site as an unprivileged user when started as root.
chmod 755 "$tmp"
sims=()
server=""
cleanup() {
  [ -n "$server" ] && { kill -QUIT "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  for s in "${sims[@]}"; do kill "$s" 2>/dev/null || true; wait "$s" 2>/dev/null || true; done
  rm -rf "$tmp"
}
# Stopping this script stops the servers (a test harness ends it by this script's pid).
trap cleanup EXIT
trap 'exit 0' INT TERM

gateway=(--root "$PWD/build/web" --out "$tmp/gateway.conf" --listen "127.0.0.1:$port" --relay-timeout "$timeout")
if [ "$demo" = 1 ]; then
  sim_bin=""
  for p in build/release/bin/relay-sim build/dev/bin/relay-sim; do
    if [ -x "$p" ]; then sim_bin=$p; break; fi
  done
  [ -n "$sim_bin" ] || { echo "run-web: no relay-sim (build the release or dev preset first)" >&2; exit 1; }
  # The stand-in answers under the names of the build's relay installations, as the real ones do.
  names=(production=vesmira.kaltero.de development=vesmira-dev.kaltero.de demo=vesmira-demo.kaltero.de
    test=vesmira-test.kaltero.de)
  hosts=()
  for n in "${names[@]}"; do hosts+=(--host "${n#*=}"); done
  for f in "${faults[@]}"; do
    case "${f%%=*}" in production | development | demo | test) ;;
      *) echo "run-web: --relay-fault $f: production, development, demo or test" >&2; exit 2 ;; esac
  done
  # Starts a stand-in; sim_port is its port once it listens.
  start_sim() { # tag [fault]
    local log=$tmp/sim-$1.log pid
    if [ -n "${2:-}" ]; then
      "$sim_bin" --port 0 "${hosts[@]}" --fault "$2" >"$log" 2>&1 &
    else
      "$sim_bin" --port 0 "${hosts[@]}" >"$log" 2>&1 &
    fi
    pid=$!
    sims+=("$pid")
    for _ in $(seq 1 100); do
      grep -q '^demo:' "$log" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    grep -q '^demo:' "$log" || { cat "$log" >&2; echo "run-web: relay-sim did not start" >&2; exit 1; }
    cat "$(sed -n 's/^ca: //p' "$log")" >>"$tmp/relay-ca.pem"
    sim_port=$(sed -n 's/^port: //p' "$log")
  }
  start_sim healthy
  healthy=$sim_port
  for n in "${names[@]}"; do
    inst=${n%%=*} name=${n#*=} p=$healthy
    for f in "${faults[@]}"; do
      if [ "${f%%=*}" = "$inst" ]; then
        start_sim "$inst" "${f#*=}"
        p=$sim_port
      fi
    done
    gateway+=(--relay "$inst=127.0.0.1:$p@$name")
  done
  gateway+=(--anchor "$tmp/relay-ca.pem"
    --page-settings '{"preset": {"kalterovesmiraid": "920001", "showQorvelConnect": "1"}}')
else
  # Without a practice behind it, the gateway refuses every relay exchange (the page says so).
  gateway+=(--no-relays)
fi
bash packaging/web/make-gateway.sh "${gateway[@]}" "${brotli[@]}"
sed -e "s|@TMP@|$tmp|g" -e "s|@LOAD_BROTLI@|$load_brotli|" packaging/web/nginx.conf.in >"$tmp/nginx.conf"
/usr/sbin/nginx -p "$tmp" -c "$tmp/nginx.conf" -g 'daemon off;' &
server=$!
echo "Sarnevo 3D in a browser: http://127.0.0.1:$port/"
if [ "$demo" = 1 ]; then
  echo "demo practice: search \"Müller\", log in as $(sed -n 's/^demo: .*user=\([^ ]*\) password=\(.*\)$/\1, password \2/p' "$tmp/sim-healthy.log")"
fi
wait "$server"
