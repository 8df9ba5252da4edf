#!/usr/bin/env bash
# Sets up a Debian 12 or 13 machine for Korvan-Memo and then plays or tests it.
#   tools/dev.sh play   install what is missing, build, start the game
#   tools/dev.sh test   install what is missing, build, run every test
#   tools/dev.sh deps   only install what is missing
# Run it from anywhere; it works in the repository it lives in. It uses sudo
# for the package installation when not run as root.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

# The PulseAudio server of the sound tests is not installed (it conflicts
# with pipewire-alsa): tools/pulseaudio-session.sh downloads and unpacks it,
# and it needs libspeexdsp1 and libwrap0 beside what is here. PipeWire's own
# Pulse server and ALSA's pulse plugin (which adds no default device) are.
packages=(
  build-essential cmake pkg-config
  qt6-base-dev libjpeg62-turbo-dev libsndfile1-dev libasound2-dev
  libgtest-dev libgmock-dev
  fonts-open-sans fontconfig
  xvfb xdotool x11-utils imagemagick
  dbus dbus-daemon at-spi2-core python3-pyatspi
  orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng locales
  pipewire pipewire-bin pipewire-alsa wireplumber pipewire-pulse libasound2-plugins
  libspeexdsp1 libwrap0
  libx11-dev libxtst-dev
  mutter kwin-x11 kwin-style-breeze weston qt6-wayland
  dpkg-dev desktop-file-utils appstream librsvg2-bin lintian
  sway grim wtype libwayland-dev
  python3-gi gir1.2-gdkpixbuf-2.0 librsvg2-common libqt6svg6
  gnome-shell kwin-wayland xwayland libglib2.0-bin
)

# Where the releases name a package differently: Debian 13 ships Qt's SVG
# image plugin, which the icon tests load, in a package of its own.
release=$( . /etc/os-release 2>/dev/null && echo "${VERSION_ID:-}")
[ "$release" = 12 ] || packages+=(qt6-svg-plugins)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The PulseAudio server of the sound tests, downloaded now, while the
# package registry can be reached: the tests may run where it can't (CI's
# Debian 13 root runs them without a network). tools/pulseaudio-session.sh
# unpacks these files; without them it downloads them itself.
sound_server_packages=build/sound-servers/debs
fetch_sound_server_packages() {
  compgen -G "$sound_server_packages/pulseaudio_*.deb" >/dev/null && return 0
  mkdir -p "$sound_server_packages"
  echo "Downloading the PulseAudio packages of the sound tests into $sound_server_packages"
  (cd "$sound_server_packages" && apt-get download -q pulseaudio pulseaudio-utils libasound2-plugins) ||
    echo "tools/dev.sh: could not download the PulseAudio packages; the sound tests will try again" >&2
}

build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)"
}

case "${1:-}" in
  play)
    install_missing
    build
    exec ./build/app/korvan-memo
    ;;
  deps)
    install_missing
    fetch_sound_server_packages
    ;;
  test)
    install_missing
    fetch_sound_server_packages
    build
    # The black-box tests drive real window managers through X from outside;
    # they run after the others, each once: a failure is a failure.
    ctest --test-dir build --output-on-failure -LE blackbox
    ctest --test-dir build --output-on-failure -L blackbox
    ;;
  *)
    echo "usage: tools/dev.sh play|test|deps" >&2
    exit 2
    ;;
esac
