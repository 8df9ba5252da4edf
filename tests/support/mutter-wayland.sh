#!/bin/sh
# Runs headless tests on Qt's Wayland platform under Mutter, GNOME's
# compositor, headless with one virtual output: a runtime folder, a session
# bus and a system bus of this run's own; no Xwayland.
#   mutter-wayland.sh TEST_PROGRAM [ARGUMENTS...]
set -eu
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvan-mutter.XXXXXX")
chmod 700 "$scratch"
system_bus=
trap '[ -n "$system_bus" ] && kill "$system_bus" 2>/dev/null; rm -rf "$scratch"' EXIT
export XDG_RUNTIME_DIR="$scratch" HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_SESSION_TYPE=wayland
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP
# Mutter wants a system bus (logind); one of the run's own answers without
# one of the machine's services.
dbus-daemon --session --address="unix:path=$scratch/system_bus_socket" --nofork --nopidfile >/dev/null 2>&1 &
system_bus=$!
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/system_bus_socket"
dbus-run-session -- sh -c '
  mutter --wayland --headless --no-x11 --virtual-monitor 1024x768 --wayland-display korvan-mutter \
    >"$XDG_RUNTIME_DIR/mutter.log" 2>&1 &
  mutter=$!
  i=0
  until [ -S "$XDG_RUNTIME_DIR/korvan-mutter" ]; do
    i=$((i + 1))
    if [ $i -gt 300 ] || ! kill -0 "$mutter" 2>/dev/null; then
      echo "mutter-wayland.sh: Mutter did not start; its log:" >&2
      cat "$XDG_RUNTIME_DIR/mutter.log" >&2
      exit 1
    fi
    sleep 0.05
  done
  rc=0
  WAYLAND_DISPLAY=korvan-mutter QT_QPA_PLATFORM=wayland "$@" || rc=$?
  kill "$mutter" 2>/dev/null || true
  wait "$mutter" 2>/dev/null || true
  exit $rc
' sh "$@"
