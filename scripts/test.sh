#!/usr/bin/env bash
# Installs what is missing, checks the formatting (when clang-format is
# installed), builds everything and runs the whole test suite: once in an
# optimised build (then every test binary again in a random order, with the
# seed printed so a failing order can be repeated), once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

if command -v clang-format >/dev/null; then
  echo "== format check"
  bash scripts/format.sh --check
fi

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300
}

echo "== optimised build"
run_suite build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== every test binary once more, in a random order"
seed=$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))
for t in build/release/test_*; do
  [ -f "$t" ] && [ -x "$t" ] || continue
  echo "-- $t --gtest_shuffle --gtest_random_seed=$seed"
  (cd tests && "../$t" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1)
done

echo "== sanitizer build (ASan + UBSan)"
# Mesa and Xlib keep allocations until exit; leak reports would only show theirs.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DZQ_SANITIZE=ON -DZQ_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1"

echo "== game soak run (60 s under Xvfb, sanitizer build)"
# A small quarantine: the default 256 MB of freed blocks fills during the
# first minutes and would read as growing resident memory.
ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=16" bash scripts/soak.sh build/sanitize

echo "== fuzz targets (30 s each)"
bash scripts/fuzz.sh 30
