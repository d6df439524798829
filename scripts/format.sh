#!/usr/bin/env bash
# Formats every C++ source of the tree in place with clang-format.
# With --check it changes nothing and fails, listing the files, when any is unformatted.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h' '*.c')
if [ "${1:-}" = "--check" ]; then
  bad=()
  for f in "${files[@]}"; do
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
  done
  if [ ${#bad[@]} -gt 0 ]; then
    printf 'Unformatted (run scripts/format.sh):\n'; printf '  %s\n' "${bad[@]}"
    exit 1
  fi
  exit 0
fi
printf '%s\0' "${files[@]}" | xargs -0 -P"$(nproc)" -n 20 clang-format -i
