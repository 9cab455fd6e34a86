#!/usr/bin/env bash
# Opens the window; starts the stand-in services first when nothing answers at the Bridge address.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${KESTO_STANDIN_PORT:-8643}
standin_pid=""
if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  # tsx itself, not npx: npx does not pass the stop signal on, which would leave the stand-in running.
  node_modules/.bin/tsx standin/main.ts &
  standin_pid=$!
  trap 'kill "$standin_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
  done
fi
build/kesto
