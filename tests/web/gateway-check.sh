#!/usr/bin/env bash
# The relay gateway on its own, without a browser: the server block that packaging/web/make-gateway.sh
# writes, run by nginx in front of relay stand-ins that misbehave in every way the gateway must tell
# apart, and asked with curl. A relay whose certificate comes from an unknown authority or names another
# host is refused as "certificate" (never forwarded), one that is not there as "unreachable", one that
# drops the request as "dropped", one slower than the limit as "timeout"; only POST reaches a relay,
# other paths under relay/ are refused, and a relay's answer comes uncached with its cookie moved to the
# installation's path. Exits non-zero on the first case that differs.
#   bash tests/web/gateway-check.sh [RELAY_SIM_BINARY]
set -euo pipefail
cd "$(dirname "$0")/../.."
sim=${1:-}
for p in build/release/bin/relay-sim build/dev/bin/relay-sim; do
  [ -n "$sim" ] && break
  if [ -x "$p" ]; then sim=$p; break; fi
done
[ -x "$sim" ] || { echo "gateway-check: no relay-sim (build the release or dev preset)" >&2; exit 1; }
tmp=$(mktemp -d)
chmod 755 "$tmp"
pids=()
nginx_started=0
cleanup() {
  [ "$nginx_started" = 1 ] && /usr/sbin/nginx -p "$tmp" -c "$tmp/nginx.conf" -s quit 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
failed=0
check() { # what expected actual
  if [ "$2" = "$3" ]; then echo "gateway-check: $1: $3"; else echo "gateway-check: FAILED $1: expected \"$2\", got \"$3\"" >&2; failed=1; fi
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'; }

# The stand-ins; every one answers for relay.example.test except where its fault says otherwise.
start() { # tag [fault]
  local log=$tmp/$1.log pid
  if [ -n "${2:-}" ]; then "$sim" --port 0 --host relay.example.test --fault "$2" >"$log" 2>&1 &
  else "$sim" --port 0 --host relay.example.test >"$log" 2>&1 &
  fi
  pid=$!
  pids+=("$pid")
  for _ in $(seq 1 100); do
    grep -q '^demo:' "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q '^demo:' "$log" || { cat "$log" >&2; echo "gateway-check: relay-sim did not start" >&2; exit 1; }
  cat "$(sed -n 's/^ca: //p' "$log")" >>"$tmp/anchors.pem"
  sed -n 's/^port: //p' "$log" >"$tmp/$1.port"
}
start ok
start unknown certificate=unknown-authority
start wronghost certificate=wrong-host
start drop drop
start slow delay=3s
relay() { echo "--relay" "$1=127.0.0.1:$(cat "$tmp/$2.port")@relay.example.test"; }
mkdir -p "$tmp/site"
echo '<!doctype html><title>x</title>' >"$tmp/site/index.html"
port=$(free_port)
closed=$(free_port)
# shellcheck disable=SC2046
bash packaging/web/make-gateway.sh --root "$tmp/site" --out "$tmp/gateway.conf" --listen "127.0.0.1:$port" \
  --anchor "$tmp/anchors.pem" --relay-timeout 1 $(relay ok ok) $(relay unknown unknown) \
  $(relay wronghost wronghost) $(relay drop drop) $(relay slow slow) --relay "gone=127.0.0.1:$closed@relay.example.test"
sed -e "s|@TMP@|$tmp|g" -e "s|@LOAD_BROTLI@||" packaging/web/nginx.conf.in >"$tmp/nginx.conf"
/usr/sbin/nginx -p "$tmp" -c "$tmp/nginx.conf"
nginx_started=1
for _ in $(seq 1 100); do curl -sf -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done

ask() { # method path -> "status header" into $tmp/h
  curl -s -o /dev/null -D "$tmp/h" -X "$1" --data '["920001"]' "http://127.0.0.1:$port$2" || true
  local status failure
  status=$(sed -n '1s/^HTTP\/[0-9.]* \([0-9]*\).*/\1/p' "$tmp/h")
  failure=$(sed -n 's/^[Rr]elay-[Gg]ateway-[Ee]rror: \(.*\)\r$/\1/p' "$tmp/h")
  echo "$status${failure:+ $failure}"
}
p=/Security/ParticipantService/getParticipant
check "a relay that answers" "200" "$(ask POST /relay/ok$p)"
check "its answer is not cached" "no-store" "$(sed -n 's/^[Cc]ache-[Cc]ontrol: \(.*\)\r$/\1/p' "$tmp/h")"
check "its cookie" "Path=/relay/ok/; Secure; HttpOnly; SameSite=Strict" \
  "$(sed -n 's/^[Ss]et-[Cc]ookie: VESMIRA_ROUTE=[0-9a-f]*; \(.*\)\r$/\1/p' "$tmp/h")"
check "a certificate of an unknown authority" "502 certificate" "$(ask POST /relay/unknown$p)"
check "a certificate for another host" "502 certificate" "$(ask POST /relay/wronghost$p)"
check "a relay that is not there" "502 unreachable" "$(ask POST /relay/gone$p)"
check "a relay that drops the request" "502 dropped" "$(ask POST /relay/drop$p)"
check "a relay slower than the limit" "504 timeout 1" "$(ask POST /relay/slow$p)"
check "a GET to a relay" "403" "$(ask GET /relay/ok$p)"
check "an installation the gateway does not know" "404 refused" "$(ask POST /relay/elsewhere$p)"
check "the page" "200" "$(ask GET /)"
check "the page's policy" "default-src 'self'; script-src 'self' 'wasm-unsafe-eval';" \
  "$(sed -n "s/^[Cc]ontent-[Ss]ecurity-[Pp]olicy: \(default-src 'self'; script-src 'self' 'wasm-unsafe-eval';\).*/\1/p" "$tmp/h")"
[ "$failed" = 0 ] || { tail -n 20 "$tmp/error.log" >&2; exit 1; }
echo "gateway-check: passed"
