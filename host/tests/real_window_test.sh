#!/usr/bin/env bash
# The built window under Xvfb with a temporary home folder: the embedded page loads, the setup
# screen asks the host, the bundled setup script runs and its progress reaches the page, and on
# the next start (now installed, local storage kept) the main screen shows at once, talks to the
# stand-in services, keeps the host's limits, moves the window only by its drag regions and hears
# the global talk key while another program has the focus. The release executable is started
# too, to see it opens the same window. Screenshots land in SHOTS.
# Usage: real_window_test.sh PROBE_EXECUTABLE RELEASE_EXECUTABLE SHOTS X_TEST_CLIENT
set -euo pipefail
probe=$1 release=$2 shots=$3 x_client=$4
here=$(cd "$(dirname "$0")" && pwd)

source "$here/real_window_kit.sh"
rerun_in_xvfb bare "$@"
use_scratch
fresh=$(mktemp -d -p "$work")

# The stand-in services on a free port; the probe learns their address from a line put before it.
start_standin real-window "$work/standin.log" 5
write_probe "$work/probe.js" "$here/real_window_probe.js" \
  "window.kestoProbeStandin = {\"url\": \"$standin_url\", \"key\": \"real-window\"};"
export KESTO_PROBE_SCRIPT="$work/probe.js"

# The lines for real pointer and keyboard input.
on_probe_line() {
  local label=$1 line=$2 x y to_x to_y keys
  case "$line" in
    "probe click "*) read -r x y <<<"${line#probe click }"; xdotool mousemove "$x" "$y" click 1 ;;
    "probe drag "*)
      read -r x y to_x to_y <<<"${line#probe drag }"
      to_x=${to_x:-$((x + 72))} to_y=${to_y:-$((y + 48))}
      xdotool mousemove "$x" "$y" mousedown 1
      for step in 1 2 3 4 5 6; do
        xdotool mousemove "$((x + (to_x - x) * step / 6))" "$((y + (to_y - y) * step / 6))"
        sleep 0.05
      done
      xdotool mouseup 1 ;;
    "probe hold "*)
      # Held long enough for the keyboard to repeat; the window must stay behind the other one.
      read -r keys <<<"${line#probe hold }"
      xdotool keydown "$keys"
      sleep 1
      import -window root "$shots/talk-key-held.png"
      sleep 0.5
      xdotool keyup "$keys"
      focus_stayed_on_other || fail "[$label] the focus left the other program's window" ;;
  esac
}

run_probe first-start host-object state-missing unknown-command-rejected setup-screen-ready install-button \
  setup-done-event progress-events done-payload screen-shows-done screen-shows-percent state-after
# Another program holds Ctrl+Alt+T as its shortcut, with exactly those modifiers.
start_other "$work/grabber.log" grab t ctrl alt
grep -qx ready "$work/grabber.log" || { echo "FAIL the other program could not grab its key"; exit 1; }
run_probe second-start host-object state-installed main-screen-at-once channels-hidden-from-page \
  frame-scripts-blocked frames-reach-no-host channels-hidden-from-frames subframe-call-refused foreign-frame-refused clipboard-write-on-click clipboard-read-refused connected \
  chat-open reply-shown reply-drag-selects-text reply-drag-keeps-window panel-open panel-surface-found \
  panel-drag-keeps-window world-surface-found click-reaches-page drag-moves-window drag-is-no-click \
  talk-key-on talk-key-one-hold talk-key-not-raised talk-key-taken
# The key was the host's alone: the focused program saw its modifiers go down, never the Space.
if grep -q "space" "$work/other.log"; then
  fail "[second-start] the focused program received the talk key: $(grep -c space "$work/other.log") events"
fi

# The release build reads nothing of the above; it must open its window and paint the page
# (many colours in the middle of the screen rather than an empty frame).
HOME=$fresh "$release" >/dev/null 2>&1 &
pid=$!
painted=0
for _ in $(seq 40); do
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || break
  import -window root "$shots/release-window.png"
  colours=$(convert "$shots/release-window.png" -gravity center -crop 400x300+0+0 -format %k info:)
  if [ "$colours" -gt 16 ]; then painted=1; break; fi
done
kill -0 "$pid" 2>/dev/null || fail "[release] the window exited early"
[ "$painted" -eq 1 ] || fail "[release] the page was not painted"

echo "screenshots: $shots"
[ "$failures" -eq 0 ]
