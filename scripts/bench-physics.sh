#!/usr/bin/env bash
# The physics benchmark against Chipmunk2D: wall time per step of both
# engines in interleaved slices (Google Benchmark), then instructions per step
# of both engines with callgrind (collected only inside the measured steps,
# after the settling ones), their ratio, and the growth from the 210-box to
# the 820-box pyramid. Finally the digest of every scene's end state, to
# compare two builds for equal results.
#
#   scripts/bench-physics.sh [build-dir] [jobs]   (default build/release, 4; bench_physics must be built)
#   BENCH_PHYSICS_WALL=0 skips the wall-time part.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
jobs=${2:-4}
bench="$build/bench_physics"
[ -x "$bench" ] || { echo "bench-physics: $bench is not built"; exit 1; }
steps=50 # measuredSteps in bench/physics.cpp
scenes="pyramid20 pyramid40 circles500 circles1000 arena"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

if [ "${BENCH_PHYSICS_WALL:-1}" != 0 ]; then
  echo "== wall time per step (ms), interleaved slices"
  "$bench" --benchmark_min_time=1 2>/dev/null | grep -E "^physics/" |
    sed -E 's/^physics\/([a-z0-9]+)\/positionIterations:([0-9]+)\/manual_time.*chipmunk_ms=([0-9.e+-]+).*kinetra_ms=([0-9.e+-]+).*ratio=([0-9.e+-]+).*/\1 \2 \4 \3 \5/' |
    tee "$out/wall.txt" |
    awk '{ printf "%-12s pos %s  kinetra %8.4f  chipmunk %8.4f  ratio %.3f\n", $1, $2, $3, $4, $5 }'
fi

echo "== instructions per step (callgrind)"
runs=()
for scene in $scenes; do
  runs+=("kinetra,$scene,1" "kinetra,$scene,8" "chipmunk,$scene,1")
done
count() {
  local file="$out/cg.$1"
  valgrind --tool=callgrind --callgrind-out-file="$file" --toggle-collect='*measured*Steps*' \
    "$bench" --callgrind="$1" >/dev/null 2>"$file.log"
  awk '/^(summary|totals):/ { print $2; exit }' "$file" >"$file.total"
}
export -f count
export out bench
printf '%s\n' "${runs[@]}" | xargs -P "$jobs" -I{} bash -c 'count {}'
per_step() { echo $(( $(cat "$out/cg.$1.total") / steps )); }
for scene in $scenes; do
  chipmunk=$(per_step "chipmunk,$scene,1")
  for pos in 1 8; do
    kinetra=$(per_step "kinetra,$scene,$pos")
    awk -v s="$scene" -v p="$pos" -v k="$kinetra" -v c="$chipmunk" \
      'BEGIN { printf "%-12s pos %s  kinetra %10d  chipmunk %10d  ratio %.3f\n", s, p, k, c, k / c }'
  done
done

echo "== growth from 210 to 820 boxes (pyramid40 / pyramid20)"
for pos in 1 8; do
  k=$(awk -v a="$(per_step "kinetra,pyramid40,$pos")" -v b="$(per_step "kinetra,pyramid20,$pos")" 'BEGIN { printf "%.2f", a / b }')
  c=$(awk -v a="$(per_step chipmunk,pyramid40,1)" -v b="$(per_step chipmunk,pyramid20,1)" 'BEGIN { printf "%.2f", a / b }')
  line="pos $pos  instructions: kinetra x$k  chipmunk x$c"
  if [ -s "$out/wall.txt" ]; then
    line="$line  wall: $(awk -v p="$pos" '$2 == p { t[$1 "k"] = $3; t[$1 "c"] = $4 }
      END { printf "kinetra x%.2f  chipmunk x%.2f", t["pyramid40k"] / t["pyramid20k"], t["pyramid40c"] / t["pyramid20c"] }' "$out/wall.txt")"
  fi
  echo "$line"
done

echo "== end-state digests (this engine)"
"$bench" --fingerprint 2>/dev/null | grep -v -E "^(Initializing|Compile)"
