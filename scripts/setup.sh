#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those that are missing), then configures and
# builds the given CMake preset (default: dev).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}

packages=(
  build-essential cmake ninja-build pkg-config git file
  libssl-dev libcurl4-openssl-dev curl nlohmann-json3-dev
  libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libglm-dev
  libtinygltf-dev libstb-dev libfreetype-dev libharfbuzz-dev fonts-dejavu-core libicu-dev
  libcpp-httplib-dev librsvg2-dev libcairo2-dev libpango1.0-dev poppler-utils googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang-format xvfb xauth
)
# The FHIR schema check runs on Node.js with npm. Machines that bring their own Node.js (which ships npm
# and conflicts with Debian's npm package) keep it; only a machine without npm gets Debian's.
if ! command -v npm >/dev/null 2>&1; then packages+=(nodejs npm); fi
# The fuzz preset builds with clang and links libFuzzer's runtime; only asked for, not for every build.
if [ "$preset" = fuzz ]; then packages+=(clang libclang-rt-dev); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
# The sanitizer build runs its own generator at build time; Mesa's and EGL's allocations at exit are
# not ours to report.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# SARNEVO_CONFIGURE_ARGS: further -D options for the configure step (scripts/run-fuzzers.sh).
# shellcheck disable=SC2086
# A tree made by another generator (older checkouts used Makefiles) cannot be configured again: start it
# afresh.
tree=build/$preset
if [ -f "$tree/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$tree/CMakeCache.txt"; then
  echo "setup: $tree was made by another generator; setting it up afresh"
  rm -rf "$tree"
fi
cmake --preset "$preset" ${SARNEVO_CONFIGURE_ARGS:-} >/dev/null
cmake --build --preset "$preset" -j "$jobs"
