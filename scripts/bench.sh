#!/usr/bin/env bash
# Runs every benchmark under bench/ and prints its figures; a failing benchmark never fails the run.
cd "$(dirname "$0")/.."
for b in bench/*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || echo "(benchmark $(basename "$b") did not finish: exit $?)"
  echo
done
