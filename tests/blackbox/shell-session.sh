#!/bin/sh
# Runs one desktop shell's game in a room of its own: a mount namespace with
# a /tmp of its own and a network namespace of its own, so that the X
# display the shell's Xwayland or Xvfb picks, and its abstract sockets,
# belong to this run alone, and a process namespace whose end ends every
# process left in it; a home, runtime folder, session bus and system
# bus of its own. Everything the run started ends with it.
#   shell-session.sh gnome-wayland|gnome-x11|kwin-wayland|kwin-xwayland PROGRAM DATA_DIR [PICTURES_DIR]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ "${KORVAN_SHELL_ROOM:-}" != 1 ]; then
  export KORVAN_SHELL_ROOM=1
  exec unshare --mount --net --pid --fork --kill-child --mount-proc "$0" "$@"
fi
mount --make-rprivate /
# The tree may itself lie under /tmp (a clone made there): the room's /tmp
# gets the folders the run reads from and writes to bound in from the
# machine's /tmp, still reachable through fd 3 once the new one covers it
# (taken as it is: canonicalised, the path would name the new /tmp).
exec 3</tmp
mount -t tmpfs -o mode=1777 tmpfs /tmp
for path in "$here" "${2:-}" "${3:-}" "${4:-${KORVAN_SHELL_PICTURES:-}}"; do
  case "$path" in
    /tmp/?*)
      name=${path#/tmp/}
      name=${name%%/*}
      [ -e "/tmp/$name" ] && continue
      if [ -d "/proc/self/fd/3/$name" ]; then mkdir "/tmp/$name"; else : >"/tmp/$name"; fi
      mount --no-canonicalize --bind "/proc/self/fd/3/$name" "/tmp/$name"
      ;;
  esac
done
exec 3<&-
mkdir -m 1777 /tmp/.X11-unix /tmp/.ICE-unix
ip link set lo up 2>/dev/null || true
home=$(mktemp -d /tmp/korvan-shell-home.XXXXXX)
mkdir -m 700 "$home/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" TMPDIR=/tmp
unset DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS AT_SPI_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY \
  XAUTHORITY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP
# The shells want a system bus (logind, accounts); one of the run's own
# answers without one of the machine's services.
dbus-daemon --session --address="unix:path=$XDG_RUNTIME_DIR/system_bus_socket" --nofork --nopidfile \
  >/dev/null 2>&1 &
system_bus=$!
trap 'kill $system_bus 2>/dev/null || true' EXIT
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/system_bus_socket"
# Debian's GObject bindings exist only for the system's Python.
dbus-run-session -- /usr/bin/python3 "$here/shell_player.py" "$@"
