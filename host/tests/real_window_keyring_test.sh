#!/usr/bin/env bash
# The built window keeps its API key in the system keyring: a key entered in the connection sheet
# is saved to a real Secret Service (gnome-keyring-daemon on a private session bus, unlocked with a
# test password), the next start connects with it at once, and no file under the temporary home
# folder, the web view's storage included, holds the key in the clear. With the keyring locked
# (and no unlock prompt to be shown here) the window opens without the key and says why, a save
# then costs the key nothing, and once the keyring is unlocked again the key is back. Screenshots
# land in SHOTS.
# Usage: real_window_keyring_test.sh PROBE_EXECUTABLE SHOTS
set -euo pipefail
probe=$1 shots=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/real_window_kit.sh"
rerun_in_xvfb services "$@"
use_scratch
chmod 700 "$home"
export XDG_RUNTIME_DIR=$home
printf 'test-password' | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
make_installed "$home"

key="kr-$(head -c 9 /dev/urandom | od -An -tx1 | tr -d ' \n')-keyring"
start_standin "$key" "$work/standin.log" 5
write_probe "$work/probe.js" "$here/real_window_keyring_probe.js" \
  "window.kestoProbeStandin = {\"url\": \"$standin_url\", \"key\": \"$key\"};"
export KESTO_PROBE_SCRIPT="$work/probe.js"

run_probe keyring-first-start sheet-shown key-in-keyring stored-without-key connected
run_probe keyring-next-start connected-after-restart no-sheet-after-restart still-stored-without-key settings-open \
  no-storage-notice key-masked

gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
  --method org.freedesktop.Secret.Service.Lock "['/org/freedesktop/secrets/aliases/default']" >/dev/null
run_probe keyring-locked-start main-screen-without-sheet key-not-yet-available saved-while-locked
printf 'test-password' | gnome-keyring-daemon --replace --unlock --components=secrets >/dev/null 2>&1
run_probe keyring-unlocked-start connected-after-restart no-sheet-after-restart still-stored-without-key

# The keyring's own file is encrypted; nothing else may hold the key.
ls "$home/.local/share/kesto" >/dev/null 2>&1 || fail "the web view kept no storage under $home/.local/share/kesto"
if found=$(grep -rlaF -- "$key" "$home" "$shots"/keyring-*.log); then fail "the key is in the clear in: $found"; fi

echo "screenshots: $shots"
[ "$failures" -eq 0 ]
