#!/usr/bin/env bash
# Runs every benchmark of a bench build once, briefly, so that a benchmark that no longer builds or runs
# is seen: each program must exit 0 and report every case it registers. Figures from a run this short
# are not measurements; run a program alone (build/bench/bin/bench_*) to measure.
#   bash scripts/run-benchmarks.sh [build/bench]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
shopt -s nullglob
programs=("$build"/bin/bench_*)
if [ ${#programs[@]} -eq 0 ]; then
  echo "run-benchmarks: no benchmark programs in $build/bin" >&2
  exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
for p in "${programs[@]}"; do
  name=$(basename "$p")
  start=$SECONDS
  if ! "$p" --benchmark_min_time=0.01 --benchmark_format=json --benchmark_out="$out/$name.json" \
      >"$out/$name.log" 2>&1; then
    echo "run-benchmarks: $name failed:" >&2
    tail -20 "$out/$name.log" >&2
    failed=1
    continue
  fi
  listed=$("$p" --benchmark_list_tests | wc -l)
  # Each registered case reports at least one run (repetitions and aggregates add more).
  ran=$(grep -c '"run_name"' "$out/$name.json" || true)
  if [ "$ran" -lt "$listed" ]; then
    echo "run-benchmarks: $name reported $ran runs for $listed cases" >&2
    failed=1
  fi
  budgets=$(grep -c '"budget_' "$out/$name.json" || true)
  echo "run-benchmarks: $name: $listed cases, $budgets budget figures, $((SECONDS - start)) s"
done
exit $failed
