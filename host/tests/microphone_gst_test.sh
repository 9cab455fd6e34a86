#!/usr/bin/env bash
# Runs the GStreamer capture tests against a private PulseAudio whose default microphone, "room",
# is a null sink's monitor. Nothing of the user's own sound server is touched.
set -euo pipefail
test_binary=$1
here=$(cd "$(dirname "$0")" && pwd)
# The libraries' own leaks are told apart by their whole stacks, which fast unwinding cuts short.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$here/microphone_gst_test.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

scratch=$(mktemp -d)
export XDG_RUNTIME_DIR=$scratch HOME=$scratch
unset PULSE_SERVER
stop() {
  pactl exit 2>/dev/null || true
  rm -rf "$scratch"
}
trap stop EXIT
# As root PulseAudio needs -n (no default configuration) and its modules named.
pulseaudio -n --daemonize=yes --exit-idle-time=-1 --log-target=stderr \
  --load=module-native-protocol-unix --load="module-null-sink sink_name=speaker" \
  --load="module-remap-source master=speaker.monitor source_name=room" 2>"$scratch/pulse.log"
pactl set-default-source room
"$test_binary"
