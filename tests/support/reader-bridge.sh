#!/bin/sh
# Runs headless tests on X with the window system's accessibility bridge
# listening: an X server, a D-Bus session and an accessibility bus of this
# run's own, as a desktop has them when a screen reader runs.
#   reader-bridge.sh TEST_PROGRAM [ARGUMENTS...]
set -eu
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvan-bridge.XXXXXX")
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$scratch"' EXIT
# The server picks a free display itself and writes its number.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
i=0
until [ -s "$scratch/display" ]; do
  i=$((i + 1))
  if [ $i -gt 200 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "reader-bridge.sh: the X server did not start" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
export DISPLAY=":$(cat "$scratch/display")" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY
dbus-run-session -- sh -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  launcher=$!
  i=0
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
          org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q "boolean true"; do
    i=$((i + 1))
    if [ $i -gt 200 ]; then echo "reader-bridge.sh: no accessibility bus" >&2; exit 1; fi
    sleep 0.05
  done
  rc=0
  "$@" || rc=$?
  kill "$launcher" 2>/dev/null || true
  exit $rc
' sh "$@"
