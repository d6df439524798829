#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it from its data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)"
if [ ! -x build/release/vexmoor ]; then
  # The libraries and the game's world are built; its main program is not yet.
  echo "Built the libraries, tests and benchmarks in build/release; the game's main program is not part of the tree yet."
  exit 0
fi
cd data
exec ../build/release/vexmoor "$@"
