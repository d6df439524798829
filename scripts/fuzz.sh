#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang and runs each one for
# a bounded time, all at once; fails on any crash, hang, leak, out-of-memory
# or sanitizer report. Usage: scripts/fuzz.sh [seconds per target, default 30]
# The corpus each run grows is kept in build/fuzz/corpus/<name>, findings in
# build/fuzz/findings/<name>, the log in build/fuzz/logs/<name>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

if ! command -v clang++ >/dev/null; then
  if [ "${CI:-}" = true ]; then
    echo "clang++ is not installed (scripts/setup.sh installs it): cannot build the fuzz targets" >&2
    exit 1
  fi
  echo "clang++ is not installed: fuzz targets skipped"
  exit 0
fi

dir=build/fuzz
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZQ_FUZZ=ON >/dev/null
cmake --build "$dir" -j8 --target fuzz_targets

# Leaks count as findings (the image target suppresses those inside DevIL).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

pids=()
names=()
for src in tests/fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  mkdir -p "$dir/corpus/$name" "$dir/findings/$name" "$dir/logs"
  seeds=tests/fuzz/corpus/$name
  # A hang is an input that takes over 10 s; no single allocation may pass 1 GiB.
  "$dir/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$dir/findings/$name/" \
    "$dir/corpus/$name" $( [ -d "$seeds" ] && echo "$seeds" ) >"$dir/logs/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz $name: $(grep -a -E '^#[0-9]+[[:space:]]+DONE' "$dir/logs/$name.log" | tail -1)"
  else
    failed=1
    echo "fuzz $name: FAILED (findings in $dir/findings/$name)" >&2
    tail -40 "$dir/logs/$name.log" >&2
  fi
done
exit $failed
