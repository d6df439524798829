#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it from its data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)" --target vexmoor
cd data
exec ../build/release/vexmoor "$@"
