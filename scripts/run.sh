#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it from its data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then
  echo "vexmoor needs an X display and DISPLAY is not set; without a screen run it on a virtual one: xvfb-run -a -s '-screen 0 1024x768x24' bash scripts/run.sh" >&2
  exit 1
fi
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)" --target vexmoor
cd data
exec ../build/release/vexmoor "$@"
