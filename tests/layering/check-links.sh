#!/usr/bin/env bash
# Fails when a library needs a symbol that only a library above it in the folder order defines, or a
# sibling's: a call that reaches up without an include (a function declared low and defined high).
#   check-links.sh <level>:<folder>:<archive>...   (levels from cmake/Layers.cmake)
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
n=0
for arg in "$@"; do
  level[n]=${arg%%:*}
  rest=${arg#*:}
  folder[n]=${rest%%:*}
  lib[n]=${rest#*:}
  # Strong definitions only: inline functions and template instances are weak, emitted wherever used.
  nm -g --defined-only "${lib[n]}" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TDBRG]$/ {print $3}' | sort -u >"$tmp/def$n"
  nm -u "${lib[n]}" 2>/dev/null | awk '$1 == "U" {print $2}' | sort -u >"$tmp/undef$n"
  n=$((n + 1))
done
bad=0
for ((i = 0; i < n; i++)); do
  for ((j = 0; j < n; j++)); do
    [ "${folder[j]}" = "${folder[i]}" ] && continue
    [ "${level[j]}" -lt "${level[i]}" ] && continue
    comm -12 "$tmp/undef$i" "$tmp/def$j" >"$tmp/reach"
    if [ -s "$tmp/reach" ]; then
      echo "$(basename "${lib[i]}") (${folder[i]}/) needs from $(basename "${lib[j]}") (${folder[j]}/):"
      c++filt <"$tmp/reach" | sed 's/^/  /'
      bad=1
    fi
  done
done
[ "$bad" -eq 0 ] || exit 1
echo "layering: no library needs a symbol from a folder above it or beside it ($n libraries)"
