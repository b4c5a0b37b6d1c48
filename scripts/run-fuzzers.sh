#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang, every library instrumented) and runs each one for
# a few seconds on its seed corpus (fuzz/corpus/<name>); new inputs go to a throwaway folder, the
# committed corpus stays as it is. Fails when a target does not build, finds a crash or never starts.
#   bash scripts/run-fuzzers.sh [SECONDS per target, default 5]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
# The scene harness reads a generated head scene: another build's assets spare generating them again
# with instrumented tools.
for assets in build/release/assets build/dev/assets; do
  if [ -f "$assets/Scenes/brenvik.glb" ]; then
    export SARNEVO_CONFIGURE_ARGS="-DSARNEVO_FUZZ_ASSET_DIR=$PWD/$assets"
    break
  fi
done
bash scripts/setup.sh fuzz
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
for bin in build/fuzz/bin/fuzz_*; do
  name=$(basename "$bin")
  corpus=fuzz/corpus/${name#fuzz_}
  mkdir -p "$tmp/$name"
  log="$tmp/$name.log"
  # A fixed seed: a slower machine runs a prefix of the same sequence of inputs, so what passed here
  # passes there; a new finding comes from a change, not from the dice.
  if ! "$bin" -seed=1 -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 "$tmp/$name" "$corpus" \
    >"$log" 2>&1; then
    echo "fuzz: $name failed:"
    tail -40 "$log"
    status=1
    continue
  fi
  inited=$(grep -m1 -o 'INITED cov: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
  final=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  if [ -z "$inited" ]; then
    echo "fuzz: $name never started:"
    tail -20 "$log"
    status=1
    continue
  fi
  echo "fuzz: $name: ${runs:-?} inputs in ${seconds} s, coverage $inited at start, ${final:-$inited} at the end"
done
exit $status
