# Another program beside the window, for the real-window tests: x_test_client's own window with
# the keyboard focus, or its grab of a key. Sourced by the test scripts, which set x_client to
# the executable and call stop_others when they end.
other_pids=() other_window=""

# start_other LOG ARGS...: starts x_test_client with ARGS and waits for its first line in LOG,
# "ready [WINDOW]" or why not.
start_other() {
  local log=$1; shift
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
