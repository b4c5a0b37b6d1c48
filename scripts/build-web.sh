#!/usr/bin/env bash
# The browser build: WebAssembly + WebGL 2, a static site in build/web/ (index.html and its files).
#
#   bash scripts/build-web.sh          # installs what is missing, builds, prints where the site is
#
# The toolchain is Debian's emscripten. Its ports download their sources, which these machines cannot
# do, so the libraries the page needs are built here from Debian's source packages into a cache folder
# (build/web-deps, kept between runs). Pictures, the head scene and icons are not made again: the page
# takes what the native build generated (build/release/assets, made first when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$root/build/web-deps
jobs=${SARNEVO_WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}
log() { echo "build-web: $*"; }

# ---- Debian packages ---------------------------------------------------------------------------------
packages=(emscripten ninja-build icu-devtools dpkg-dev xz-utils gzip brotli netpbm libjpeg-turbo-progs libstb-dev libtinygltf-dev libglm-dev
  nlohmann-json3-dev fonts-dejavu-core)
source scripts/lib-packages.sh
need_packages "${packages[@]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# Source packages need a deb-src entry for the mirror the machine already uses.
if ! apt-get source --print-uris -qq freetype >/dev/null 2>&1 || [ -z "$(apt-get source --print-uris -qq freetype 2>/dev/null)" ]; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    log "adding deb-src entries for the configured Debian mirror"
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/sarnevo-web-src.sources >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $sudo tee /etc/apt/sources.list.d/sarnevo-web-src.list >/dev/null
  fi
  $sudo apt-get update -qq
fi

# ---- The toolchain: Debian's emscripten with a writable cache of its own --------------------------------
mkdir -p "$deps"
export EM_CACHE=$deps/em-cache
export EM_CONFIG=$deps/emscripten.config
if [ ! -f "$deps/em-cache.done" ]; then
  rm -rf "$EM_CACHE"
  cp -a /usr/share/emscripten/cache "$EM_CACHE"
  chmod -R u+w "$EM_CACHE"
  touch "$deps/em-cache.done"
fi
# Debian's config ends without a newline and freezes the cache; ours lets the system libraries build.
{
  cat /usr/share/emscripten/.emscripten
  printf '\nFROZEN_CACHE = False\nCACHE = %s\n' "'$EM_CACHE'"
} >"$EM_CONFIG.new"
cmp -s "$EM_CONFIG.new" "$EM_CONFIG" 2>/dev/null && rm "$EM_CONFIG.new" || mv "$EM_CONFIG.new" "$EM_CONFIG"
# The link step's JavaScript tools need Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs
export EMCC_SKIP_SANITY_CHECK=1

prefix=$deps/prefix
src=$deps/src
mkdir -p "$prefix/include" "$prefix/lib" "$src"
depflags="-O2"

# Unpacks a source package once; prints its folder.
fetch() {
  local pkg=$1
  local dir
  dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -n1)
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source -qq "$pkg" >/dev/null 2>&1) || { echo "build-web: apt-get source $pkg failed" >&2; exit 1; }
    dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -n1)
  fi
  echo "$dir"
}
done_mark() { [ -f "$deps/$1.done" ]; }

# ---- Header-only pieces: copied, so that no /usr/include reaches the web compiler -----------------------
if ! done_mark headers; then
  cp -a /usr/include/stb /usr/include/glm /usr/include/nlohmann "$prefix/include/"
  cp /usr/include/tiny_gltf.h "$prefix/include/"
  touch "$deps/headers.done"
fi

# ---- FreeType --------------------------------------------------------------------------------------------
if ! done_mark freetype; then
  log "FreeType"
  d=$(fetch freetype)
  rm -rf "$d/build-web"
  emcmake cmake -S "$d" -B "$d/build-web" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="$depflags" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >/dev/null
  cmake --build "$d/build-web" -j "$jobs" >/dev/null
  cmake --install "$d/build-web" >/dev/null
  touch "$deps/freetype.done"
fi

# ---- HarfBuzz: its one-file build, without FreeType or ICU (fonts come from memory) ----------------------
if ! done_mark harfbuzz; then
  log "HarfBuzz"
  d=$(fetch harfbuzz)
  em++ $depflags -std=c++11 -fno-exceptions -fno-rtti -DHB_NO_MT -c "$d/src/harfbuzz.cc" \
    -o "$deps/harfbuzz.o"
  emar rcs "$prefix/lib/libharfbuzz.a" "$deps/harfbuzz.o"
  mkdir -p "$prefix/include/harfbuzz"
  cp "$d"/src/hb*.h "$prefix/include/harfbuzz/"
  touch "$deps/harfbuzz.done"
fi

# ---- OpenSSL: libcrypto only, for the link's encryption ------------------------------------------------
if ! done_mark openssl; then
  log "OpenSSL (libcrypto)"
  d=$(fetch openssl)
  (
    cd "$d"
    make distclean >/dev/null 2>&1 || true
    CC=emcc AR=emar RANLIB=emranlib CROSS_COMPILE="" ./Configure linux-generic32 no-asm no-threads no-shared \
      no-dso no-engine no-sock no-ui-console no-afalgeng no-tests no-async -DOPENSSL_NO_SECURE_MEMORY \
      --prefix="$prefix" --openssldir=/nonexistent $depflags >/dev/null
    make -j "$jobs" build_generated >/dev/null
    make -j "$jobs" libcrypto.a >/dev/null
  )
  cp "$d/libcrypto.a" "$prefix/lib/"
  rm -rf "$prefix/include/openssl"
  cp -a "$d/include/openssl" "$prefix/include/"
  touch "$deps/openssl.done"
