#!/usr/bin/env bash
# Installs whatever the build, the tests and the demo need; does nothing when all is present.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libbrotli-dev nlohmann-json3-dev libgtest-dev libsecret-1-dev
  nodejs npm
  xvfb xauth xdotool imagemagick procps x11-utils
  dpkg-dev lintian appstream desktop-file-utils
  chromium espeak-ng sox fonts-dejavu-core fonts-symbola
  pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio dbus-daemon gnome-keyring libglib2.0-bin
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  pocketsphinx pocketsphinx-en-us
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# A Node.js from elsewhere (with its own npm) serves as well as Debian's.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/#nodejs/}"); missing=("${missing[@]/#npm/}")
  read -r -a missing <<<"${missing[*]}"
fi

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  # Another install (a second checkout's setup) may hold the package lock: wait for it.
  lock=(-o DPkg::Lock::Timeout=600)
  $sudo apt-get "${lock[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" install -y -qq "${missing[@]}"
fi

# npm ci wipes node_modules, so only run it when the lockfile changed since the last install.
stamp=node_modules/.kesto-lock
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi
