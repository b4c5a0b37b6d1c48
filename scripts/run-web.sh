#!/usr/bin/env bash
# Serves the browser build (build/web, made by scripts/build-web.sh when missing) on 127.0.0.1 with
# Debian's nginx and prints the address. Ctrl-C stops it.
#   bash scripts/run-web.sh [--port N]
set -euo pipefail
cd "$(dirname "$0")/.."
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=${2:?--port needs a number}; shift 2 ;;
    *) echo "run-web: unknown option $1 (usage: run-web.sh [--port N])" >&2; exit 2 ;;
  esac
done
case "$port" in '' | *[!0-9]*) echo "run-web: --port must be a number" >&2; exit 2 ;; esac
[ -f build/web/index.html ] || bash scripts/build-web.sh
source scripts/lib-packages.sh
need_packages nginx libnginx-mod-http-brotli-static
brotli_module=/usr/lib/nginx/modules/ngx_http_brotli_static_module.so
load_brotli="" brotli_static=""
if [ -f "$brotli_module" ]; then
  load_brotli="load_module $brotli_module;"
  brotli_static="brotli_static on;"
fi
tmp=$(mktemp -d)
# nginx's workers read the site as an unprivileged user when started as root.
chmod 755 "$tmp"
sed -e "s|@TMP@|$tmp|g" -e "s|@PORT@|$port|g" -e "s|@ROOT@|$PWD/build/web|g" \
  -e "s|@LOAD_BROTLI@|$load_brotli|" -e "s|@BROTLI_STATIC@|$brotli_static|" packaging/web/nginx.conf.in \
  >"$tmp/nginx.conf"
/usr/sbin/nginx -p "$tmp" -c "$tmp/nginx.conf" -g 'daemon off;' &
server=$!
# Stopping this script stops the server (a test harness ends it by this script's pid).
trap 'kill -QUIT "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$tmp"' EXIT
trap 'exit 0' INT TERM
echo "Sarnevo 3D in a browser: http://127.0.0.1:$port/"
wait "$server"