fi

# ---- ICU: common and i18n compiled straight from their source lists; the data trimmed to what we use ----
if ! done_mark icu; then
  log "ICU"
  d=$(fetch icu)
  s=$d/source
  b=$deps/icu-build
  rm -rf "$b"
  mkdir -p "$b"
  {
    echo 'cmake_minimum_required(VERSION 3.20)'
    echo 'project(icu CXX C)'
    echo 'set(CMAKE_CXX_STANDARD 17)'
    printf 'add_library(icuuc STATIC '
    sed "s|^|$s/common/|" "$s/common/sources.txt" | tr '\n' ' '
    echo ')'
    printf 'add_library(icui18n STATIC '
    sed "s|^|$s/i18n/|" "$s/i18n/sources.txt" | tr '\n' ' '
    echo ')'
    echo "target_include_directories(icuuc PRIVATE $s/common)"
    echo "target_include_directories(icui18n PRIVATE $s/common $s/i18n)"
    echo 'target_compile_definitions(icuuc PRIVATE U_COMMON_IMPLEMENTATION U_STATIC_IMPLEMENTATION)'
    echo 'target_compile_definitions(icui18n PRIVATE U_I18N_IMPLEMENTATION U_STATIC_IMPLEMENTATION)'
  } >"$b/CMakeLists.txt"
  emcmake cmake -S "$b" -B "$b/out" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$depflags" \
    -DCMAKE_C_FLAGS="$depflags" >/dev/null
  cmake --build "$b/out" -j "$jobs" >/dev/null
  cp "$b/out/libicuuc.a" "$b/out/libicui18n.a" "$prefix/lib/"
  rm -rf "$prefix/include/unicode"
  mkdir -p "$prefix/include/unicode"
  cp "$s"/common/unicode/*.h "$s"/i18n/unicode/*.h "$prefix/include/unicode/"
  touch "$deps/icu.done"
fi
if ! done_mark icu-data; then
  d=$(fetch icu)
  s=$d/source
  b=$deps/icu-build
  # The data: the core tables plus German, English and root (collation and number symbols among them).
  dat=$(ls "$s"/data/in/icudt*l.dat)
  name=$(basename "$dat" .dat) # icudt72l
  mkdir -p "$b/data"
  icupkg -l "$dat" >"$b/data/all.txt"
  grep -E '^(coll/)?(de|en|root|res_index|pool)\.res$|^coll/ucadata\.icu$|^[a-z]+\.(icu|nrm)$|^(numberingSystems|likelySubtags|supplementalData|metadata|icustd|icuver)\.res$' \
    "$b/data/all.txt" | grep -vE '^(unames|confusables)' >"$b/data/keep.txt"
  grep -vxFf "$b/data/keep.txt" "$b/data/all.txt" >"$b/data/drop.txt" || true
  cp "$dat" "$b/data/$name.dat"
  icupkg -r "$b/data/drop.txt" "$b/data/$name.dat" >/dev/null
  (cd "$b/data" && genccode "$name.dat" >/dev/null)
  # ICU looks for its data under the name without the byte-order letter (icudt72_dat).
  sed -i "s/\b${name}_dat\b/${name%l}_dat/" "$b/data/${name}_dat.c"
  emcc $depflags -I"$prefix/include" -c "$b/data/${name}_dat.c" -o "$b/data/icudata.o"
  emar rcs "$prefix/lib/libicudata.a" "$b/data/icudata.o"
  log "ICU data: $(stat -c %s "$dat") -> $(stat -c %s "$b/data/$name.dat") bytes"
  touch "$deps/icu-data.done"
fi

[ "${SARNEVO_WEB_DEPS_ONLY:-0}" = 1 ] && { log "dependencies ready in $prefix"; exit 0; }

# ---- The native assets ----------------------------------------------------------------------------------
assets=${SARNEVO_WEB_ASSETS:-}
if [ -z "$assets" ]; then
  for p in build/release/assets build/dev/assets; do
    if [ -f "$p/Scenes/brenvik.glb" ] && [ -f "$p/cat.json" ]; then assets=$root/$p; break; fi
  done
fi
if [ -z "$assets" ]; then
  log "no native assets yet: building the release preset first"
  bash scripts/setup.sh release
  assets=$root/build/release/assets
fi
log "assets from $assets"

# ---- The app --------------------------------------------------------------------------------------------
log "the app"
# A page tree made by another generator (older checkouts used Makefiles) cannot be configured again.
if [ -f "$root/build/web-cmake/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$root/build/web-cmake/CMakeCache.txt"; then
  rm -rf "$root/build/web-cmake"
fi
emcmake cmake --preset web -DSARNEVO_WEB_DEPS="$prefix" >/dev/null
cmake --build --preset web -j "$jobs"
bash packaging/web/make-site.sh "$root/build/web-cmake" "$assets" "$root/build/web"
log "site ready in build/web ($(du -sh build/web | cut -f1)); bash scripts/run-web.sh serves it"
