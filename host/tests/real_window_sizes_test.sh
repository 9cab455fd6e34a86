#!/usr/bin/env bash
# The built window at the smallest size it allows (980 × 640) under Xvfb: the main screen, the team
# overlay, a specialist's windows, the mission panel, the sources panel, the add-source form and the
# voice settings are shot for looking at; the pills stay clear of the command bar and the chat input
# clear of the voice bar and the rail; and every select (mission business, source category,
# add-source type, microphone) is drawn dark, its text readable: the lightest and darkest pixels
# behind its text, read from the screen, differ by a contrast ratio of at least 4.5. Screenshots
# land in SHOTS.
# Usage: real_window_sizes_test.sh PROBE_EXECUTABLE SHOTS
set -euo pipefail
probe=$1 shots=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/real_window_kit.sh"
rerun_in_xvfb bare "$@"
use_scratch
make_installed "$home"

start_standin real-window-sizes "$work/standin.log" 5
write_probe "$work/probe.js" "$here/real_window_sizes_probe.js" \
  "window.kestoProbeStandin = {\"url\": \"$standin_url\", \"key\": \"real-window-sizes\"};"
export KESTO_PROBE_SCRIPT="$work/probe.js"

# contrast_of IMAGE: the contrast ratio of its lightest and darkest pixels, by their relative luminance.
contrast_of() {
  convert "$1" -alpha off -depth 8 -format %c histogram:info:- |
    sed -n 's/.*srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p' |
    awk 'function lin(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4 }
      { l = 0.2126 * lin($1) + 0.7152 * lin($2) + 0.0722 * lin($3)
        if (NR == 1 || l < lo) lo = l; if (NR == 1 || l > hi) hi = l }
      END { printf "%.2f\n", (hi + 0.05) / (lo + 0.05) }'
}

on_probe_line() {
  local label=$1 line=$2 width height name x y w h ratio
  case "$line" in
    "probe resize "*)
      read -r width height <<<"${line#probe resize }"
      xdotool search --sync --onlyvisible --name '^Kesto$' windowsize "$width" "$height" ;;
    "probe contrast "*)
      read -r name x y w h <<<"${line#probe contrast }"
      import -window root -crop "${w}x${h}+${x}+${y}" +repage "$shots/sizes-select-$name.png"
      ratio=$(contrast_of "$shots/sizes-select-$name.png")
      echo "select $name contrast $ratio" >>"$shots/sizes.log"
      awk -v r="$ratio" 'BEGIN { exit !(r >= 4.5) }' || fail "[$label] the $name select's text stands at contrast $ratio" ;;
  esac
}

drive_probe sizes "$shots/sizes.log" 240 "$probe"
expect_reported sizes "$shots/sizes.log" connected resized pills-clear windows-in chat-input-free operator-open \
  business-select sources-open category-select add-source-open type-select voice-tab microphone-select

echo "screenshots: $shots"
[ "$failures" -eq 0 ]
