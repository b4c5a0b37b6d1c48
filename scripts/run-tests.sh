#!/usr/bin/env bash
# Sets everything up and runs all tests: the debug build, then the sanitizer build (its test preset
# leaves out the long screen sweeps the debug build runs, see the README).
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in dev asan; do
  bash scripts/setup.sh "$preset"
  ctest --preset "$preset" -j "$(nproc 2>/dev/null || echo 2)"
done
