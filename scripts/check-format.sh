#!/usr/bin/env bash
# Checks that the host's C++ sources follow .clang-format; with --fix, reformats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(find host -name '*.cpp' -o -name '*.h' | sort)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${sources[@]}"
else
  clang-format --dry-run -Werror "${sources[@]}"
fi
