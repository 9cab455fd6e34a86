#!/usr/bin/env bash
# Voice in the built window under Xvfb, against the stand-in, with a real microphone: a private
# PulseAudio whose default source plays espeak-ng speech and whose default sink is recorded.
# Cases: push-to-talk (a tone, then speech), the global talk key held while another program has
# the focus, a hands-free recording after a wake, the wake channel's stream, and the spoken reply.
# The stand-in keeps what it is sent; the uploads and the wake stream are measured against the
# signals played (how much of the tone, from when; how closely the loudness follows the speech),
# and the message sent must be what the stand-in's recogniser reads from the latest upload, with
# about as many of the words as it reads from the clean file. Each case gets its own window and
# its own PulseAudio, stopped when it ends.
# Usage: real_window_voice_test.sh PROBE_EXECUTABLE SHOTS X_TEST_CLIENT
set -euo pipefail
probe=$1 shots=$2 x_client=$3
here=$(cd "$(dirname "$0")" && pwd)

source "$here/real_window_kit.sh"
rerun_in_xvfb bare "$@"
use_scratch
cli="" pulse_dir="" floor_pid="" cli_pid="" listener_pid="" poller_pid=""

stop_pulse() {
  local pid
  if [ -n "$cli_pid" ]; then exec {cli}>&-; fi
  for pid in "$floor_pid" "$cli_pid" "$listener_pid" "$poller_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  done
  floor_pid="" cli_pid="" listener_pid="" poller_pid=""
  if [ -n "$pulse_dir" ]; then
    XDG_RUNTIME_DIR=$pulse_dir pactl exit 2>/dev/null || true
    for _ in $(seq 50); do [ -S "$pulse_dir/pulse/native" ] || break; sleep 0.1; done
    rm -rf "$pulse_dir"
    pulse_dir=""
  fi
}
on_cleanup() { stop_pulse; }

# The microphone hears "mic"'s monitor; the window plays into "spk". As root PulseAudio needs -n
# (no default configuration) and its modules named. "mic" takes the signals' own 16 kHz mono, so
# the microphone hears them unchanged. Like a real microphone it is never idle: a faint noise
# streams into it (the recogniser reads synthetic speech steadily only over some noise). The
# signals, kept in the server, play over it at once when asked on the command line held open,
# where starting a player would take its time. The sound server and what plays into it run ahead
# of the busy machine's other work, as a desktop's sound server does.
start_pulse() {
  unset PULSE_SERVER
  pulse_dir=$(mktemp -d)
  export XDG_RUNTIME_DIR=$pulse_dir
  nice -n -15 pulseaudio -n --daemonize=yes --exit-idle-time=-1 --log-target=stderr \
    --load=module-native-protocol-unix --load=module-cli-protocol-unix \
    --load="module-null-sink sink_name=spk" --load="module-null-sink sink_name=mic rate=16000 channels=1" \
    --load="module-remap-source master=mic.monitor source_name=vmic" 2>>"$work/pulse.log"
  pactl set-default-source vmic
  pactl set-default-sink spk
  pactl upload-sample "$work/tone.wav" tone >/dev/null
  pactl upload-sample "$work/speech.wav" speech >/dev/null
  sox -n -r 16000 -c 1 -b 16 -e signed -t raw - synth 900 whitenoise vol 0.002 2>/dev/null |
    nice -n -15 pacat -d mic --raw --format=s16le --rate=16000 --channels=1 --latency-msec=20 &
  floor_pid=$!
  exec {cli}> >(exec nice -n -15 pacmd >/dev/null 2>&1)
  cli_pid=$!
  # A desktop's sound server has been running for long when the microphone is first pressed; a
  # fresh one takes most of a second to start the first recording from the virtual microphone
  # (every later one starts in some tens of milliseconds), so it records a moment first.
  { timeout 10 parec -d vmic --latency-msec=20 2>/dev/null || true; } | head -c 640 >/dev/null
}
play_signal() { echo "play-sample $1 mic" >&"$cli"; }

# The signals, 16 kHz mono: speech the stand-in's recogniser reads steadily, and a 1 kHz tone.
transcript="set a timer for ten minutes"
espeak-ng -v en-us+klatt -s 140 -w "$work/spoken.wav" -- "$transcript"
sox -D "$work/spoken.wav" -r 16000 -c 1 -b 16 "$work/speech.wav" pad 0.2 0.2
sox -n -r 16000 -c 1 -b 16 "$work/tone.wav" synth 3 sine 1000 vol 0.5
speech_ms=$(soxi -D "$work/speech.wav" | awk '{ printf "%d", $1 * 1000 }')

