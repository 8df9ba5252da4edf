#!/usr/bin/env bash
# Long random play through the real windows, headless: the soak test of the
# unit tests with many more games.
#   tools/soak.sh [GAMES [SEED]]    GAMES defaults to 2000; SEED repeats a run,
#                                   without it every run draws a new seed
# It builds the tests in build/ (or $BUILD_DIR) first. The test prints its
# seed, the number of events and the resident memory at game 100 and at the
# last game; it fails when an invariant breaks, a game can't end, or memory
# grew by more than 1 MB between the two.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
build=${BUILD_DIR:-build}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target korvan_tests

export KORVAN_SOAK_GAMES=${1:-2000}
# The unit tests' own run always plays the same games; a long run here
# plays new ones each time.
if [ $# -ge 2 ]; then
  export KORVAN_SOAK_SEED=$2
else
  KORVAN_SOAK_SEED=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
  export KORVAN_SOAK_SEED
fi
export QT_QPA_PLATFORM=offscreen
# Qt's offscreen platform notes every window size change; that says nothing here.
"$build/tests/korvan_tests" --gtest_filter='Soak.*' 2>&1 | grep -v 'does not support propagateSizeHints'
exit "${PIPESTATUS[0]}"
