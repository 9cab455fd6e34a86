#!/usr/bin/env bash
# The built window keeps its API key in the system keyring: a key entered in the connection sheet
# is saved to a real Secret Service (gnome-keyring-daemon on a private session bus, unlocked with a
# test password), the next start connects with it at once, and no file under the temporary home
# folder, the web view's storage included, holds the key in the clear. Screenshots land in SHOTS.
# Usage: real_window_keyring_test.sh PROBE_EXECUTABLE SHOTS
set -euo pipefail
probe=$1 shots=$2
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

if [ -z "${KESTO_INSIDE_BUS:-}" ]; then
  KESTO_INSIDE_BUS=1 exec dbus-run-session -- xvfb-run -a -s "-screen 0 1440x900x24" bash "$0" "$@"
fi

mkdir -p "$shots"
home=$(mktemp -d) work=$(mktemp -d) standin=""
cleanup() {
  if [ -n "$standin" ]; then kill "$standin" 2>/dev/null || true; wait "$standin" 2>/dev/null || true; fi
  rm -rf "$home" "$work"
}
trap cleanup EXIT
chmod 700 "$home"
export HOME=$home XDG_RUNTIME_DIR=$home
unset XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME
printf 'test-password' | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
# Installed already: the window goes straight to the main screen.
mkdir -p "$home/.local/bin/hermes" "$home/.hermes/profiles/kesto/skills/kesto" \
  "$home/.hermes/profiles/kesto/plugins/kesto_business"

key="kr-$(head -c 9 /dev/urandom | od -An -tx1 | tr -d ' \n')-keyring"
KESTO_STANDIN_PORT=0 KESTO_STANDIN_KEY=$key KESTO_STANDIN_DELTA_MS=5 \
  "$repo/node_modules/.bin/tsx" "$repo/standin/main.ts" >"$work/standin.log" 2>&1 &
standin=$!
url=""
for _ in $(seq 150); do
  url=$(sed -n 's/^Stand-in Bridge at \(http[^ ]*\).*/\1/p' "$work/standin.log")
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { echo "FAIL the stand-in did not start"; cat "$work/standin.log"; exit 1; }
printf 'window.kestoProbeStandin = {"url": "%s", "key": "%s"};\n' "$url" "$key" >"$work/probe.js"
cat "$here/real_window_keyring_probe.js" >>"$work/probe.js"
export KESTO_PROBE_SCRIPT="$work/probe.js"

failures=0
run_probe() {
  local label=$1; shift
  local log="$shots/$label.log" line
  : >"$log"
  while IFS= read -r line; do
    echo "$line" >>"$log"
    case "$line" in
      "probe snap "*) sleep 0.5; import -window root "$shots/${line#probe snap }.png" ;;
      "probe not-ok "*) echo "FAIL [$label] ${line#probe not-ok }"; failures=$((failures + 1)) ;;
    esac
  done < <(timeout 90 "$probe" 2>>"$log")
  for name in "$@"; do
    if ! grep -qx "probe ok $name" "$log"; then
      echo "FAIL [$label] $name was not reported"
      failures=$((failures + 1))
    fi
  done
}

run_probe keyring-first-start sheet-shown key-in-keyring stored-without-key connected
run_probe keyring-next-start connected-after-restart no-sheet-after-restart still-stored-without-key settings-open \
  no-storage-notice key-masked

# The keyring's own file is encrypted; nothing else may hold the key.
if ! ls "$home/.local/share/kesto" >/dev/null 2>&1; then
  echo "FAIL the web view kept no storage under $home/.local/share/kesto"
  failures=$((failures + 1))
fi
if found=$(grep -rlaF -- "$key" "$home" "$shots"/keyring-*.log); then
  echo "FAIL the key is in the clear in: $found"
  failures=$((failures + 1))
fi

echo "screenshots: $shots"
[ "$failures" -eq 0 ]
