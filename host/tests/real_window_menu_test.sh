#!/usr/bin/env bash
# The window's web view as an application's, not a browser's, under Xvfb with real input: a
# right-click on the world shows no menu; one on the chat input holding text shows the editing
# items only; a file dragged from another program and dropped on the window reaches the page and
# leaves it where it is.
# Usage: real_window_menu_test.sh PROBE_EXECUTABLE SHOTS
set -euo pipefail
probe=$1 shots=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/real_window_kit.sh"
rerun_in_xvfb bare "$@"
use_scratch
source_pid=""
on_cleanup() {
  if [ -n "$source_pid" ]; then kill "$source_pid" 2>/dev/null || true; wait "$source_pid" 2>/dev/null || true; fi
}

menus=()
on_probe_line() {
  local x y name before after
  case "$2" in
    "probe rightclick "*)
      read -r name x y <<<"${2#probe rightclick }"
      before=$(xdotool search --onlyvisible --name '.*' 2>/dev/null | wc -l)
      xdotool mousemove "$x" "$y" click 3
      sleep 1
      after=$(xdotool search --onlyvisible --name '.*' 2>/dev/null | wc -l)
      import -window root "$shots/menu-$name.png"
      menus+=("$name $((after - before))")
      case "$name" in
        world) [ "$after" -eq "$before" ] || fail "[menu] $((after - before)) windows appeared on the world" ;;
        *) [ "$after" -gt "$before" ] || fail "[menu] no menu appeared on the $name point" ;;
      esac
      xdotool key Escape
      [ "$name" = world ] || { sleep 0.3; xdotool key Escape; } ;;
    "probe dropfile "*)
      read -r x y <<<"${2#probe dropfile }"
      echo "a file to drop" >"$work/dropped.txt"
      /usr/bin/python3 "$here/file_drag_source.py" "$work/dropped.txt" >"$work/source.log" 2>&1 &
      source_pid=$!
      for _ in $(seq 50); do grep -q '^ready' "$work/source.log" && break; sleep 0.1; done
      sleep 0.5
      xdotool mousemove 40 40 mousedown 1
      for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove "$((40 + (x - 40) * step / 10))" "$((40 + (y - 40) * step / 10))"
        sleep 0.1
      done
      sleep 0.3
      import -window root "$shots/menu-drop.png"
      xdotool mouseup 1
      grep -q '^ready' "$work/source.log" || fail "[drop] the drag source did not start: $(cat "$work/source.log")" ;;
  esac
}

make_installed "$home"
start_standin menu "$work/standin.log"
write_probe "$work/probe.js" "$here/real_window_menu_probe.js" "const menuTest = {\"standin\": \"$standin_url\", \"key\": \"menu\"};"
drive_probe menu "$shots/menu.log" 120 env KESTO_PROBE_SCRIPT="$work/probe.js" "$probe"
expect_reported menu "$shots/menu.log" connected world-point escape-after-world-click chat-open \
  chat-closed-after-menu drag-reached-page drop-kept-page
printf 'menu windows: %s\n' "${menus[@]}"
# The items the window kept after each right-click, in order.
shown_items=$(awk '/^probe rightclick /{name=$3; items[name]="none"; order[++n]=name} /^probe context-menu/{sub(/^probe context-menu ?/, ""); items[name]=$0} END{for(i=1;i<=n;i++) print order[i] ": " items[order[i]]}' "$shots/menu.log")
echo "$shown_items"
[ "$shown_items" = "world: none
editable: cut copy paste select-all" ] || fail "[menu] items kept: $shown_items"
echo "screenshots: $shots"
[ "$failures" -eq 0 ]
