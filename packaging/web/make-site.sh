#!/usr/bin/env bash
# Lays out the static site: the page, the app's code and its assets packed for the browser.
#   make-site.sh BUILD_DIR ASSET_DIR OUT_DIR
# The assets are the native build's. What the first home frame needs goes in core.data (loaded before
# the app starts); the head scene and its textures in head.data (fetched in the background); each
# gallery picture stays a file of its own, fetched when its gallery shows it. The fonts come from the
# system's DejaVu folder, at the path the app looks in. The large files get brotli copies (FILE.br).
set -euo pipefail
build=$(realpath -m "$1")
assets=$(realpath -m "$2")
out=$(realpath -m "$3")
here=$(cd "$(dirname "$0")" && pwd)
fonts=${SARNEVO_FONT_DIR:-/usr/share/fonts/truetype/dejavu}
packager=/usr/share/emscripten/tools/file_packager.py

rm -rf "$out.new"
mkdir -p "$out.new/assets/Gallery"
cp "$here/index.html" "$here/page.css" "$here/page.js" "$here/sw.js" "$out.new/"
cp "$build/bin/sarnevo.js" "$build/bin/sarnevo.wasm" "$out.new/"
cp "$assets/Logo/sarnevo3D@3x.png" "$out.new/icon.png"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/core/assets" "$stage/core/fonts" "$stage/head/assets"
cp -a "$assets/." "$stage/core/assets/"
rm -rf "$stage/core/assets/relaysim"
mv "$stage/core/assets/Scenes" "$stage/core/assets/Textures" "$stage/head/assets/"
find "$stage/core/assets/Gallery" -maxdepth 1 -type f -exec mv -t "$out.new/assets/Gallery/" {} +
for f in DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSans-Oblique.ttf DejaVuSans-BoldOblique.ttf; do
  if [ -f "$fonts/$f" ]; then cp "$fonts/$f" "$stage/core/fonts/"; fi
done
(cd "$stage/core" && python3 "$packager" "$out.new/core.data" --preload "assets@/assets" "fonts@$fonts" \
  --js-output="$out.new/core.js" 2>/dev/null)
# Opaque textures go as JPEG (a tenth of the PNG's bytes; the app finds either by its path without
# extension); those with transparency stay PNG.
if command -v pngtopnm >/dev/null && command -v cjpeg >/dev/null && command -v pamsumm >/dev/null; then
  while IFS= read -r -d '' f; do
    if [ "$(pngtopnm -alpha "$f" 2>/dev/null | pamsumm -min -brief 2>/dev/null)" = 255 ]; then
      pngtopnm "$f" 2>/dev/null | cjpeg -quality 90 -optimize >"${f%.png}.jpg" && rm "$f"
    fi
  done < <(find "$stage/head/assets/Textures" -name '*.png' -print0)
fi
(cd "$stage/head" && python3 "$packager" "$out.new/head.data" --preload "assets@/assets" \
  --js-output="$out.new/head.js" 2>/dev/null)

# Brotli copies beside the large files, for servers that send them as they are (nginx's brotli_static):
# a third less than gzip for the code and the head scene.
if command -v brotli >/dev/null 2>&1; then
  for f in sarnevo.wasm sarnevo.js core.data core.js head.js; do
    brotli -q 9 -w 24 -f -o "$out.new/$f.br" "$out.new/$f"
  done
  # The head scene a notch harder (half a minute): it is the one large download.
  brotli -q 10 -w 24 -f -o "$out.new/head.data.br" "$out.new/head.data"
fi

rm -rf "$out"
mv "$out.new" "$out"
