#!/usr/bin/env bash
# Opens the window; starts the stand-in services first when nothing answers at the Bridge address.
# With --dev, the development window shows the interface from the Vite dev server instead.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${KESTO_STANDIN_PORT:-8643}
executable=build/kesto
children=()
trap 'kill "${children[@]}" 2>/dev/null || true' EXIT

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# The binaries themselves, not npx: npx does not pass the stop signal on.
start_and_wait() {
  local wait_port=$1; shift
  "$@" &
  children+=($!)
  for _ in $(seq 100); do answers "$wait_port" && return; sleep 0.1; done
}

if [ "${1:-}" = "--dev" ]; then
  executable=build/dev/host/app/bin/kesto
  start_and_wait 1420 node_modules/.bin/vite --config ui/vite.config.ts
fi
answers "$port" || start_and_wait "$port" node_modules/.bin/tsx standin/main.ts
"$executable"
