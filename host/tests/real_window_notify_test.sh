#!/usr/bin/env bash
# Desktop notifications of the window under Xvfb, on a private session bus whose notification
# service is a fake that records what it gets. With another program in front, an approval the
# stand-in asks for shows as a notification with its description and Approve / Always / Deny;
# pressing "Approve" there answers it at the stand-in; one answered in the window is withdrawn;
# clicking one brings the window back with the chat open.
# Usage: real_window_notify_test.sh PROBE_EXECUTABLE SHOTS X_TEST_CLIENT APP_ID
set -euo pipefail
probe=$1 shots=$2 x_client=$3 app_id=$4
here=$(cd "$(dirname "$0")" && pwd)

source "$here/real_window_kit.sh"
rerun_in_xvfb bare "$@"
use_scratch
server_pid=""
on_cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
}
record=$work/notifications.jsonl

# The system's own Python, which has the GObject bindings the fake service is written with.
/usr/bin/python3 "$here/fake_notification_server.py" "$record" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 50); do grep -q '^ready' "$work/server.log" && break; sleep 0.1; done
grep -q '^ready' "$work/server.log" || { echo "FAIL the fake notification service did not start"; cat "$work/server.log"; exit 1; }

# notification N FIELD: FIELD of the Nth notification sent, as JSON, once it is there (10 s at most).
notification() {
  /usr/bin/python3 - "$record" "$1" "$2" <<'EOF'
import json, sys, time
path, index, field = sys.argv[1], int(sys.argv[2]), sys.argv[3]
for _ in range(100):
    sent = [entry for entry in map(json.loads, open(path)) if entry["call"] == "Notify"]
    if len(sent) >= index:
        print(json.dumps(sent[index - 1][field]))
        sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
EOF
}

# invoke N KEY_OR_LABEL: presses an action of the Nth notification, as the desktop would.
invoke() {
  local id
  id=$(notification "$1" id) || { fail "[notify] no notification $1 to press"; return; }
  gdbus call --session --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications \
    --method app.kesto.test.Notifications.Invoke "$id" "$2" >/dev/null || fail "[notify] cannot press $2 on $1"
}

# The stand-in's record of approval answers, as "choice" words.
answers() {
  curl -s -H "Authorization: Bearer notify" "$standin_url/_control/approvals" | /usr/bin/python3 -c 'import json,sys; print(" ".join(a["choice"] for a in json.load(sys.stdin)))'
}

app_window() { xdotool search --onlyvisible --classname "^${app_id//./\\.}\$" 2>/dev/null | head -n1 || true; }

on_probe_line() {
  case "$2" in
    "probe asked 1")
      summary=$(notification 1 summary) || { fail "[notify] nothing sent for the first approval"; return; }
      [ "$summary" = '"Kesto waits for your approval"' ] || fail "[notify] summary $summary"
      body=$(notification 1 body)
      [ "$body" = '"Send the weekly revenue report to the Telegram channel?"' ] || fail "[notify] body $body"
      labels=$(notification 1 actions | /usr/bin/python3 -c 'import json,sys; print(",".join(a["label"] for a in json.load(sys.stdin)))')
      [ "$labels" = ",Approve,Always,Deny" ] || fail "[notify] action labels $labels"
      invoke 1 Approve
      for _ in $(seq 100); do [ "$(answers)" = "once" ] && break; sleep 0.1; done
      [ "$(answers)" = "once" ] || fail "[notify] the stand-in got the answers: $(answers)" ;;
    "probe answered 2")
      local second
      second=$(notification 2 id) || { fail "[notify] nothing sent for the second approval"; return; }
      for _ in $(seq 100); do grep -q "\"call\": \"CloseNotification\", \"id\": $second}" "$record" && break; sleep 0.1; done
      grep -q "\"call\": \"CloseNotification\", \"id\": $second}" "$record" ||
        fail "[notify] the notification of the approval answered in the window stayed"
      [ "$(answers)" = "once once" ] || fail "[notify] the stand-in got the answers: $(answers)" ;;
    "probe asked 3")
      focus_stayed_on_other || fail "[notify] the other program lost the focus before the click"
      invoke 3 default ;;
    "probe done")
      window=$(app_window)
      [ "$(xdotool getwindowfocus)" = "$window" ] || fail "[notify] the click left the focus on $(xdotool getwindowfocus)"
      "$x_client" close "$window" ;;
  esac
}

make_installed "$home"
start_standin notify "$work/standin.log"
write_probe "$work/probe.js" "$here/real_window_notify_probe.js" \
  "const notifyTest = {\"standin\": \"$standin_url\", \"key\": \"notify\"};"
drive_probe notify "$shots/notify.log" 150 env KESTO_PROBE_SCRIPT="$work/probe.js" "$probe"
expect_reported notify "$shots/notify.log" connected window-in-the-background approval-1-waits \
  answered-from-the-notification approval-2-waits answered-in-the-window approval-3-waits chat-closed-before-the-click \
  click-opens-the-chat click-brings-the-window-back
grep -q '^probe done' "$shots/notify.log" || fail "[notify] the probe did not finish"

cp "$record" "$shots/notifications.jsonl"
echo "what the notification service got:"
cat "$record"
echo "screenshots: $shots"
[ "$failures" -eq 0 ]
