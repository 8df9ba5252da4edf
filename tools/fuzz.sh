#!/usr/bin/env bash
# Builds the fuzz targets of the picture and sound loaders with clang's
# libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer on) and runs
# each for a given time.
#   tools/fuzz.sh SECONDS [jpeg|wav ...]    build, then fuzz each target in turn
#   tools/fuzz.sh build                      only build
# Working corpora and crashes go to build-fuzz/: build-fuzz/corpus/<target>
# grows over runs, build-fuzz/artifacts/<target> holds any input that
# crashed, leaked or hung. Copy such inputs into tests/fuzz/regressions/<target>/
# so that the normal tests replay them for good. FUZZ_NICE (default 10) sets
# the niceness, FUZZ_TIMEOUT (default 60) the seconds after which one input
# counts as a hang, FUZZ_PARALLEL=1 runs the targets side by side.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
out="$here/build-fuzz"
mkdir -p "$out"

need=(clang libclang-rt-14-dev pkg-config qt6-base-dev libjpeg62-turbo-dev libsndfile1-dev libasound2-dev)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

flags=(-std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$here")
read -r -a pkg_cflags <<<"$(pkg-config --cflags Qt6Gui sndfile alsa)"
read -r -a pkg_libs <<<"$(pkg-config --libs Qt6Gui sndfile alsa)"

# Rebuilds a target when any of its sources or headers is newer than it.
build_one() {
  local target=$1; shift
  local binary="$out/${target}_fuzz"
  local sources=() f
  for f in "$@"; do
    [[ $f == *.cpp ]] && sources+=("$f")
  done
  if [ -x "$binary" ]; then
    local stale=0
    for f in "$@"; do
      [ "$f" -nt "$binary" ] && stale=1
    done
    [ $stale = 0 ] && return 0
  fi
  echo "building $binary"
  clang++ "${flags[@]}" "${pkg_cflags[@]}" "${sources[@]}" "${pkg_libs[@]}" -ljpeg -o "$binary"
}

build() {
  build_one jpeg tests/fuzz/JpegFuzz.cpp platform/pictures/JpegImage.cpp platform/pictures/JpegHeader.cpp platform/pictures/JpegLimits.cpp \
    platform/pictures/JpegRows.cpp platform/core/DataFile.cpp platform/core/Paths.cpp \
    platform/pictures/JpegImage.h platform/pictures/JpegDecoder.h platform/core/DataFile.h platform/core/Error.h platform/core/Paths.h
  build_one wav tests/fuzz/WavFuzz.cpp platform/sound/MediaPlayer.cpp platform/sound/SoundOutput.cpp \
    platform/sound/SoundLibraries.cpp platform/core/DataFile.cpp platform/core/Paths.cpp \
    platform/sound/MediaPlayer.h platform/sound/SoundOutput.h platform/sound/SoundLibraries.h platform/core/DataFile.h \
    platform/core/Error.h platform/core/Paths.h
}

run_one() {
  local target=$1 seconds=$2
  mkdir -p "$out/corpus/$target" "$out/artifacts/$target"
  echo "fuzzing $target for $seconds s"
  # The first folder collects new inputs; the seeds and earlier crashes are
  # read only. The time-out is wall time: on a shared, busy machine a niced
  # fuzzer waits long for the processor, and a short limit reports inputs
  # that need a fraction of a second of processor time as hangs. Inputs are
  # cut at 16 kB: every header and marker fits, and the fuzzer does not
  # spend its time on large pictures that decode slowly but correctly.
  nice -n "${FUZZ_NICE:-10}" "$out/${target}_fuzz" \
    -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-60}" -rss_limit_mb=2048 -max_len=16384 \
    -dict="tests/fuzz/$target.dict" -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$target/" \
    "$out/corpus/$target" "tests/fuzz/corpus/$target" "tests/fuzz/regressions/$target" \
    >"$out/$target.log" 2>&1 || true
  tail -n 20 "$out/$target.log" | grep -E "stat::|Done|ERROR|SUMMARY" || true
  local found
  found=$(find "$out/artifacts/$target" -type f | wc -l)
  echo "$target: $found input(s) in $out/artifacts/$target"
}

# The whole run is one function, read before it starts: editing this file
# while a long fuzzing run is under way can't change what that run does.
main() {
  case "${1:-}" in
    build)
      build
      ;;
    ''|*[!0-9]*)
      echo "usage: tools/fuzz.sh SECONDS [jpeg|wav ...] | tools/fuzz.sh build" >&2
      exit 2
      ;;
    *)
      seconds=$1; shift
      targets=("$@")
      [ ${#targets[@]} -eq 0 ] && targets=(jpeg wav)
      build
      if [ "${FUZZ_PARALLEL:-0}" = 1 ]; then
        for t in "${targets[@]}"; do run_one "$t" "$seconds" & done
        wait
      else
        for t in "${targets[@]}"; do run_one "$t" "$seconds"; done
      fi
      ;;
  esac
}

main "$@"; exit $?
