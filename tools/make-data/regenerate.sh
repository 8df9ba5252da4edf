#!/bin/sh
# Builds the data generator in a scratch folder and rewrites the generated
# files in the repository (Data/ and app/pictures/).
#
#   tools/make-data/regenerate.sh [BUILD_DIR]
#
# BUILD_DIR defaults to a fresh temporary folder that is removed afterwards.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

if [ $# -ge 1 ]; then
    build=$1
    cleanup=
else
    build=$(mktemp -d "${TMPDIR:-/tmp}/make-data.XXXXXX")
    cleanup=$build
fi
trap '[ -n "$cleanup" ] && rm -rf "$cleanup"' EXIT

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2
"$build/make-data" "$repo"
