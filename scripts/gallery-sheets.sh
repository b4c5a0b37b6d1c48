#!/usr/bin/env bash
# Contact sheets of the gallery pictures, one per gallery (pictures with key and title, then the
# gallery's thumbnail), for reviewing them: renders into a scratch folder, leaves the build's pictures
# alone. Usage: scripts/gallery-sheets.sh [out dir] [preset] [--only KEY,...] [--before DIR]
# (--before: a folder holding earlier pictures in Gallery/, shown beside the new ones)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/gallery-sheets}
preset=${2:-dev}
shift $(( $# > 2 ? 2 : $# ))
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
cmake --build --preset "$preset" --target sarnevo-picgen sarnevo_assets >/dev/null
rm -rf "$out"
mkdir -p "$out"
"build/$preset/bin/sarnevo-picgen" "build/$preset/assets" --out "$out/render" --sheets "$out" --font "$font" "$@"
echo "sheets in $out"
