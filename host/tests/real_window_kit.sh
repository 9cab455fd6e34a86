# What the real-window test scripts share: Xvfb on a private session bus, scratch and home folders
# removed at the end, the stand-in services, an installed home folder, the loop that drives the
# test flavour by its "probe" lines, and another program beside the window (x_test_client's own
# window with the keyboard focus, or its grab of a key). Sourced by the test scripts once they have
# set `here` (this folder) and `shots`, and `x_client` where they use another program.

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# rerun_in_xvfb BUS ARGS...: unless it runs there already, runs the script again with ARGS under
# Xvfb (1440×900) on a private session bus: BUS "bare" starts no services there, which keeps the
# user's own keyring out of the test's reach; "services" lets the test start a keyring of its own.
rerun_in_xvfb() {
  local bus=$1 config=()
  shift
  [ -z "${KESTO_INSIDE_XVFB:-}" ] || return 0
  [ "$bus" = services ] || config=(--config-file="$here/bus_without_services.conf")
  KESTO_INSIDE_XVFB=1 exec dbus-run-session "${config[@]}" -- xvfb-run -a -s "-screen 0 1440x900x24" bash "$0" "$@"
}

# The window the script started in the background, if any; stopped when the script ends.
pid=""
# What else the script started, for it to define; stopped first when the script ends.
on_cleanup() { :; }

# use_scratch: makes SHOTS, `work` (a scratch folder) and `home` (an empty home folder: HOME, with
# the XDG folders unset so that they fall under it). Whatever ends the script then stops what it
# started (on_cleanup, the window, the stand-in, the other programs) and removes both folders,
# unless KESTO_KEEP_WORK is set.
use_scratch() {
  mkdir -p "$shots"
  work=$(mktemp -d) home=$(mktemp -d)
  export HOME=$home
  unset XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME
  trap end_scratch EXIT
}

end_scratch() {
  on_cleanup
  stop_window
  stop_standin
  stop_others
  if [ -n "${KESTO_KEEP_WORK:-}" ]; then echo "kept: $work $home"; else rm -rf "$work" "$home"; fi
}

# The window's page and network processes outlive it briefly and still write into its home.
stop_window() {
  local helpers="" helper
  [ -n "$pid" ] || return 0
  helpers=$(pgrep -P "$pid" || true)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for helper in $helpers; do timeout 5 tail --pid="$helper" -f /dev/null || true; done
  pid=""
}

standin_pid="" standin_url=""

# start_standin KEY LOG [DELTA_MS]: the stand-in services on a free port, answering KEY; sets
# standin_url once they listen, or ends the test.
start_standin() {
  local repo
  repo=$(cd "$here/../.." && pwd)
  : >"$2" # read at once below, before the stand-in may have opened it
  env KESTO_STANDIN_PORT=0 KESTO_STANDIN_KEY="$1" ${3:+KESTO_STANDIN_DELTA_MS=$3} \
    "$repo/node_modules/.bin/tsx" "$repo/standin/main.ts" >"$2" 2>&1 &
  standin_pid=$!
  for _ in $(seq 200); do
    standin_url=$(sed -n 's/^Stand-in Bridge at \(http[^ ]*\).*/\1/p' "$2")
    [ -n "$standin_url" ] && return
    sleep 0.1
  done
  echo "FAIL the stand-in did not start"
  cat "$2"
  exit 1
}

stop_standin() {
  [ -n "$standin_pid" ] || return 0
  kill "$standin_pid" 2>/dev/null || true
  wait "$standin_pid" 2>/dev/null || true
  standin_pid=""
}

# make_installed HOME: the engine's files in place, so the window goes straight to the main screen.
make_installed() {
  mkdir -p "$1/.local/bin" "$1/.hermes/profiles/kesto/skills/kesto" "$1/.hermes/profiles/kesto/plugins/kesto_business"
  touch "$1/.local/bin/hermes"
}

# The probe's lines beyond "snap" and "not-ok", for the script to define: on_probe_line LABEL LINE.
on_probe_line() { :; }

# drive_probe LABEL LOG SECONDS COMMAND...: runs the test flavour, at most SECONDS, and acts on
# its lines, each kept in LOG: a screenshot for "snap NAME", a failure for "not-ok", another
# program's window in front for "focus-other" (the keys it gets logged to $work/other.log), the rest
# through on_probe_line.
drive_probe() {
  local label=$1 log=$2 seconds=$3 line
  shift 3
  : >"$log"
  while IFS= read -r line; do
    echo "$line" >>"$log"
    case "$line" in
      "probe snap "*) sleep 0.5; import -window root "$shots/${line#probe snap }.png" ;;
      "probe not-ok "*) fail "[$label] ${line#probe not-ok }" ;;
      "probe focus-other") focus_other "$work/other.log" ;;
      *) on_probe_line "$label" "$line" ;;
    esac
  done < <(timeout "$seconds" "$@" 2>>"$log")
}

# expect_reported LABEL LOG NAME...: every NAME was reported ok in LOG.
expect_reported() {
  local label=$1 log=$2 name
  shift 2
  for name in "$@"; do grep -qx "probe ok $name" "$log" || fail "[$label] $name was not reported"; done
}

# run_probe LABEL NAME...: runs the test flavour ($probe) once, with what the script exported,
# and checks that every NAME was reported ok.
run_probe() {
  local label=$1
  shift
  drive_probe "$label" "$shots/$label.log" 90 "$probe"
  expect_reported "$label" "$shots/$label.log" "$@"
}

# write_probe FILE PROBE LINES: the page script of the test flavour in FILE: the probe kit, LINES
# (what the probe is told before it starts), then PROBE.
write_probe() {
  { cat "$here/probe_kit.js"; printf '%s\n' "$3"; cat "$2"; } >"$1"
}

other_pids=() other_window=""

# start_other LOG ARGS...: starts x_test_client with ARGS and waits for its first line in LOG,
# "ready [WINDOW]" or why not.
start_other() {
  local log=$1
  shift
  "$x_client" "$@" >"$log" 2>&1 &
  other_pids+=("$!")
  for _ in $(seq 50); do [ -s "$log" ] && break; sleep 0.1; done
}

# focus_other LOG: maps the other program's window and gives it the keyboard focus; it logs every
# key that reaches it to LOG.
focus_other() {
  start_other "$1" window
  other_window=$(sed -n 's/^ready //p' "$1")
}

# Whether the keyboard focus is still on the other program's window.
focus_stayed_on_other() { [ -n "$other_window" ] && [ "$(xdotool getwindowfocus)" = "$other_window" ]; }

stop_others() {
  local pid
  for pid in "${other_pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  other_pids=() other_window=""
}
