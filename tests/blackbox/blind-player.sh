#!/bin/sh
# Runs the blind player's game in a D-Bus session of its own, so that the
# accessibility bus it starts belongs to this run alone.
#   blind-player.sh PROGRAM DATA_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# Debian's AT-SPI bindings exist only for the system's Python.
exec dbus-run-session -- /usr/bin/python3 "$here/blind_player.py" "$@"
