#!/usr/bin/env bash
# A sound server for one test or benchmark: PipeWire, its session manager
# and a null sink named "testsink", in a runtime folder of their own.
#   tools/pipewire-session.sh FOLDER [nosink | pulse | headset SERVER MS]
# Run it inside `dbus-run-session`. FOLDER (made private, 0700) becomes the
# server's XDG_RUNTIME_DIR; a client reaches the server with
# PIPEWIRE_RUNTIME_DIR=FOLDER. With "nosink" the server has no output at
# all, as on a machine whose only card is gone. With "pulse" it also serves
# the Pulse protocol (pipewire-pulse) on FOLDER/pulse/native. With "headset"
# the default sink is instead a tunnel of MS milliseconds' latency to the
# Pulse server SERVER ("unix:PATH"), as a wireless headset is a sink of long
# latency: what it plays comes out of that server. The server's process id goes
# to FOLDER/pipewire.pid. Once the sink is there the script writes
# FOLDER/ready; it then stays until it gets SIGTERM or SIGINT, or until the
# process that started it has gone, and takes the server down with it.
set -u
dir=${1:?usage: pipewire-session.sh FOLDER}
mkdir -p "$dir"
chmod 700 "$dir"
export XDG_RUNTIME_DIR=$dir PIPEWIRE_RUNTIME_DIR=$dir
unset PIPEWIRE_REMOTE
starter=$PPID

children=()
finish() {
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  exit 0
}
trap finish TERM INT HUP

pipewire >"$dir/pipewire.log" 2>&1 &
children+=($!)
echo $! >"$dir/pipewire.pid"
for _ in $(seq 200); do [ -S "$dir/pipewire-0" ] && break; sleep 0.025; done
wireplumber >"$dir/wireplumber.log" 2>&1 &
children+=($!)

# The sink is made once the server answers.
for _ in $(seq 200); do pw-cli info 0 >/dev/null 2>&1 && break; sleep 0.025; done
if [ "${2:-}" = nosink ]; then
  touch "$dir/ready"
  while kill -0 "$starter" 2>/dev/null; do sleep 0.2 & wait $!; done
  finish
fi
pw-cli create-node adapter '{ factory.name=support.null-audio-sink node.name=testsink
  media.class=Audio/Sink object.linger=true audio.position=[FL FR] }' >"$dir/sink.log" 2>&1
for _ in $(seq 200); do
  pw-cli ls Node 2>/dev/null | grep -q 'node.name = "testsink"' && break
  sleep 0.025
done
sink=testsink
if [ "${2:-}" = pulse ]; then
  # The graph keeps its period when a Pulse client asks for another: a
  # switch while the recorder runs cuts a few milliseconds out of what it
  # records.
  pw-metadata -n settings 0 clock.force-quantum 1024 >/dev/null
  pipewire-pulse >"$dir/pipewire-pulse.log" 2>&1 &
  children+=($!)
  for _ in $(seq 200); do [ -S "$dir/pulse/native" ] && break; sleep 0.025; done
elif [ "${2:-}" = headset ]; then
  # A module loaded through pw-cli lives as long as that pw-cli.
  sink=headset
  mkfifo "$dir/tunnel.in"
  pw-cli <"$dir/tunnel.in" >"$dir/tunnel.log" 2>&1 &
  children+=($!)
  exec 9>"$dir/tunnel.in"
  server=${3:?headset needs a server} latency=${4:?headset needs a latency}
  echo "load-module libpipewire-module-pulse-tunnel { tunnel.mode=sink pulse.server.address=\"$server\" pulse.latency=$latency stream.props={ node.name=headset media.class=Audio/Sink audio.position=[FL FR] } }" >&9
  for _ in $(seq 200); do
    pw-cli ls Node 2>/dev/null | grep -q 'node.name = "headset"' && break
    sleep 0.025
  done
  pw-metadata 0 default.configured.audio.sink '{ "name": "headset" }' Spa:String:JSON >/dev/null
fi
# The session manager makes the sink the default once it knows it.
for _ in $(seq 200); do
  pw-metadata 0 default.audio.sink 2>/dev/null | grep -q "\"$sink\"" && break
  sleep 0.025
done
touch "$dir/ready"

while kill -0 "$starter" 2>/dev/null; do sleep 0.2 & wait $!; done
finish
