# Sourced by the window benches.

# process_tree PID: PID and every process below it.
process_tree() {
  local child
  echo "$1"
  for child in $(pgrep -P "$1"); do process_tree "$child"; done
}

# tree_ticks PID: the CPU ticks (user + system) of PID's process tree.
tree_ticks() {
  local total=0 p
  for p in $(process_tree "$1"); do
    total=$((total + $(awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null || echo 0)))
  done
  echo "$total"
}