# How many of the sentence's words a transcript holds.
words_heard() {
  local word count=0
  for word in $transcript; do [[ " $1 " == *" $word "* ]] && count=$((count + 1)); done
  echo "$count"
}
# What the recogniser reads from a 16 kHz WAV, words separated by single spaces.
single_spaced() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
recognised() { pocketsphinx_continuous -infile "$1" -logfn /dev/null 2>/dev/null | single_spaced; }
latest_upload() { find "$work/audio" -name 'stt-*.wav' | sort | tail -n 1; }
# What the uploads' recognised words are held to: the clean file's, less one.
clean_words=$(words_heard "$(recognised "$work/speech.wav")")
echo "figure recogniser on the clean file: $clean_words of $(wc -w <<<"$transcript") words"

key="voice-$RANDOM$RANDOM"
export KESTO_STANDIN_AUDIO_DIR=$work/audio
start_standin "$key" "$work/standin.log"

# measure LABEL WHAT FILE: the recording against its signal, figures printed, limits checked.
measure() {
  local label=$1 what=$2 file=$3 figures
  [ -s "$file" ] || { fail "[$label] no recording to measure ($file)"; return; }
  if [ "$what" = tone ]; then
    figures=$(node "$here/real_window_voice_measure.mjs" tone "$file" 1000)
    echo "figure [$label] tone: $figures"
    # 95 % of it, its pitch within 2 %, beginning within 0.25 s of the recording's start; and
    # at most its first 50 ms missing (one 20 ms frame of measuring slack).
    node -e 'const m = JSON.parse(process.argv[1]);
      const whole = m.toneSeconds >= 0.95 * 3 && Math.abs(m.hz - 1000) <= 20 && m.startSeconds >= 0 && m.startSeconds <= 0.25;
      process.exit(whole && (m.startSeconds > 0 || m.toneSeconds >= 3 - 0.07) ? 0 : 1)' \
      "$figures" || fail "[$label] the upload does not hold the tone whole from its beginning: $figures"
  else
    figures=$(node "$here/real_window_voice_measure.mjs" envelope "$work/speech.wav" "$file")
    echo "figure [$label] $what: $figures"
    node -e 'process.exit(JSON.parse(process.argv[1]).correlation >= 0.8 ? 0 : 1)' "$figures" ||
      fail "[$label] the recording's loudness does not follow the speech: $figures"
  fi
}

# One case: a fresh home (installed, so the main screen shows), a fresh PulseAudio, the window
# driven by the probe; the PulseAudio is stopped again. The names after the case's are the checks
# that must be reported ok.
run_case() {
  local name=$1 home config
  shift
  local log="$shots/voice-$name.log"
  home=$(mktemp -d -p "$work")
  make_installed "$home"
  config=$(printf '{"standin":"%s","key":"%s","test":"%s","speechMs":%s,"transcript":"%s"}' \
    "$standin_url" "$key" "$name" "$speech_ms" "$transcript")
  write_probe "$work/probe-$name.js" "$here/real_window_voice_probe.js" "const voiceTest = $config;"
  start_pulse
  drive_probe "$name" "$log" 120 env HOME="$home" KESTO_PROBE_SCRIPT="$work/probe-$name.js" \
    KESTO_PROBE_EARLY_SCRIPT="$here/real_window_level_hook.js" "$probe"
  stop_pulse
  stop_others
  expect_reported "$name" "$log" "$@"
}

# CPU time (clock ticks) of this test's window process so far (other tests may run windows too).
host_cpu_ticks() {
  local pid
  for pid in $(pgrep -x kesto-probe); do
    grep -qz "^KESTO_PROBE_SCRIPT=$work/" "/proc/$pid/environ" 2>/dev/null || continue
    awk '{ print $14 + $15 }' "/proc/$pid/stat"
    return
  done
  echo 0
}
cpu_at_press=0 time_at_press=0

