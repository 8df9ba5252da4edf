#!/usr/bin/env bash
# Makes the fuzzers' seed inputs from the game's own data files: one real
# picture and the real click, plus small re-encodings of them in the other
# variants the loaders may meet (progressive, grey, other sampling, restart
# markers, arithmetic coding; other sample formats and containers).
# Needs cjpeg/djpeg (libjpeg-turbo-progs), imagemagick and sox. Run from anywhere.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
data="$here/../../Data"
jpeg="$here/corpus/jpeg"
wav="$here/corpus/wav"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$jpeg" "$wav"

cp "$data/Pics/Produkte/13.jpg" "$jpeg/face13.jpg"
djpeg -scale 1/8 -ppm "$data/Pics/Produkte/01.jpg" >"$tmp/face.ppm"
djpeg -scale 1/8 -ppm "$data/Pics/leer.jpg" >"$tmp/back.ppm"
cjpeg -quality 75 "$tmp/face.ppm" >"$jpeg/small-baseline.jpg"
cjpeg -quality 90 -progressive "$tmp/face.ppm" >"$jpeg/small-progressive.jpg"
cjpeg -grayscale "$tmp/back.ppm" >"$jpeg/small-grey.jpg"
cjpeg -sample 1x1 "$tmp/back.ppm" >"$jpeg/small-444.jpg"
cjpeg -sample 2x1 -restart 1 "$tmp/face.ppm" >"$jpeg/small-422-restart.jpg"
cjpeg -arithmetic "$tmp/face.ppm" >"$jpeg/small-arithmetic.jpg"
cjpeg -optimize -progressive -grayscale "$tmp/face.ppm" >"$jpeg/small-grey-progressive.jpg"
# Print-sourced pictures: CMYK with Adobe's marker (imagemagick).
/usr/bin/convert "$data/Pics/Produkte/01.jpg" -resize 25x25 -colorspace CMYK -quality 85 "$jpeg/small-cmyk.jpg"

cp "$data/Sound/Click.wav" "$wav/click.wav"
sox "$data/Sound/Click.wav" "$tmp/short.wav" trim 0 200s
sox "$tmp/short.wav" -e unsigned -b 8 "$wav/u8.wav"
sox "$tmp/short.wav" -b 24 "$wav/s24.wav"
sox "$tmp/short.wav" -e float -b 32 "$wav/float.wav"
sox "$tmp/short.wav" -c 2 "$wav/stereo.wav"
sox "$tmp/short.wav" -e u-law "$wav/ulaw.wav"
sox "$tmp/short.wav" -e ima-adpcm "$wav/ima-adpcm.wav"
sox "$tmp/short.wav" -e ms-adpcm "$wav/ms-adpcm.wav"
sox "$tmp/short.wav" "$wav/short.aiff"
sox "$tmp/short.wav" "$wav/short.au"
sox "$tmp/short.wav" "$wav/short.w64"
sox "$tmp/short.wav" "$wav/short.flac"
ls -l "$jpeg" "$wav"
