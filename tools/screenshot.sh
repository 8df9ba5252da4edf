#!/usr/bin/env bash
# Makes docs/screenshot.png from the real program: started under Xvfb in a
# scratch folder with a copy of Data/, "Starten" clicked, two cards turned,
# and the game window cut out of the screen.
#   tools/screenshot.sh [OUT.png]
# BUILD_DIR   build folder holding app/korvan-memo (default: build/); it is
#             configured and built there when the program is missing.
# SCALE       device pixels per logical pixel (QT_SCALE_FACTOR), default 1.
# START_SHOT  when set, a file for a picture of the start window as well.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$here/docs/screenshot.png}")
build=$(realpath -m "${BUILD_DIR:-$here/build}")
scale=${SCALE:-1}
program=$build/app/korvan-memo
im=/usr/bin  # ImageMagick; another convert may come first on the PATH

if [ ! -x "$program" ]; then
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --target korvan-memo -j2
fi

work=$(mktemp -d)
xvfb_pid="" game_pid=""
cleanup() {
    local pid
    for pid in $game_pid $xvfb_pid; do
        { kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; } || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
cp -r "$here/Data" "$work/"

Xvfb -displayfd 3 -screen 0 2400x1800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")

(cd "$work" && exec env -u QT_QPA_PLATFORM HOME="$work" QT_SCALE_FACTOR="$scale" "$program") \
    >"$work/program.log" 2>&1 &
game_pid=$!

# The visible window called "Korvan-Memo" other than $1, once it exists.
wait_window() {
    local w
    for _ in $(seq 200); do
        for w in $(xdotool search --onlyvisible --name '^Korvan-Memo$' 2>/dev/null); do
            [ "$w" != "${1:-}" ] && { echo "$w"; return 0; }
        done
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.05
    done
    cat "$work/program.log" >&2
    echo "no window \"Korvan-Memo\" appeared" >&2
    return 1
}

# Sets x, y, w, h to a window's place and size on the screen.
geometry() {
    eval "$(xwininfo -id "$1" | awk '
        /Absolute upper-left X/ { print "x=" $NF }
        /Absolute upper-left Y/ { print "y=" $NF }
        /Width:/ { print "w=" $NF }
        /Height:/ { print "h=" $NF }')"
}

# Clicks at a client position given in logical pixels; `top` is where the
# client area starts below the menu bar, in screen pixels.
click() {
    xdotool mousemove "$(awk -v a="$x" -v b="$1" -v s="$scale" 'BEGIN { printf "%d", a + b * s }')" \
        "$(awk -v a="$top" -v b="$2" -v s="$scale" 'BEGIN { printf "%d", a + b * s }')" click 1
}

start=$(wait_window)
sleep 0.3  # clicks right after the window maps get lost
geometry "$start"
if [ -n "${START_SHOT:-}" ]; then
    "$im/import" -window root -crop "${w}x${h}+${x}+${y}" +repage "$START_SHOT"
fi
# The start window's client area is 243 logical pixels high; the rest of the
# X window is the menu bar, the same in the game window.
menu=$(awk -v h="$h" -v s="$scale" 'BEGIN { printf "%d", h - 243 * s }')
top=$((y + menu))
click 194 137  # "Starten"

game=$(wait_window "$start")
sleep 0.5
geometry "$game"
top=$((y + menu))
click 60 60    # the card on cell (0, 0)
sleep 0.3
click 177 177  # the card on cell (1, 1)
sleep 0.6      # both faces shown; the judgement follows after two seconds

geometry "$game"
mkdir -p "$(dirname "$out")"
"$im/import" -window root -crop "${w}x${h}+${x}+${y}" +repage "$out"
echo "wrote $out (${w}x${h})"
