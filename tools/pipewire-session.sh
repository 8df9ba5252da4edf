#!/usr/bin/env bash
# A sound server for one test or benchmark: PipeWire, its session manager
# and a null sink named "testsink", in a runtime folder of their own.
#   tools/pipewire-session.sh FOLDER [nosink | pulse | headset SERVER MS]
# Run it inside `dbus-run-session`. FOLDER (made private, 0700) becomes the
# server's XDG_RUNTIME_DIR; a client reaches the server with
# PIPEWIRE_RUNTIME_DIR=FOLDER. With "nosink" the server has no output at
# all, as on a machine whose only card is gone. With "pulse" it also serves
# the Pulse protocol (pipewire-pulse) on FOLDER/pulse/native. With "headset"
# the default sink is instead a headset, a tunnel of MS milliseconds' latency
# to the Pulse server SERVER ("unix:PATH"), which tells its clients that
# latency, as a wireless headset is a sink of long latency that tells it:
# what it plays comes out of that server. The server's process id goes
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
  # A headset tells its clients its latency, as a wireless one does (the
  # codec's and the radio's delay on its port), so that a player can wait
  # for its sound to be heard. The tunnel is told its latency and declares
  # it on its port; PipeWire 1.4's drops it there as soon as the server sets
  # the other direction's latency on that port, and tells its clients none.
  # There a loopback sink in front of the tunnel declares the latency
  # instead. PipeWire 0.3's loopback declares none: which way the headset is
  # made is tried on a loopback of its own first, not assumed.
  # A module loaded through pw-cli lives as long as that pw-cli.
  sink=headset
  server=${3:?headset needs a server} latency=${4:?headset needs a latency}
  latency_ns=$((latency * 1000000))
  node_id() {  # NAME
    pw-cli ls Node 2>/dev/null | awk -v name="node.name = \"$1\"" \
      '$1 == "id" { id = $2; sub(",", "", id) } index($0, name) { print id; exit }'
  }
  wait_node() {  # NAME
    for _ in $(seq 200); do [ -n "$(node_id "$1")" ] && return 0; sleep 0.025; done
    echo "pipewire-session: no node $1" >&2
    return 1
  }
  tells_latency() {  # NAME: a port of it tells the headset's latency
    local node port
    node=$(node_id "$1")
    for _ in $(seq 40); do
      for port in $(pw-cli ls Port 2>/dev/null | awk -v node="node.id = \"$node\"" \
                      '$1 == "id" { id = $2; sub(",", "", id) } index($0, node) { print id }'); do
        pw-cli enum-params "$port" Latency 2>/dev/null | grep -q "Long $latency_ns\$" && return 0
      done
      sleep 0.025
    done
    return 1
  }
  module() {  # NAME LINE: the module's pw-cli, fed through the fifo NAME
    mkfifo "$dir/$1"
    pw-cli <"$dir/$1" >"$dir/$1.log" 2>&1 &
    children+=($!)
    local fd
    exec {fd}>"$dir/$1"
    echo "$2" >&"$fd"
  }
  loopback() {  # NAME TARGET
    module "$1.in" "load-module libpipewire-module-loopback { capture.props={ node.name=$1 media.class=Audio/Sink audio.position=[FL FR] } playback.props={ node.name=$1.out target.object=$2 node.dont-reconnect=true node.passive=true audio.position=[FL FR] } }"
    wait_node "$1" || finish
    pw-cli set-param "$(node_id "$1")" ProcessLatency "{ ns = $latency_ns }" >"$dir/$1.latency.log" 2>&1
  }
  loopback trial testsink
  link=headset
  tells_latency trial && link=headset.link
  kill "${children[-1]}"
  wait "${children[-1]}" 2>/dev/null
  unset 'children[-1]'
  for _ in $(seq 200); do [ -z "$(node_id trial)" ] && break; sleep 0.025; done
  module tunnel.in "load-module libpipewire-module-pulse-tunnel { tunnel.mode=sink pulse.server.address=\"$server\" pulse.latency=$latency stream.props={ node.name=$link media.class=Audio/Sink audio.position=[FL FR] } }"
  wait_node "$link" || finish
  [ "$link" = headset ] || loopback headset "$link"
  tells_latency headset || { echo "pipewire-session: the headset does not tell its latency of $latency ms" >&2; finish; }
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
