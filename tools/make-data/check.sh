#!/bin/sh
# Sanity checks of the generated data in the repository:
#  - every file exists with the expected format and pixel size,
#  - the PNGs carry a real alpha channel where they must,
#  - the click is short 16-bit mono PCM at 44100 Hz that starts and ends silent,
#  - all card faces and the card back differ clearly from each other,
#  - building and running the generator again reproduces the same bytes.
#
#   tools/make-data/check.sh [BUILD_DIR]
#
# Needs ImageMagick (identify, convert, compare), cmake, a C++ compiler and python3.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
cd "$repo"

fail=0
problem() {
    echo "FAIL: $*"
    fail=1
}

# path  format  width  height
expect_image() {
    if [ ! -f "$1" ]; then
        problem "$1 is missing"
        return
    fi
    got=$(/usr/bin/identify -format '%m %w %h' "$1" 2>/dev/null || echo "unreadable")
    [ "$got" = "$2 $3 $4" ] || problem "$1: expected '$2 $3 $4', got '$got'"
}

expect_image Data/Pics/Back/backL.jpg JPEG 476 561
expect_image Data/Pics/Back/backS.jpg JPEG 711 785
expect_image Data/Pics/Back/backR_1.jpg JPEG 343 785
expect_image Data/Pics/leer.jpg JPEG 200 200
faces=""
for i in 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18; do
    expect_image "Data/Pics/Produkte/$i.jpg" JPEG 200 200
    faces="$faces Data/Pics/Produkte/$i.jpg"
done
# Every face carries its name in a comment marker, which the game reads out
# to a screen-reader user; the card back and the backgrounds carry none.
n=1
for name in Tasse Glühbirne Regenschirm Fahrrad Rakete Gitarre Segelboot Schlüssel Wecker \
            Kamera Schere Buch Schreibtischlampe Gießkanne Brille Bleistift Kopfhörer Teekanne; do
    f=$(printf 'Data/Pics/Produkte/%02d.jpg' "$n")
    got=$(/usr/bin/identify -format '%c' "$f" 2>/dev/null || echo "unreadable")
    [ "$got" = "$name" ] || problem "$f: expected the name '$name' in its comment, got '$got'"
    n=$((n + 1))
done
for f in Data/Pics/leer.jpg Data/Pics/Back/backL.jpg Data/Pics/Back/backS.jpg Data/Pics/Back/backR_1.jpg; do
    got=$(/usr/bin/identify -format '%c' "$f" 2>/dev/null || echo "unreadable")
    [ -z "$got" ] || problem "$f: expected no comment, got '$got'"
done
expect_image app/pictures/logo.png PNG 242 44
expect_image app/pictures/logo@2x.png PNG 484 88
expect_image app/pictures/icon32.png PNG 32 32
expect_image app/pictures/icon256.png PNG 256 256

# The wordmark must be transparent around the letters: its corners are clear
# and it has opaque pixels as well.
for f in app/pictures/logo.png app/pictures/logo@2x.png app/pictures/icon32.png app/pictures/icon256.png; do
    [ -f "$f" ] || continue
    corner=$(/usr/bin/convert "$f" -alpha extract -format '%[fx:p{0,0}]' info:)
    maxa=$(/usr/bin/convert "$f" -alpha extract -format '%[fx:maxima]' info:)
    [ "$corner" = "0" ] || problem "$f: top-left corner is not transparent (alpha $corner)"
    [ "$maxa" = "1" ] || problem "$f: has no fully opaque pixel"
done

# The background must stay dark enough for white text everywhere: no pixel of
# a 20x20 averaged version may be brighter than 35 % luminance.
for f in Data/Pics/Back/backL.jpg Data/Pics/Back/backS.jpg Data/Pics/Back/backR_1.jpg; do
    [ -f "$f" ] || continue
    bright=$(/usr/bin/convert "$f" -scale 20x20\! -colorspace Gray -format '%[fx:maxima]' info:)
    awk -v b="$bright" 'BEGIN { exit !(b <= 0.35) }' \
        || problem "$f: too bright for white text (max $bright)"
done

# Click sound.
wav=Data/Sound/Click.wav
if [ -f "$wav" ]; then
    python3 - "$wav" <<'PY' || fail=1
import struct, sys, wave
w = wave.open(sys.argv[1])
n = w.getnframes()
problems = []
if w.getnchannels() != 1: problems.append("not mono")
if w.getsampwidth() != 2: problems.append("not 16-bit")
if w.getframerate() != 44100: problems.append("not 44100 Hz")
if n / 44100 >= 0.2: problems.append("longer than 200 ms (%.3f s)" % (n / 44100))
data = struct.unpack("<%dh" % n, w.readframes(n))
if data[0] != 0 or data[-1] != 0: problems.append("does not start and end at zero")
if max(abs(v) for v in data) >= 32767: problems.append("clips")
if max(abs(v) for v in data) < 3000: problems.append("nearly silent")
if abs(sum(data) / n) > 50: problems.append("DC offset %.1f" % (sum(data) / n))
for p in problems: print("FAIL: %s: %s" % (sys.argv[1], p))
sys.exit(1 if problems else 0)
PY
else
    problem "$wav is missing"
fi

# Every pair among faces and back (numbered 0 = face 01 ... 18 = back) must differ a lot (normalised RMSE), also at
# the 100 x 100 size they are shown at.
if [ "$fail" = 0 ]; then
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/make-data-check.XXXXXX")
    n=0
    for f in $faces Data/Pics/leer.jpg; do
        /usr/bin/convert "$f" -resize 100x100 "$tmp/$n.png"
        n=$((n + 1))
    done
    worst=1
    i=0
    while [ $i -lt $n ]; do
        j=$((i + 1))
        while [ $j -lt $n ]; do
            v=$(/usr/bin/compare -metric RMSE "$tmp/$i.png" "$tmp/$j.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
            if awk -v v="$v" 'BEGIN { exit !(v < 0.15) }'; then
                problem "pictures $i and $j are too similar (RMSE $v)"
            fi
            worst=$(awk -v v="$v" -v w="$worst" 'BEGIN { print (v < w) ? v : w }')
            j=$((j + 1))
        done
        i=$((i + 1))
    done
    echo "smallest difference between two cards: $worst"
    rm -rf "$tmp"
fi

# Reproducibility: regenerate into a scratch folder and compare bytes.
if [ $# -ge 1 ]; then
    build=$1
    cleanup=
else
    build=$(mktemp -d "${TMPDIR:-/tmp}/make-data-build.XXXXXX")
    cleanup=$build
fi
out=$(mktemp -d "${TMPDIR:-/tmp}/make-data-out.XXXXXX")
trap 'rm -rf "$out"; [ -n "$cleanup" ] && rm -rf "$cleanup"' EXIT
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 >/dev/null
"$build/make-data" "$out" >/dev/null
for f in $(cd "$out" && find . -type f | sort); do
    cmp -s "$out/$f" "$repo/$f" || problem "$f differs from a fresh run of the generator"
done

if [ "$fail" = 0 ]; then
    echo "make-data check: all good"
else
    echo "make-data check: problems found"
fi
exit "$fail"
