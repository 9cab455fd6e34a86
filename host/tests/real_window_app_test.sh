#!/usr/bin/env bash
# The window as a desktop application under Xvfb: it carries its application id as WM_CLASS; a
# second launch, made while another program has the focus, hands over to the running window,
# which comes to the front with the focus, and ends at once with status 0, leaving one window;
# closing the window ends the process. Then the test flavour's page process is killed: twice a
# minute apart, the main screen comes back each time saying it restarted; twice within 30 s, a
# plain page tells why, and its Reload button brings the main screen back.
# Usage: real_window_app_test.sh RELEASE_EXECUTABLE PROBE_EXECUTABLE SHOTS X_TEST_CLIENT APP_ID
set -euo pipefail
release=$1 probe=$2 shots=$3 x_client=$4 app_id=$5
here=$(cd "$(dirname "$0")" && pwd)

source "$here/real_window_kit.sh"
# A private session bus: the one instance is looked for there, not on the user's own.
rerun_in_xvfb bare "$@"
use_scratch

# The visible windows of the application, by the class it sets.
app_windows() { xdotool search --onlyvisible --classname "^${app_id//./\\.}\$" 2>/dev/null || true; }

# The first of them, waited for up to $1 tries of 0.2 s, in app_window.
wait_for_app_window() {
  app_window=""
  for _ in $(seq "$1"); do
    app_window=$(app_windows | head -n1)
    [ -n "$app_window" ] && return 0
    sleep 0.2
  done
  return 1
}

HOME=$home "$release" >"$work/first.log" 2>&1 &
pid=$!
wait_for_app_window 100 || { fail "[identity] no window with the class $app_id"; cat "$work/first.log"; exit 1; }
window=$app_window
wm_class=$(xprop -id "$window" WM_CLASS)
[ "$wm_class" = "WM_CLASS(STRING) = \"$app_id\", \"$app_id\"" ] || fail "[identity] $wm_class"

focus_other "$work/other.log"
focus_stayed_on_other || fail "[second-launch] the other program did not get the focus"
started=$(date +%s%N)
status=0
timeout 20 "$release" >"$work/second.log" 2>&1 || status=$?
took=$((($(date +%s%N) - started) / 1000000))
[ "$status" -eq 0 ] || fail "[second-launch] ended with status $status: $(cat "$work/second.log")"
echo "second launch ended in $took ms"
sleep 1
import -window root "$shots/second-launch.png"
count=$(app_windows | wc -l)
[ "$count" -eq 1 ] || fail "[second-launch] $count windows"
kill -0 "$pid" 2>/dev/null || fail "[second-launch] the first window ended"
focused=$(xdotool getwindowfocus)
[ "$focused" = "$window" ] || fail "[second-launch] the focus is on $focused, not the window $window"

"$x_client" close "$window"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$pid" 2>/dev/null; then
  fail "[close] the process outlived its window"
else
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "[close] ended with status $status"
fi

# The process that draws the test flavour's page, ended as a crash would end it. The engine may
# keep other page processes beside it (a spare one, or one of an earlier load), which draw
# nothing: the one drawing the page runs a compositor thread.
kill_page_process() {
  local window_pid="" candidate page_pid=""
  # This run's window: its probe script is in this run's own folder.
  for candidate in $(pgrep -x -f "$probe"); do
    grep -qzx "KESTO_PROBE_SCRIPT=$work/probe.js" /proc/"$candidate"/environ 2>/dev/null && window_pid=$candidate
  done
  [ -n "$window_pid" ] || { fail "[recovery] no window process"; return; }
  for candidate in $(pgrep -P "$window_pid" -f WebKitWebProcess); do
    echo "recovery: page process $candidate, threads $(sort /proc/"$candidate"/task/*/comm 2>/dev/null | uniq -c | tr -s ' \n' ' ')"
    grep -qs Compositor /proc/"$candidate"/task/*/comm && page_pid=$candidate
  done
  [ -n "$page_pid" ] || { fail "[recovery] no page process draws the page"; return; }
  echo "recovery: ending $page_pid"
  kill -KILL "$page_pid"
  killed_at=$(date +%s)
}

# What each load shows decides the next step: a kill, a minute after the last one, then one at
# once; the plain page follows, and its Reload. The window is found once, at the first load: a
# page load keeps it, while the engine's own windows inside it come and go, which can make a
# search of every window fail on the way.
shown=()
killed_at=0 app_window=""
on_probe_line() {
  case "$2" in
    "probe shown "*)
      shown+=("${2#probe shown }")
      case ${#shown[@]} in
        1) wait_for_app_window 50 || fail "[recovery] no window with the class $app_id"
           sleep 1; kill_page_process ;;
        2) sleep $((killed_at + 61 - $(date +%s))); kill_page_process ;;
        3) sleep 1; kill_page_process ;;
        5) [ -z "$app_window" ] || "$x_client" close "$app_window" ;;
      esac ;;
  esac
}
make_installed "$home"
start_standin recovery "$work/standin.log"
write_probe "$work/probe.js" "$here/real_window_recovery_probe.js" \
  "const recoveryTest = {\"standin\": \"$standin_url\", \"key\": \"recovery\"};"
drive_probe recovery "$shots/recovery.log" 200 env KESTO_PROBE_SCRIPT="$work/probe.js" "$probe"
expected="main fresh,main restarted,main restarted,recovery,main fresh"
[ "$(IFS=,; echo "${shown[*]}")" = "$expected" ] || fail "[recovery] shown: ${shown[*]}, not $expected"
expect_reported recovery "$shots/recovery.log" main-screen-connected recovery-page-says-why

echo "screenshots: $shots"
[ "$failures" -eq 0 ]
