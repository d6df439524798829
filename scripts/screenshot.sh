#!/usr/bin/env bash
# Takes the README's screenshot, docs/screenshot.png: the game on a private
# X server (xvfb-run), captured once the camera shows the planet beside the
# ships; then Escape ends it.
#
#   scripts/screenshot.sh [build-dir]      (default build/release; the game must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
game=$(realpath "$build/vexmoor")
[ -x "$game" ] || { echo "screenshot: $game is not built"; exit 1; }

if [ -z "${SHOT_INSIDE_XVFB:-}" ]; then
  SHOT_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi

out=docs/screenshot.png
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd data && exec "$game" >"$tmp/stdout" 2>"$tmp/stderr") &
pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Vexmoor$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "screenshot: the game window did not appear"; kill "$pid"; exit 1; }

# Pixels of a colour "r,g,b" (each channel within 2) in a picture, from ImageMagick's histogram.
count() {
  convert "$1" -format %c histogram:info:- | awk -v want="$2" '
    BEGIN { split(want, w, ",") }
    { c = $2; gsub(/[()]/, "", c); split(c, p, ",")
      if (p[1] - w[1] <= 2 && w[1] - p[1] <= 2 && p[2] - w[2] <= 2 && w[2] - p[2] <= 2 && p[3] - w[3] <= 2 && w[3] - p[3] <= 2) {
        sub(":", "", $1); n += $1 } }
    END { print n + 0 }'
}

# The planet's fill (0.125, 0.225, 0.125) and a ship's (0.225, 0.225, 0.225).
shot=""
for _ in $(seq 150); do
  import -window "$window" "$tmp/shot.png"
  if [ "$(count "$tmp/shot.png" 32,57,32)" -gt 500 ] && [ "$(count "$tmp/shot.png" 57,57,57)" -gt 300 ]; then
    shot="$tmp/shot.png"
    break
  fi
  sleep 0.2
done
xdotool key Escape
wait "$pid" || true
[ -n "$shot" ] || { echo "screenshot: the planet did not come into view"; exit 1; }
cp "$shot" "$out"
echo "screenshot: $out"
