#!/usr/bin/env bash
# Runs the keyring tests against a real Secret Service (gnome-keyring-daemon, its keyring unlocked
# with a test password) on a private session bus, then on a private bus where no service runs.
# Nothing of the user's own session or keyrings is touched.
set -euo pipefail
test_binary=$1
here=$(cd "$(dirname "$0")" && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 700 "$scratch"
export HOME=$scratch XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch
unset DISPLAY WAYLAND_DISPLAY

# The daemon leaves with the bus that dbus-run-session ends after the tests.
dbus-run-session -- bash -c '
  printf "test-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  exec "$1" --gtest_filter="WithService.*"' bash "$test_binary"

# The same daemon with its keyring locked; without a display the unlock prompt cannot be shown,
# which ends the prompt as dismissed.
dbus-run-session -- bash -c '
  printf "test-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  exec "$1" --gtest_filter="LockedService.*"' bash "$test_binary"

dbus-run-session --config-file="$here/bus_without_services.conf" -- "$test_binary" --gtest_filter='WithoutService.*'
