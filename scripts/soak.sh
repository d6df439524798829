#!/usr/bin/env bash
# Soak run of the game: 60 s on a private X server (xvfb-run) with scripted
# keys (thrust, turns, Space), then Escape. Passes when the game exits with
# 0, its standard error holds no sanitizer report, and its resident memory
# after 60 s is within 5 % of that after 10 s.
#
#   scripts/soak.sh [build-dir]      (default build/release; the game must be built)
#
# Under xvfb-run it starts itself again with the display set.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
seconds=${SOAK_SECONDS:-60}
game=$(realpath "$build/vexmoor")
[ -x "$game" ] || { echo "soak: $game is not built"; exit 1; }

if [ -z "${SOAK_INSIDE_XVFB:-}" ]; then
  SOAK_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi

log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

(cd data && exec "$game" >"$log/stdout" 2>"$log/stderr") &
pid=$!
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Vexmoor$' >/dev/null 2>&1 && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done

# One round of play is about 2 s: thrust, turn both ways, proxy boxes on and off.
play_round() {
  xdotool keydown Up; sleep 0.6; xdotool keyup Up
  xdotool keydown Left; sleep 0.3; xdotool keyup Left
  xdotool keydown Up keydown Right; sleep 0.4; xdotool keyup Right keyup Up
  xdotool key space; sleep 0.3; xdotool key space
  sleep 0.3
}

start=$(date +%s)
rss10=""
while kill -0 "$pid" 2>/dev/null; do
  now=$(( $(date +%s) - start ))
  [ -z "$rss10" ] && [ "$now" -ge 10 ] && rss10=$(rss "$pid")
  [ "$now" -ge "$seconds" ] && break
  play_round >/dev/null 2>&1 || true
done
rss60=$(rss "$pid" 2>/dev/null || echo "")
xdotool key Escape >/dev/null 2>&1 || true
status=0
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "soak: the game did not end on Escape"; kill -KILL "$pid"; status=1
fi
wait "$pid" && code=0 || code=$?

fail() { echo "soak: $*"; status=1; }
[ "$code" -eq 0 ] || fail "exit status $code"
if grep -qE "ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:" "$log/stderr"; then
  fail "sanitizer report:"; grep -E -A20 "Sanitizer|runtime error:" "$log/stderr" | head -60
fi
if [ -z "$rss10" ] || [ -z "$rss60" ]; then
  fail "the game did not run for $seconds s"
else
  growth=$(awk -v a="$rss10" -v b="$rss60" 'BEGIN { printf "%.1f", (b - a) * 100 / a }')
  echo "soak: resident memory ${rss10} kB after 10 s, ${rss60} kB after $seconds s (${growth} %)"
  awk -v g="$growth" 'BEGIN { exit !(g > 5.0 || g < -5.0) }' && fail "resident memory changed by more than 5 %"
fi
if [ "$status" -ne 0 ]; then
  echo "--- stdout"; tail -20 "$log/stdout"; echo "--- stderr"; tail -40 "$log/stderr"
else
  echo "soak: passed"
fi
exit "$status"
