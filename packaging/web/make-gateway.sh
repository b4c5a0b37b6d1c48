#!/usr/bin/env bash
# Writes the nginx server block that serves the browser build and forwards the page's relay exchanges
# (relay/<installation>/...) to the relay installations over TLS. A browser lets a page read answers
# only from the server it came from, so this server stands in for the relay's address; it checks the
# relay's certificate and host name as the app does, and says in a header of its own why a relay gave
# no answer. Everything else under relay/ is refused.
#
#   make-gateway.sh --root DIR --out FILE [options]
#     --listen "ADDRESS"         what nginx listens on (default "443 ssl"), e.g. "127.0.0.1:8080"
#     --server-name NAME         the practice's host name (default _)
#     --tls-cert FILE --tls-key FILE   the practice's own certificate, for "ssl" listeners
#     --relay NAME=HOST[:PORT][@TLSNAME]   an installation (repeatable; default: the four of the build);
#                                TLSNAME is the name its certificate must carry (default HOST)
#     --no-relays                serve the page only: every relay exchange is refused
#     --anchor FILE              a certificate trusted beside the system's roots (PEM)
#     --system-roots FILE        the system's roots (default /etc/ssl/certs/ca-certificates.crt)
#     --relay-timeout SECONDS    how long the gateway waits for a relay's answer (default 25, below
#                                the page's own limit of 30, so that the page hears why)
#     --page-settings JSON       settings the page starts with while this server serves it
#     --brotli                   serve the site's brotli copies (needs nginx's brotli_static module)
#
# The trusted roots are written beside FILE as FILE.anchors.pem.
set -euo pipefail
root="" out="" listen="443 ssl" server_name="_" tls_cert="" tls_key="" anchor="" brotli=0 no_relays=0
system_roots=/etc/ssl/certs/ca-certificates.crt
timeout=25 page_settings='{}'
relays=()
die() { echo "make-gateway: $*" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --root) root=${2:?}; shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    --listen) listen=${2:?}; shift 2 ;;
    --server-name) server_name=${2:?}; shift 2 ;;
    --tls-cert) tls_cert=${2:?}; shift 2 ;;
    --tls-key) tls_key=${2:?}; shift 2 ;;
    --relay) relays+=("${2:?}"); shift 2 ;;
    --anchor) anchor=${2:?}; shift 2 ;;
    --system-roots) system_roots=${2:?}; shift 2 ;;
    --relay-timeout) timeout=${2:?}; shift 2 ;;
    --page-settings) page_settings=${2:?}; shift 2 ;;
    --brotli) brotli=1; shift ;;
    --no-relays) no_relays=1; shift ;;
    *) die "unknown option $1" ;;
  esac
