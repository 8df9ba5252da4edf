#!/usr/bin/env bash
# How long a click holds the game: the real click sound played 20 times
# through the program's ALSA output (every third 5 ms after the one before),
# on ALSA's null device and through private PipeWire and PulseAudio servers
# (started and ended here): with a null sink, without any sink, stopped
# (SIGSTOP) for the whole run, PipeWire's Pulse server through ALSA's pulse
# plugin, and a PipeWire headset sink of 250 ms latency (a tunnel to a
# PulseAudio server). Prints, per case, the sound's length (the floor) and
# the median and maximum time a play blocked, and where a sink plays, the
# clicks heard whole in a recording of it. Nothing here fails on a slow
# figure.
#   tools/click-bench.sh [BUILD_FOLDER]   (default: build-bench, built here)
# Knob: KORVAN_CLICKS (20).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
clicks=${KORVAN_CLICKS:-20}

for tool in pipewire wireplumber pw-cli dbus-run-session setsid apt-get dpkg-deb flock; do
  command -v "$tool" >/dev/null || { echo "click-bench: $tool is missing (see the package list in tools/dev.sh)" >&2; exit 1; }
done

build=${1:-$here/build-bench}
if [ $# -eq 0 ]; then
  # The benchmarks are built with Google Benchmark, which the test command
  # does not need, so tools/dev.sh does not install it.
  dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q 'ok installed' ||
    { echo "click-bench: the benchmarks need libbenchmark-dev (apt-get install libbenchmark-dev)" >&2; exit 1; }
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVAN_BUILD_BENCH=ON -DKORVAN_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target korvan_clickbench >/dev/null
fi
build=$(cd "$build" && pwd)
bench=$build/bench/korvan_clickbench

work=$(mktemp -d /tmp/korvan-clickbench.XXXXXX)
session=
recorder=
end_session() {
  [ -n "$recorder" ] && { kill -INT "$recorder" 2>/dev/null; wait "$recorder" 2>/dev/null || true; }
  [ -n "$session" ] && { kill -CONT -- "-$session" 2>/dev/null; kill -TERM -- "-$session" 2>/dev/null; wait "$session" 2>/dev/null || true; }
  session= recorder=
}
trap 'end_session; rm -rf "$work"' EXIT

# Starts a server in a process group of its own; "nosink" leaves it without
# an output. Sets `folder` to its runtime folder.
start_server() {  # pipewire|pulseaudio NAME [nosink]
  folder=$work/$2
  if [ "$1" = pipewire ]; then
    setsid dbus-run-session -- "$here/tools/pipewire-session.sh" "$folder" ${3:-} >"$work/$2.log" 2>&1 &
  else
    setsid "$here/tools/pulseaudio-session.sh" "$folder" "$build/sound-servers" ${3:-} >"$work/$2.log" 2>&1 &
  fi
  session=$!
  for _ in $(seq 1200); do [ -e "$folder/ready" ] && return 0; sleep 0.05; done
  echo "click-bench: $1 did not come up:" >&2; cat "$work/$2.log" >&2; exit 1
}

run() {  # LABEL, then the environment's assignments
  local label=$1; shift
  echo "$label:"
  env "$@" "$bench" "$here/Data" "$clicks"
}

# Records a sink while the case runs, then counts the clicks heard whole.
# A recorder's first second may lag behind the sink: the case starts once
# the recording holds more than a second.
recording_grows() {
  for _ in $(seq 200); do
    [ "$(stat -c %s "$work/heard.wav" 2>/dev/null || echo 0)" -gt 96000 ] && return 0
    sleep 0.05
  done
  echo "click-bench: the recorder recorded nothing" >&2; exit 1
}
record_pipewire() {  # RUNTIME_FOLDER
  PIPEWIRE_RUNTIME_DIR=$1 pw-record -P '{ stream.capture.sink=true }' --target testsink --rate 48000 --channels 1 \
    --format s16 "$work/heard.wav" >/dev/null 2>&1 &
  recorder=$!
  recording_grows
}
record_pulseaudio() {  # RUNTIME_FOLDER
  "$1/parec" --latency-msec=10 -d testsink.monitor --file-format=wav --format=s16le --rate=44100 --channels=1 \
    "$work/heard.wav" >/dev/null 2>&1 &
  recorder=$!
  recording_grows
}
heard() {
  sleep 1
  kill -INT "$recorder" 2>/dev/null; wait "$recorder" 2>/dev/null || true
  recorder=
  printf '%s of %s played  ' "$("$bench" --heard "$here/Data" "$work/heard.wav")" "$clicks"
  echo
  rm -f "$work/heard.wav"
}

printf 'pcm.!default { type null }\n' >"$work/null.conf"
run "ALSA null device" ALSA_CONFIG_PATH="$work/null.conf"

start_server pipewire pw
record_pipewire "$folder"
run "PipeWire, null sink" PIPEWIRE_RUNTIME_DIR="$folder" ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf
heard
kill -STOP "$(cat "$folder/pipewire.pid")"
run "PipeWire, stopped" PIPEWIRE_RUNTIME_DIR="$folder" ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf
end_session
start_server pipewire pw-nosink nosink
run "PipeWire, no sink" PIPEWIRE_RUNTIME_DIR="$folder" ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf
end_session

# A null sink whose only client is the game runs 2 s behind, as no desktop's
# card does; a recorder asking for 10 ms, as a card's client would, keeps it
# at a desktop's latency. Both are shown.
start_server pulseaudio pa
run "PulseAudio, null sink alone" ALSA_CONFIG_PATH="$folder/asound.conf"
record_pulseaudio "$folder"
run "PulseAudio, null sink at 10 ms latency" ALSA_CONFIG_PATH="$folder/asound.conf"
heard
kill -STOP "$(cat "$folder/daemon.pid")"
run "PulseAudio, stopped" ALSA_CONFIG_PATH="$folder/asound.conf"
end_session
start_server pulseaudio pa-nosink nosink
run "PulseAudio, no sink" ALSA_CONFIG_PATH="$folder/asound.conf"
end_session

# PipeWire's Pulse server, reached through ALSA's pulse plugin as on a
# desktop whose ALSA default is "pulse".
plugin=$(find /usr/lib -name libasound_module_pcm_pulse.so -path '*alsa-lib*' | head -1)
[ -n "$plugin" ] || { echo "click-bench: ALSA's pulse plugin is missing (package libasound2-plugins)" >&2; exit 1; }
start_server pipewire pw-pulse pulse
printf 'pcm_type.pulse { lib "%s" }\npcm.!default { type pulse server "unix:%s/pulse/native" }\n' "$plugin" "$folder" >"$work/pulse.conf"
record_pipewire "$folder"
run "PipeWire's Pulse server, ALSA pulse plugin" PIPEWIRE_RUNTIME_DIR="$folder" ALSA_CONFIG_PATH="$work/pulse.conf"
heard
end_session

# A headset of 250 ms latency: PipeWire's default sink is a tunnel to a
# PulseAudio server, whose null sink is recorded. Both servers are ended
# together.
start_server pulseaudio headphones
headphones=$folder
headphones_session=$session
session=
start_server_headset() {
  folder=$work/pw-headset
  setsid dbus-run-session -- "$here/tools/pipewire-session.sh" "$folder" headset "unix:$headphones/pulse/native" 250 \
    >"$work/pw-headset.log" 2>&1 &
  session=$!
  for _ in $(seq 1200); do [ -e "$folder/ready" ] && return 0; sleep 0.05; done
  echo "click-bench: the headset did not come up:" >&2; cat "$work/pw-headset.log" >&2; exit 1
}
start_server_headset
record_pulseaudio "$headphones"
run "PipeWire, headset sink of 250 ms latency" PIPEWIRE_RUNTIME_DIR="$folder" ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf
heard
end_session
session=$headphones_session
end_session
