#!/usr/bin/env bash
# Sets everything up and starts the app in a window (under a virtual display when there is none).
# With --headless it runs without any display (for example: --headless --frames 60 --screenshot out.png).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh release
app=build/release/bin/sarnevo
headless=0
for a in "$@"; do [ "$a" = "--headless" ] && headless=1; done
if [ $headless = 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting under Xvfb (use 'sarnevo --headless --frames N --screenshot out.png' to look)"
  exec xvfb-run -a -s "-screen 0 1248x780x24" "$app" "$@"
fi
exec "$app" "$@"
