#!/usr/bin/env bash
# Ranks where a Ninja build spent its time, from the build folder's .ninja_log:
# the slowest steps, then the targets by the summed time of their steps.
#   scripts/build-times.sh [<build folder>] [<count>]
# Times are wall seconds of each step; on a busy machine run the build with
# fewer jobs than cores, the ranking is what counts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/test}
count=${2:-25}
log="$build/.ninja_log"
if [[ ! -f $log ]]; then
  echo "No $log: build with Ninja first (scripts/test.sh does)." >&2
  exit 1
fi

# Only the last run of each output counts: a step rebuilt later replaces it.
steps=$(awk -F'\t' 'NR > 1 { seconds[$4] = ($2 - $1) / 1000 } END { for (out in seconds) printf "%.1f\t%s\n", seconds[out], out }' "$log")

echo "Slowest steps (seconds):"
sort -rn <<<"$steps" | head -n "$count"
echo
echo "Targets by summed step time (seconds, steps):"
awk -F'\t' '{
  target = $2
  if (match(target, /[^\/]+\.dir\//)) {
    target = substr(target, RSTART, RLENGTH - 5)
  } else if (match(target, /[^\/]+_autogen/)) {
    target = substr(target, RSTART, RLENGTH - 8)
  } else {
    sub(/.*\//, "", target)
  }
  total[target] += $1
  steps[target]++
} END { for (t in total) printf "%.1f\t%d\t%s\n", total[t], steps[t], t }' <<<"$steps" | sort -rn | head -n "$count"
