#!/usr/bin/env bash
# Installs the assistant's engine from the bundle's core folder (the first argument) into the
# home folder, speaking the STEP/DONE/FAIL protocol on standard output. Safe to run again after
# an interruption: each piece is put in place atomically and pieces already in place are kept.
set -uo pipefail

core=${1:-}
pause=${KESTO_SETUP_PAUSE:-0.4}

step() {
  echo "STEP|$1|$2"
  sleep "$pause"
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

[ -n "${HOME:-}" ] || fail "Your home folder is unknown (HOME is not set)."
bin="$HOME/.local/bin"
profile="$HOME/.hermes/profiles/kesto"

step 2 "Checking the bundle"
for piece in bin/hermes skills/kesto plugins/kesto_business; do
  [ -e "$core/$piece" ] || fail "Kestora files are missing from the app bundle ($piece)."
done

step 12 "Preparing folders in your home folder"
mkdir -p "$bin" "$profile/skills" "$profile/plugins" || fail "Could not create folders under $HOME."

step 30 "Installing the hermes command"
place "$core/bin/hermes" "$bin/hermes" && chmod 755 "$bin/hermes" || fail "Could not install the hermes command."

step 50 "Creating the kesto profile"
if [ ! -e "$profile/profile.yaml" ]; then
  printf 'name: kesto\nskills: [kesto]\nplugins: [kesto_business]\n' >"$profile/profile.yaml.partial" &&
    mv "$profile/profile.yaml.partial" "$profile/profile.yaml" || fail "Could not create the kesto profile."
fi

step 68 "Adding the Kesto skill"
place "$core/skills/kesto" "$profile/skills/kesto" || fail "Could not add the Kesto skill."

step 84 "Adding the business plug-in"
place "$core/plugins/kesto_business" "$profile/plugins/kesto_business" || fail "Could not add the business plug-in."

step 96 "Checking the installation"
"$bin/hermes" --version >/dev/null 2>&1 || fail "The hermes command does not start."

echo "STEP|100|Installed"
echo "DONE|Kestora is installed."
