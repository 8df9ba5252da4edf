#!/bin/sh
# Runs a screen reader's session in a D-Bus session of its own, with a home,
# settings and runtime folder of its own: the accessibility bus, the screen
# reader's settings and the speech server belong to this run alone, and
# nothing it switches on (accessibility in the desktop settings) outlives it.
#   screen-reader.sh before|after PROGRAM DATA_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d "${TMPDIR:-/tmp}/korvan-reader-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
# Debian's AT-SPI bindings and the screen reader exist only for the system's Python.
dbus-run-session -- /usr/bin/python3 "$here/screen_reader.py" "$@"
