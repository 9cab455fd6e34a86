#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each one: "short" for a few seconds (make test), "long"
# for several minutes each (make fuzz). Prints the executions each target reached.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-short}
case "$mode" in
  short) seconds=5 ;;
  long) seconds=${KESTO_FUZZ_SECONDS:-300} ;;
  *) echo "usage: scripts/fuzz.sh short|long" >&2; exit 2 ;;
esac

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

for target in setup_line request_path key_combination page_call; do
  work=$(mktemp -d)
  cp host/fuzz/corpus/"$target"/* "$work"/
  log=$(mktemp)
  if ! build/fuzz/host/fuzz/fuzz_"$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix=build/fuzz/"$target"- "$work" >"$log" 2>&1; then
    tail -40 "$log"
    rm -rf "$work" "$log"
    echo "fuzz_$target: FAILED (see the input saved under build/fuzz/)" >&2
    exit 1
  fi
  runs=$(awk '/stat::number_of_executed_units/{print $2}' "$log")
  echo "fuzz_$target: $runs executions in ${seconds}s, no crash"
  rm -rf "$work" "$log"
done
