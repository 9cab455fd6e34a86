#!/usr/bin/env bash
# Installs the assistant's engine from the bundle's core folder (the first argument) into the
# home folder, speaking the STEP/DONE/FAIL protocol on standard output. Safe to run again after
# an interruption: each piece is put in place atomically and pieces already in place are kept.
# A hermes command that this setup did not place is the user's own and is never touched.
set -uo pipefail

core=${1:-}
# Tests may slow the run down to watch or interrupt it; it never waits otherwise.
pause=${KESTO_SETUP_PAUSE:-0}

step() {
  echo "STEP|$1|$2"
  if [ "$pause" != 0 ]; then sleep "$pause" 9<&-; fi
}

fail() {
  echo "FAIL|$1"
  exit 1
}

# Copies into a sibling first and renames, so that a copy cut short never looks complete.
place() {
  local source=$1 target=$2
  if [ -e "$target" ] && diff -rq "$source" "$target" >/dev/null 2>&1; then
    return 0
  fi
  rm -rf "$target.partial" &&
    cp -R "$source" "$target.partial" &&
    rm -rf "$target" &&
    mv "$target.partial" "$target"
}

fingerprint() { sha256sum <"$1" | cut -d' ' -f1; }

[ -n "${HOME:-}" ] || fail "Your home folder is unknown (HOME is not set)."
bin="$HOME/.local/bin"
command="$bin/hermes"
profile="$HOME/.hermes/profiles/kesto"
# What the command held when this setup placed it: a command that still holds it is ours to update.
placed_record="$profile/.placed-hermes.sha256"

# One run at a time per home folder; the lock goes with the run, however it ends.
exec 9<"$HOME" || fail "Your home folder $HOME cannot be opened."
flock -n 9 || fail "Setup is already running for this home folder. Wait for it to finish, then try again."

step 2 "Checking the bundle"
for piece in bin/hermes skills/kesto plugins/kesto_business; do
  [ -e "$core/$piece" ] || fail "Kestora files are missing from the app bundle ($piece)."
done

step 12 "Preparing folders in your home folder"
for folder in "$HOME/.local" "$bin" "$HOME/.hermes" "$HOME/.hermes/profiles" "$profile" "$profile/skills" \
  "$profile/plugins" "$profile/skills/kesto" "$profile/plugins/kesto_business"; do
  if [ -e "$folder" ] && [ ! -d "$folder" ]; then
    fail "$folder is a file where setup needs a folder. Move or rename that file, then run setup again."
  fi
done
for file in "$command" "$profile/profile.yaml"; do
  if [ -d "$file" ]; then
    fail "$file is a folder where setup needs a file. Move or rename that folder, then run setup again."
  fi
done
mkdir -p "$bin" "$profile/skills" "$profile/plugins" || fail "Could not create folders under $HOME."

own_command() {
  [ -f "$command" ] && [ ! -L "$command" ] || return 1
  cmp -s "$core/bin/hermes" "$command" && return 0
  [ -f "$placed_record" ] && [ "$(fingerprint "$command")" = "$(cat "$placed_record")" ]
}

engine_kept=
if [ -e "$command" ] || [ -L "$command" ]; then
  own_command || engine_kept=1
fi
if [ -n "$engine_kept" ]; then
  step 30 "Keeping your own hermes command"
else
  step 30 "Installing the hermes command"
  place "$core/bin/hermes" "$command" && chmod 755 "$command" || fail "Could not install the hermes command."
fi

step 50 "Creating the kesto profile"
if [ ! -e "$profile/profile.yaml" ]; then
  printf 'name: kesto\nskills: [kesto]\nplugins: [kesto_business]\n' >"$profile/profile.yaml.partial" &&
    mv "$profile/profile.yaml.partial" "$profile/profile.yaml" || fail "Could not create the kesto profile."
fi
if [ -z "$engine_kept" ]; then
  fingerprint "$command" >"$placed_record.partial" && mv "$placed_record.partial" "$placed_record" ||
    fail "Could not create the kesto profile."
fi

step 68 "Adding the Kesto skill"
place "$core/skills/kesto" "$profile/skills/kesto" || fail "Could not add the Kesto skill."

step 84 "Adding the business plug-in"
place "$core/plugins/kesto_business" "$profile/plugins/kesto_business" || fail "Could not add the business plug-in."

if [ -n "$engine_kept" ]; then
  echo "STEP|100|Installed beside your own hermes command, which was left as it was"
else
  step 96 "Checking the installation"
  "$command" --version >/dev/null 2>&1 9<&- || fail "The hermes command does not start."
  echo "STEP|100|Installed"
fi
echo "DONE|Kestora is installed."
