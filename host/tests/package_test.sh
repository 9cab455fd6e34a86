#!/usr/bin/env bash
# The Debian package as a user gets it: built with CPack from the release build, it holds the
# application and nothing of the tests or benchmarks, declares its runtime dependencies, passes
# desktop-file-validate, appstreamcli and lintian without errors; its contents, unpacked into a
# temporary root, start under Xvfb from there (resources found beside the installed executable)
# and show the main screen. Lintian's warnings are printed.
# Usage: package_test.sh BUILD_DIR SHOTS APP_ID
set -euo pipefail
build=$1 shots=$2 app_id=$3
here=$(cd "$(dirname "$0")" && pwd)

source "$here/real_window_kit.sh"
rerun_in_xvfb bare "$@"
use_scratch

cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/package/*.deb)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
cat "$work/files"

for wanted in ./usr/bin/kesto ./usr/share/kesto/resources/setup.sh "./usr/share/applications/$app_id.desktop" \
  "./usr/share/metainfo/$app_id.metainfo.xml" "./usr/share/icons/hicolor/48x48/apps/$app_id.png" \
  "./usr/share/icons/hicolor/256x256/apps/$app_id.png" ./usr/share/doc/kesto/copyright; do
  grep -qx "$wanted" "$work/files" || fail "[contents] $wanted is missing"
done
if grep -E 'probe|bench|test' "$work/files"; then fail "[contents] test or benchmark files are packaged"; fi
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for wanted in libgtk-3-0 libwebkit2gtk-4.1-0 libsecret-1-0 gstreamer1.0-pulseaudio gstreamer1.0-plugins-good; do
  [[ "$depends" == *"$wanted"* ]] || fail "[depends] $wanted is not declared"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "[desktop-entry] not valid"
appstreamcli validate --no-net --explain "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "[metainfo] not valid"
lintian --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 || true
echo "lintian:"
cat "$work/lintian.log"
if grep -q '^E:' "$work/lintian.log"; then fail "[lintian] errors"; fi

# The installed copy, from the temporary root, with a home where the engine is in place.
make_installed "$home"
"$root/usr/bin/kesto" >"$work/window.log" 2>&1 &
pid=$!
# The main screen's world fills the middle with green dots; the setup screen's middle is grey text.
green_share() {
  convert "$1" -gravity center -crop 300x200+0+0 +repage -fx '(g - r) > 0.15 ? 1 : 0' -format '%[fx:mean]' info:
}
main_screen=0
for _ in $(seq 60); do
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || break
  import -window root "$shots/installed-window.png"
  share=$(green_share "$shots/installed-window.png")
  if awk -v s="$share" 'BEGIN { exit !(s > 0.05) }'; then main_screen=1; break; fi
done
kill -0 "$pid" 2>/dev/null || { fail "[installed] the window exited early"; cat "$work/window.log"; }
[ "$main_screen" -eq 1 ] || fail "[installed] the main screen did not show (green share $share)"
window=$(xdotool search --onlyvisible --classname "^${app_id//./\\.}\$" | head -n1 || true)
[ -n "$window" ] || fail "[installed] no visible window of class $app_id"
# The window's icon comes from the installed resources. Read whole before matching: a grep -q on
# xprop's pipe stops reading at the match, and xprop, still drawing the icon, ends on a broken pipe.
icon=$(xprop -id "$window" _NET_WM_ICON 2>&1 || true)
[[ "$icon" == *'Icon (128 x 128)'* ]] || fail "[installed] the window has no icon from share/kesto"

echo "screenshots: $shots"
[ "$failures" -eq 0 ]