done
[ -n "$root" ] && [ -n "$out" ] || die "usage: make-gateway.sh --root DIR --out FILE [options]"
[ -d "$root" ] || die "no site folder $root"
case "$timeout" in '' | *[!0-9]*) die "--relay-timeout must be whole seconds" ;; esac
[ "$timeout" -gt 0 ] || die "--relay-timeout must be at least 1"
case "$listen" in *ssl*) [ -n "$tls_cert" ] && [ -n "$tls_key" ] || die "an ssl listener needs --tls-cert and --tls-key" ;; esac
# The settings go into the configuration as a quoted string: no quote or backslash of nginx's own.
case "$page_settings" in *"'"* | *\\* | *$'\n'*) die "--page-settings must not hold ' or \\ or line breaks" ;; esac
# The installations of the build (practice/ESConnect.h) when none are given.
if [ ${#relays[@]} -eq 0 ] && [ "$no_relays" = 0 ]; then
  relays=(production=vesmira.kaltero.de development=vesmira-dev.kaltero.de demo=vesmira-demo.kaltero.de
    test=vesmira-test.kaltero.de)
fi

anchors=$out.anchors.pem
[ -f "$system_roots" ] || die "no system roots at $system_roots"
{
  cat "$system_roots"
  if [ -n "$anchor" ]; then
    grep -q -- '-----BEGIN CERTIFICATE-----' "$anchor" 2>/dev/null || die "--anchor $anchor holds no PEM certificate"
    echo
    cat "$anchor"
  fi
} >"$anchors.new"
mv "$anchors.new" "$anchors"

# Every answer of this server carries these: only the page's own scripts run (the wasm module is
# compiled by the page itself), nothing frames it, and browsers keep to https once they saw it.
security_headers() {
  cat <<'EOF'
        add_header Content-Security-Policy "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' blob:; connect-src 'self'; object-src 'none'; base-uri 'none'; frame-ancestors 'none'; form-action 'none'" always;
        add_header Strict-Transport-Security "max-age=31536000" always;
        add_header X-Content-Type-Options nosniff always;
        add_header Referrer-Policy no-referrer always;
EOF
}
# The gateway's own answer when a relay gave none.
failure() { # code word
  cat <<EOF
        add_header Relay-Gateway-Error "$2" always;
        add_header Cache-Control "no-store" always;
$(security_headers)
        return $1 "relay: $2\n";
EOF
}
# The TLS settings towards one installation.
upstream_tls() { # tlsname verify
  cat <<EOF
        proxy_ssl_server_name on;
        proxy_ssl_name $1;
        proxy_ssl_protocols TLSv1.2 TLSv1.3;
        proxy_ssl_verify $2;
        proxy_ssl_verify_depth 4;
        proxy_ssl_trusted_certificate $anchors;
        proxy_set_header Host $1;
EOF
}

relay_blocks() {
  local spec name rest addr tlsname host
  for spec in ${relays[@]+"${relays[@]}"}; do
    name=${spec%%=*}
    rest=${spec#*=}
    [ "$name" != "$spec" ] || die "--relay $spec: NAME=HOST expected"
    case "$name" in '' | *[!a-z0-9-]*) die "--relay $spec: the name must be lower-case letters, digits and -" ;; esac
    addr=${rest%%@*}
    tlsname=${rest#*@}
    [ "$tlsname" != "$rest" ] || tlsname=${addr%:*}
    case "$addr" in *:*) ;; *) addr=$addr:443 ;; esac
    host=${addr%:*}
    case "$addr$tlsname" in *[!A-Za-z0-9.:-]* | '') die "--relay $spec: host names and ports only" ;; esac
    [ -n "$host" ] || die "--relay $spec: no host"
    cat <<EOF
    # ---- relay installation "$name": $addr, certificate for $tlsname ----
    location /relay/$name/ {
        limit_except POST { deny all; }
        proxy_pass https://$addr/;
$(upstream_tls "$tlsname" on)
        proxy_http_version 1.1;
        proxy_set_header Connection "";
        proxy_set_header Origin "";
        proxy_set_header Referer "";
        proxy_next_upstream off;
        proxy_connect_timeout 10s;
        proxy_send_timeout ${timeout}s;
        proxy_read_timeout ${timeout}s;
        proxy_buffering off;
        client_max_body_size 1m;
        # The relay's cookies belong to this installation's path on the page's site, and to no script.
        proxy_cookie_domain ~.* \$host;
        proxy_cookie_path / /relay/$name/;
        proxy_cookie_flags ~ secure httponly samesite=strict;
        # Only this server says why a relay gave no answer.
        proxy_hide_header Relay-Gateway-Error;
        proxy_hide_header Strict-Transport-Security;
        proxy_hide_header Content-Security-Policy;
        add_header Cache-Control "no-store" always;
$(security_headers)
        # The failure pages below make further error pages of their own.
        recursive_error_pages on;
        error_page 502 = @relay-$name-failed;
        error_page 504 = @relay-timeout;
    }
    location @relay-$name-failed {
        recursive_error_pages on;
        default_type text/plain;
        # The request went out and no answer came back: the relay dropped it.
        if (\$upstream_connect_time != "-") {
$(failure 502 dropped | sed 's/^/    /')
        }
        # Not even connected: ask once more, without the page's request, whether the relay speaks TLS at
        # all. It does when its certificate or name was the reason.
        auth_request /relay-probe/$name;
        error_page 403 = @relay-unreachable;
        try_files /relay-probe-answered =502;
        add_header Relay-Gateway-Error certificate always;
        add_header Cache-Control "no-store" always;
$(security_headers)
    }
    location = /relay-probe/$name {
        internal;
        proxy_pass https://$addr/;
$(upstream_tls "$tlsname" off)
        proxy_method HEAD;
        proxy_pass_request_body off;
        proxy_pass_request_headers off;
        proxy_set_header Content-Length "";
        proxy_connect_timeout 5s;
        proxy_read_timeout 5s;
        proxy_intercept_errors on;
        error_page 301 302 303 307 308 400 401 403 404 405 406 410 500 501 502 503 504 = @relay-probe-done;
    }
EOF
  done
}

site_brotli=""
[ "$brotli" = 1 ] && site_brotli="brotli_static on;"
case "$listen" in *ssl*) tls_lines="    ssl_certificate $tls_cert;
    ssl_certificate_key $tls_key;
    ssl_protocols TLSv1.2 TLSv1.3;" ;; *) tls_lines="" ;; esac

cat >"$out.new" <<EOF
# The browser build of Sarnevo 3D and its relay gateway (written by packaging/web/make-gateway.sh).
server {
    listen $listen;
    server_name $server_name;
$tls_lines
    root $root;
    index index.html;
    # Code and data go compressed; the pictures are JPEG and PNG already.
    gzip on;
    gzip_comp_level 6;
    gzip_min_length 1024;
    gzip_types application/wasm application/javascript text/css application/octet-stream application/json;
    $site_brotli

    location / {
        try_files \$uri \$uri/ =404;
        # The page and its script are looked at again each start; the packed data is named by content.
        add_header Cache-Control "no-cache" always;
$(security_headers)
    }
    # What the page starts with while this server serves it ({} for nothing).
    location = /page-settings.json {
        default_type application/json;
        add_header Cache-Control "no-store" always;
$(security_headers)
        return 200 '$page_settings';
    }
    # Any other installation, and anything else under relay/.
    location /relay/ {
        default_type text/plain;
$(failure 404 refused)
    }
    location @relay-unreachable {
        default_type text/plain;
$(failure 502 unreachable)
    }
    location @relay-timeout {
        default_type text/plain;
        # The connection's own limit ran out before the relay took the request.
        if (\$upstream_connect_time = "-") {
$(failure 504 "timeout 10" | sed 's/^/    /')
        }
$(failure 504 "timeout $timeout")
    }
    location @relay-probe-done {
        # An answer of any kind: the relay is there. No connection: it is not.
        if (\$upstream_connect_time = "-") { return 403; }
        return 204;
    }
$(relay_blocks)
}
EOF
mv "$out.new" "$out"
