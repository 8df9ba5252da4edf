#!/usr/bin/env bash
# A PulseAudio server for one test or benchmark, with a null sink named
# "testsink", in a runtime folder of its own.
#   tools/pulseaudio-session.sh FOLDER CACHE [nosink]
# The server's package conflicts with PipeWire's ALSA plugin, so it is not
# installed: the packages pulseaudio, pulseaudio-utils and libasound2-plugins
# are downloaded once into CACHE (or taken from CACHE/debs, where
# tools/dev.sh put them) and unpacked there, and run from there.
# With "nosink" the server has no output at all.
# Once the server answers the script writes into FOLDER:
#   asound.conf   an ALSA configuration whose "default" is this server
#   pactl, parec  the server's tools, reaching this server
#   daemon.pid    the server's process id
#   ready
# It then stays until it gets SIGTERM or SIGINT, or until the process that
# started it has gone, and takes the server down with it.
set -u
dir=${1:?usage: pulseaudio-session.sh FOLDER CACHE}
cache=${2:?usage: pulseaudio-session.sh FOLDER CACHE}
mkdir -p "$dir" "$cache"
chmod 700 "$dir"
dir=$(cd "$dir" && pwd)
cache=$(cd "$cache" && pwd)
starter=$PPID

# Downloaded and unpacked once, by one process at a time.
root=$cache/pulseaudio
(
  flock 9
  if [ ! -x "$root/usr/bin/pulseaudio" ]; then
    rm -rf "$cache/unpack" && mkdir -p "$cache/unpack/debs" || exit 1
    # tools/dev.sh downloads them beforehand into CACHE/debs where it can.
    if compgen -G "$cache/debs/pulseaudio_*.deb" >/dev/null; then
      cp "$cache"/debs/*.deb "$cache/unpack/debs/" || exit 1
    else
      (cd "$cache/unpack/debs" && apt-get download -q pulseaudio pulseaudio-utils libasound2-plugins) >"$cache/download.log" 2>&1 \
        || { echo "pulseaudio-session: apt-get download failed:" >&2; cat "$cache/download.log" >&2; exit 1; }
    fi
    for deb in "$cache"/unpack/debs/*.deb; do dpkg-deb -x "$deb" "$cache/unpack/root" || exit 1; done
    rm -rf "$root" && mv "$cache/unpack/root" "$root" && rm -rf "$cache/unpack"
  fi
) 9>"$cache/pulseaudio.lock" || exit 1

libs=$(dirname "$(find "$root/usr/lib" -name 'libpulsecore-*.so' | head -1)")
modules=$(dirname "$(find "$root/usr/lib" -name 'module-null-sink.so' | head -1)")
plugin=$(find "$root/usr/lib" -name 'libasound_module_pcm_pulse.so' | head -1)
[ -d "$libs" ] && [ -d "$modules" ] && [ -f "$plugin" ] || { echo "pulseaudio-session: unpacked packages incomplete in $root" >&2; exit 1; }

socket=$dir/pulse/native
sink=(-L "module-null-sink sink_name=testsink")
[ "${3:-}" = nosink ] && sink=()
for tool in pactl parec; do
  cat >"$dir/$tool" <<EOF
#!/bin/sh
PULSE_SERVER=unix:$socket LD_LIBRARY_PATH=$libs exec "$root/usr/bin/$tool" "\$@"
EOF
  chmod +x "$dir/$tool"
done
cat >"$dir/asound.conf" <<EOF
pcm_type.pulse { lib "$plugin" }
pcm.!default { type pulse server "unix:$socket" }
EOF

finish() {
  [ -n "${daemon:-}" ] && kill -CONT "$daemon" 2>/dev/null && kill "$daemon" 2>/dev/null
  wait 2>/dev/null
  exit 0
}
trap finish TERM INT HUP

# The server of a user session, run by whoever runs the tests (root in CI):
# no configuration files, nothing but the sink and the local socket.
HOME=$dir XDG_RUNTIME_DIR=$dir XDG_CONFIG_HOME=$dir/config LD_LIBRARY_PATH=$libs:$modules \
  "$root/usr/bin/pulseaudio" -n --daemonize=no --exit-idle-time=-1 --use-pid-file=false --disable-shm=yes \
  -p "$modules" "${sink[@]}" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$socket" >"$dir/pulseaudio.log" 2>&1 &
daemon=$!
echo "$daemon" >"$dir/daemon.pid"
for _ in $(seq 400); do "$dir/pactl" info >/dev/null 2>&1 && break; sleep 0.025; done
"$dir/pactl" info >/dev/null 2>&1 || { echo "pulseaudio-session: the server did not come up:" >&2; cat "$dir/pulseaudio.log" >&2; finish; }
touch "$dir/ready"

while kill -0 "$starter" 2>/dev/null; do sleep 0.2 & wait $!; done
finish
