#!/usr/bin/env bash
# How long a click holds the game: the real click sound played 20 times
# through the program's ALSA output, on ALSA's null device and through a
# PipeWire null sink (a private server, started and ended here). Prints the
# sound's length and the median and maximum time a play blocked. Nothing
# here fails on a slow figure.
#   tools/click-bench.sh [BUILD_FOLDER]   (default: build-bench, built here)
# Knob: KORVAN_CLICKS (20).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
clicks=${KORVAN_CLICKS:-20}

for tool in pipewire wireplumber pw-cli dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "click-bench: $tool is missing (packages pipewire pipewire-alsa wireplumber dbus)" >&2; exit 1; }
done

build=${1:-$here/build-bench}
if [ $# -eq 0 ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVAN_BUILD_BENCH=ON -DKORVAN_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target korvan_clickbench >/dev/null
fi
bench=$build/bench/korvan_clickbench

work=$(mktemp -d /tmp/korvan-clickbench.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "ALSA null device:"
printf 'pcm.!default { type null }\n' >"$work/null.conf"
ALSA_CONFIG_PATH=$work/null.conf "$bench" "$here/Data" "$clicks"

echo "PipeWire (null sink, through ALSA's default device):"
dbus-run-session -- bash -c '
  "$1" "$2" &
  session=$!
  for _ in $(seq 400); do [ -e "$2/ready" ] && break; sleep 0.025; done
  [ -e "$2/ready" ] || { echo "click-bench: PipeWire did not come up" >&2; kill $session; exit 1; }
  PIPEWIRE_RUNTIME_DIR=$2 "$3" "$4" "$5"
  status=$?
  kill $session; wait $session
  exit $status
' _ "$here/tools/pipewire-session.sh" "$work/pipewire" "$bench" "$here/Data" "$clicks"