# The lines for the microphone, the speaker, the mouse and the keyboard.
on_probe_line() {
  local name=$1 line=$2 x y signal spk sent heard upload
  case "$line" in
    "probe press "*)
      read -r x y signal <<<"${line#probe press }"
      cpu_at_press=$(host_cpu_ticks) time_at_press=$(date +%s%N)
      # One process ahead of the others presses and, 150 ms on, starts the signal.
      nice -n -15 bash -c 'xdotool mousemove "$1" "$2" mousedown 1 sleep 0.15 && echo "play-sample $3 mic" >&"$4"' \
        press "$x" "$y" "$signal" "$cli" ;;
    "probe release "*)
      read -r x y <<<"${line#probe release }"
      xdotool mousemove "$x" "$y" mouseup 1
      # The window's own process captures and hands the blocks over; the page draws elsewhere.
      awk -v ticks=$(($(host_cpu_ticks) - cpu_at_press)) -v hz="$(getconf CLK_TCK)" -v ns=$(($(date +%s%N) - time_at_press)) \
        -v name="$name" 'BEGIN { printf "figure [%s] window process CPU while recording: %.1f %% of one core\n", name, 100 * ticks / hz / (ns / 1e9) }' ;;
    "probe speak")
      rm -f "$work/audio/wake.pcm"
      play_signal speech ;;
    "probe measure wake") measure "$name" wake "$work/audio/wake.pcm" ;;
    "probe measure "*)
      # The uploads are numbered in arrival order over all cases; the latest is the recording's.
      measure "$name" "${line#probe measure }" "$(latest_upload)" ;;
    "probe words "*)
      # The message is what the recogniser reads from the latest upload, and holds about as many
      # of the words as it reads from the clean file.
      sent=$(single_spaced <<<"${line#probe words }") heard=$(words_heard "$sent") upload=$(latest_upload)
      echo "figure [$name] recogniser on the upload: $heard of $(wc -w <<<"$transcript") words (\"$sent\")"
      [ "$heard" -ge $((clean_words - 1)) ] ||
        fail "[$name] the message \"$sent\" holds $heard of the words, the clean file $clean_words"
      [ "$sent" = "$(recognised "$upload")" ] ||
        fail "[$name] the message \"$sent\" is not what the recording reads: \"$(recognised "$upload")\" ($upload)" ;;
    "probe listen")
      timeout 40 parec -d spk.monitor --rate=16000 --channels=1 --format=s16le >"$work/speaker.raw" &
      listener_pid=$!
      spk=$(pactl list short sinks | awk '$2 == "spk" { print $1 }')
      for _ in $(seq 200); do pactl list short sink-inputs | awk -v spk="$spk" '$2 == spk'; sleep 0.2; done \
        >"$work/speaker-streams.txt" 2>/dev/null &
      poller_pid=$! ;;
    "probe key-down "*) xdotool keydown "${line#probe key-down }" ;;
    "probe key-up "*)
      xdotool keyup "${line#probe key-up }"
      focus_stayed_on_other || fail "[$name] the focus left the other program's window" ;;
    "probe figure "*) echo "figure [$name] ${line#probe figure }" ;;
  esac
}

# The reply was heard: a playback stream on "spk" while it spoke, and sound on its monitor.
speaker_heard_reply() {
  local peak
  [ -s "$work/speaker-streams.txt" ] || fail "[speech] no playback stream appeared on the speaker sink"
  peak=$(sox -t raw -r 16000 -e signed -b 16 -c 1 "$work/speaker.raw" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
  echo "figure [speech] speaker peak ${peak:-none}"
  awk -v peak="${peak:-0}" 'BEGIN { exit !(peak > 0.05) }' || fail "[speech] the speaker stayed silent (peak ${peak:-none})"
}

# KESTO_VOICE_CASES="a b" runs only those cases, when working on one.
selected() { [[ -z "${KESTO_VOICE_CASES:-}" || " $KESTO_VOICE_CASES " == *" $1 "* ]]; }

selected push-to-talk && run_case push-to-talk main-screen mic-button recording-1 nothing-understood recording-2 message-sent
selected global-key && run_case global-key main-screen talk-key-bound recording-opens message-sent reply-synthesised \
  sent-once window-not-raised no-notice
selected hands-free && run_case hands-free main-screen wake-listening recording-opens message-sent ends-after-speech ends-by-itself wav-uploads
selected wake-stream && run_case wake-stream main-screen wake-listening key-first frames-16k frames-not-silent
selected speech && run_case speech main-screen wake-listening reply-synthesised level-meter-moves && speaker_heard_reply

echo "screenshots: $shots"
[ "$failures" -eq 0 ]
