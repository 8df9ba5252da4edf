#!/usr/bin/env bash
# Checks of the Debian package, one step per call:
#   package-check.sh build    SCRATCH BUILD_DIR CPACK   make and unpack the package
#   package-check.sh contents SCRATCH SOURCE_DIR        exactly the right files
#   package-check.sh control  SCRATCH SOURCE_DIR        name, version, dependencies
#   package-check.sh metadata SCRATCH SOURCE_DIR        desktop entry and metainfo
#   package-check.sh launch   SCRATCH SOURCE_DIR        start it under Xvfb
#   package-check.sh lintian  SCRATCH SOURCE_DIR        Debian's package checker
# Every step after build works on SCRATCH/root, the unpacked package.
set -euo pipefail

step=$1
scratch=$2
root=$scratch/root
app_id=invalid.example.korvan_memo
# ImageMagick by full path: another convert may come first on the PATH.
im=/usr/bin

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Root-mean-square difference of two equally sized pictures, 0 (same) to 1.
# compare's exit status only says whether they differ at all.
rmse_of() {
    { "$im/compare" -metric RMSE "$1" "$2" null: 2>&1 || true; } | sed -n 's/.*(\(.*\))/\1/p'
}

deb_file() {
    local debs=("$scratch"/out/*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $scratch/out, found: ${debs[*]}"
    echo "${debs[0]}"
}

# ---------------------------------------------------------------- build
# Catches: CPack not configured, an install rule that fails, a package that
# dpkg-deb can't unpack.
build() {
    local build_dir=$1 cpack=$2
    rm -rf "$scratch"
    mkdir -p "$scratch/out" "$root"
    if ! "$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
        cat "$scratch/cpack.log" >&2
        fail "cpack failed"
    fi
    local deb
    deb=$(deb_file)
    dpkg-deb -x "$deb" "$root"
    echo "built and unpacked $(basename "$deb")"
}

# ---------------------------------------------------------------- contents
# Catches: a missing or misplaced file, stray files (test programs, headers,
# build leftovers), Data/ that differs from the source, a launcher or program
# that is not executable, icons of the wrong size, and a scalable icon that
# does not render or does not look like the bitmap icon.
contents() {
    local source=$1
    local expected actual
    expected=$(
        {
            echo usr/games/korvan-memo
            echo usr/lib/korvan-memo/korvan-memo
            echo usr/share/applications/$app_id.desktop
            echo usr/share/metainfo/$app_id.metainfo.xml
            echo usr/share/icons/hicolor/32x32/apps/korvan-memo.png
            echo usr/share/icons/hicolor/256x256/apps/korvan-memo.png
            echo usr/share/icons/hicolor/scalable/apps/korvan-memo.svg
            echo usr/share/man/man6/korvan-memo.6.gz
            echo usr/share/doc/korvan-memo/copyright
            echo usr/share/doc/korvan-memo/changelog.gz
            (cd "$source" && find Data -type f | sed 's|^|usr/share/korvan-memo/|')
        } | sort
    )
    actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
    if [ "$expected" != "$actual" ]; then
        diff <(echo "$expected") <(echo "$actual") >&2 || true
        fail "the package's files differ from the expected list (< expected, > packaged)"
    fi
    [ "$(cd "$source/Data" && find . -type f | wc -l)" -eq 23 ] || fail "the source Data/ does not hold the 23 data files"
    diff -r "$source/Data" "$root/usr/share/korvan-memo/Data" >&2 || fail "packaged Data/ differs from the source"

    [ -x "$root/usr/games/korvan-memo" ] || fail "launcher is not executable"
    head -n1 "$root/usr/games/korvan-memo" | grep -qx '#!/bin/sh' || fail "launcher is not a /bin/sh script"
    sh -n "$root/usr/games/korvan-memo" || fail "launcher has a syntax error"
    [ -x "$root/usr/lib/korvan-memo/korvan-memo" ] || fail "program is not executable"
    head -c4 "$root/usr/lib/korvan-memo/korvan-memo" | grep -q 'ELF' || fail "program is not an ELF file"
    if readelf -S "$root/usr/lib/korvan-memo/korvan-memo" | grep -q '\.debug_info'; then
        fail "program is not stripped"
    fi

    local size
    for size in 32 256; do
        local png=$root/usr/share/icons/hicolor/${size}x${size}/apps/korvan-memo.png
        [ "$("$im/identify" -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "icon $png is not ${size}x${size}"
    done

    # Every installed icon through GdkPixbuf, the loader GNOME's app grid and
    # search use: its SVG loader gives up on a file whose <svg starts late.
    local icon
    while IFS= read -r icon; do
        /usr/bin/python3 - "$icon" <<'PY' || fail "GdkPixbuf cannot load the icon $icon"
import sys
import gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf
pixbuf = GdkPixbuf.Pixbuf.new_from_file_at_size(sys.argv[1], 64, 64)
opaque = pixbuf.get_has_alpha() is False or any(
    pixbuf.get_pixels()[i + 3] != 0 for i in range(0, len(pixbuf.get_pixels()), 4))
sys.exit(0 if pixbuf.get_width() > 0 and opaque else 1)
PY
        echo "GdkPixbuf loads $(basename "$(dirname "$(dirname "$icon")")")/$(basename "$icon")"
    done < <(find "$root/usr/share/icons" -type f)

    # The scalable icon, rendered at 256 px on white, against the 256 px
    # bitmap icon on white: the same two cards give a small difference, a
    # broken or unrelated drawing a large one.
    local svg=$root/usr/share/icons/hicolor/scalable/apps/korvan-memo.svg
    rsvg-convert -w 256 -h 256 "$svg" -o "$scratch/svg.png" || fail "the scalable icon does not render"
    "$im/convert" "$scratch/svg.png" -background white -flatten "$scratch/svg-white.png"
    "$im/convert" "$root/usr/share/icons/hicolor/256x256/apps/korvan-memo.png" -background white -flatten \
        "$scratch/png-white.png"
    local rmse
    rmse=$(rmse_of "$scratch/svg-white.png" "$scratch/png-white.png")
    echo "scalable icon against the bitmap icon: normalised RMSE $rmse"
    awk -v e="$rmse" 'BEGIN { exit !(e != "" && e < 0.06) }' || fail "the scalable icon does not look like the bitmap icon (RMSE $rmse)"
}

# ---------------------------------------------------------------- control
# Catches: a wrong name, version, section or maintainer, and dependencies
# lost (shlibdeps switched off, the typeface forgotten).
control() {
    local deb
    deb=$(deb_file)
    [ "$(basename "$deb")" = "korvan-memo_1.3.3_$(dpkg --print-architecture).deb" ] ||
        fail "unexpected package file name $(basename "$deb")"
    local field want
    while IFS='|' read -r field want; do
        local got
        got=$(dpkg-deb -f "$deb" "$field")
        [ "$got" = "$want" ] || fail "$field is '$got', expected '$want'"
    done <<EOF
Package|korvan-memo
Version|1.3.3
Section|games
Architecture|$(dpkg --print-architecture)
Maintainer|Korvan-Memo team <korvan-memo@example.invalid>
EOF
    local summary
    summary=$(dpkg-deb -f "$deb" Description)
    [[ "${summary%%$'\n'*}" == *"memory game"* ]] || fail "short description does not say what it is"

    local depends names
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    names=$(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | sort -u)
    local need
    # Debian 13 names some of them for the 64-bit time_t: libqt6core6t64.
    for need in libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo fonts-open-sans libc6 libstdc++6; do
        grep -qx "$need\|${need}t64" <<<"$names" || fail "Depends lacks $need"
    done
    # libsndfile and alsa-lib are opened by the program itself (dlopen) when
    # the first click sound is read and played: no NEEDED entries, so
    # dpkg-shlibdeps does not name them, yet without them the program cannot
    # play a sound.
    for need in libsndfile1 libasound2; do
        grep -qx "$need\|${need}t64" <<<"$names" || fail "Depends lacks $need, which the program opens for its sound"
    done
    # Wayland desktops run it natively with Qt's Wayland platform.
    local recommends
    recommends=$(dpkg-deb -f "$deb" Recommends)
    echo "Recommends: $recommends"
    echo "$recommends" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | grep -qx qt6-wayland \
        || fail "Recommends lacks qt6-wayland"
    # Every library the program links or opens must come from a package it
    # depends on. One dpkg query for all of them: each query reads the whole
    # database.
    local program=$root/usr/lib/korvan-memo/korvan-memo lib path real
    local -A path_of=()
    local -a candidates=()
    ldd "$program" >"$scratch/ldd.txt"
    for lib in $(readelf -d "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
        path=$(awk -v l="$lib" '$1 == l && $2 == "=>" && !found { print $3; found = 1 }' "$scratch/ldd.txt")
        [ -n "$path" ] || fail "linked library $lib is not installed here"
        path_of[$lib]=$path
        real=$(readlink -f "$path")
        # A merged /usr gives every library file two names; dpkg knows one.
        candidates+=("$path" "$real" "${path#/usr}" "${real#/usr}" "/usr$path" "/usr$real")
    done
    # So must the libraries it opens itself, found as the loader finds them:
    # in the loader's cache, for the architecture of the C library the
    # program links. (ldconfig lives in sbin, which a user's PATH may lack.)
    local cache
    cache=$(PATH=$PATH:/usr/sbin:/sbin ldconfig -p)
    local kind
    kind=$(awk -v p="${path_of[libc.so.6]:-}" '$1 == "libc.so.6" && $NF == p && !found { print $2; found = 1 }' <<<"$cache")
    [ -n "$kind" ] || fail "the loader's cache does not list the program's C library ${path_of[libc.so.6]:-}"
    for lib in libsndfile.so.1 libasound.so.2; do
        path=$(awk -v l="$lib" -v k="$kind" '$1 == l && $2 == k && !found { print $NF; found = 1 }' <<<"$cache")
        [ -n "$path" ] || fail "library $lib, which the program opens, is not installed here"
        path_of[$lib]=$path
        real=$(readlink -f "$path")
        candidates+=("$path" "$real" "${path#/usr}" "${real#/usr}" "/usr$path" "/usr$real")
    done
    dpkg -S "${candidates[@]}" >"$scratch/owners.txt" 2>/dev/null || true
    local pkg
    for lib in "${!path_of[@]}"; do
        path=${path_of[$lib]}
        real=$(readlink -f "$path")
        pkg=$(awk -v a="$path" -v b="$real" -v c="${path#/usr}" -v d="${real#/usr}" -v e="/usr$path" -v f="/usr$real" '
            { file = $NF; sub(/:.*/, "", $1) }
            !found && (file == a || file == b || file == c || file == d || file == e || file == f) { print $1; found = 1 }
        ' "$scratch/owners.txt")
        [ -n "$pkg" ] || fail "no installed package owns $path ($lib)"
        grep -qx "$pkg" <<<"$names" || fail "$lib comes from $pkg, which Depends does not name"
        echo "$lib: $pkg"
    done
}

# ---------------------------------------------------------------- metadata
# Catches: desktop and metainfo files the validators reject, and the three
# of them not pointing at each other (command, icon name, desktop id).
metadata() {
    local desktop=$root/usr/share/applications/$app_id.desktop
    local metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
    # validate-tree also checks that the metainfo's desktop entry is there.
    # Offline, because the screenshot's address is a placeholder.
    appstreamcli validate-tree --no-net --pedantic "$root/usr" || fail "appstreamcli rejects $metainfo"

    local key want
    while IFS='|' read -r key want; do
        grep -qx "$key=$want" "$desktop" || fail "desktop entry lacks $key=$want"
    done <<'EOF'
Name|Korvan-Memo
Categories|Game;CardGame;
Exec|korvan-memo
Icon|korvan-memo
EOF
    grep -q '^Comment=..*' "$desktop" || fail "desktop entry has no comment"
    [ -x "$root/usr/games/korvan-memo" ] || fail "Exec=korvan-memo does not name the installed launcher"
    [ -f "$root/usr/share/icons/hicolor/256x256/apps/korvan-memo.png" ] || fail "Icon=korvan-memo names no installed icon"
    grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo id is not $app_id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "metainfo does not launch $app_id.desktop"
    grep -q '<release version="1.3.3"' "$metainfo" || fail "metainfo does not list release 1.3.3"
}

# ---------------------------------------------------------------- launch
stop_processes() {
    local pid
    for pid in ${game_pid:-} ${xvfb_pid:-}; do
        { kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; } || true
    done
    return 0
}

# Catches: a launcher that does not find the program or its data when
# started from elsewhere through the PATH and a symbolic link, a program
# that does not start on X, a start window of the wrong size, and an error
# box (a missing picture) in place of the start window, and windows whose
# class the desktop entry does not name (the dock would not match them).
launch() {
    local source=$1
    local run=$scratch/launch
    rm -rf "$run"
    mkdir -p "$run/home" "$run/links" "$run/elsewhere"
    ln -s "$root/usr/games/korvan-memo" "$run/links/korvan-memo"

    # Both processes are ended on the way out, and each also carries a time
    # limit of its own, so that nothing outlives a test that is killed.
    xvfb_pid="" game_pid=""
    trap stop_processes EXIT

    timeout 50 Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$run/display" 2>"$run/xvfb.log" &
    xvfb_pid=$!
    local i display=""
    for i in $(seq 100); do
        display=$(head -n1 "$run/display" 2>/dev/null || true)
        [ -n "$display" ] && break
        sleep 0.05
    done
    [ -n "$display" ] || fail "Xvfb did not start: $(cat "$run/xvfb.log")"
    export DISPLAY=:$display

    # A user's session: the command found on the PATH, typed in some other
    # folder, no Qt test settings inherited.
    (
        cd "$run/elsewhere"
        exec timeout 45 env -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR HOME="$run/home" \
            PATH="$run/links:/usr/bin:/bin" DISPLAY="$DISPLAY" korvan-memo
    ) >"$run/program.log" 2>&1 &
    game_pid=$!

    local window=""
    for i in $(seq 200); do
        window=$(xdotool search --onlyvisible --name '^Korvan-Memo$' 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && break
        kill -0 "$game_pid" 2>/dev/null || fail "the program ended: $(cat "$run/program.log")"
        sleep 0.05
    done
    [ -n "$window" ] || fail "no window \"Korvan-Memo\" within 10 s: $(cat "$run/program.log")"
    sleep 0.3  # let it paint

    local x y w h
    eval "$(xwininfo -id "$window" | awk '
        /Absolute upper-left X/ { print "x=" $NF }
        /Absolute upper-left Y/ { print "y=" $NF }
        /Width:/ { print "w=" $NF }
        /Height:/ { print "h=" $NF }')"
    echo "start window: ${w}x${h} at ${x},${y}"
    # 388 x 243 client area; the menu bar lies inside the X window.
    [ "$w" -eq 388 ] || fail "start window is $w wide, expected 388"
    [ "$h" -ge 255 ] && [ "$h" -le 270 ] || fail "start window is $h high, expected 243 plus a menu bar"

    local class want_class
    class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
    want_class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/$app_id.desktop")
    [ -n "$class" ] && [ "$class" = "$want_class" ] ||
        fail "window class '$class' is not the desktop entry's StartupWMClass '$want_class'"

    "$im/import" -window root -crop "${w}x${h}+${x}+${y}" +repage "$run/start.png"
    local menu=$((h - 243))

    # The background picture, stretched to 400 x 300 from the client area's
    # corner, is what shows around the logo and the two buttons. An error box
    # or an empty window shows flat grey there instead.
    "$im/convert" "$source/Data/Pics/Back/backL.jpg" -resize '400x300!' -crop 388x243+0+0 +repage "$run/expected.png"
    "$im/convert" "$run/start.png" -crop "388x243+0+$menu" +repage "$run/client.png"
    local region rmse
    for region in 388x40+0+0 60x243+0+0 58x243+330+0 388x30+0+210; do
        "$im/convert" "$run/client.png" -crop "$region" +repage "$run/got-part.png"
        "$im/convert" "$run/expected.png" -crop "$region" +repage "$run/want-part.png"
        rmse=$(rmse_of "$run/got-part.png" "$run/want-part.png")
        echo "background region $region: normalised RMSE $rmse"
        awk -v e="$rmse" 'BEGIN { exit !(e != "" && e < 0.005) }' ||
            fail "region $region of the start window does not show the background (RMSE $rmse); see $run/start.png"
    done
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended after showing its window"
}

# ---------------------------------------------------------------- lintian
# Catches: what a Debian maintainer's checker rejects or warns about: a
# game's command outside /usr/games, a program built without hardening
# (stack protector, fortified calls, immediate binding), a malformed
# control file, copyright file or manual page. Remarks that are only
# information are printed, not failed on.
lintian_check() {
    local deb
    deb=$(deb_file)
    # lintian refuses nothing as root, but keeps its own files in HOME.
    local out status=0
    out=$(HOME="$scratch" lintian --fail-on error,warning --display-info --no-tag-display-limit "$deb" 2>&1) || status=$?
    echo "$out"
    [ "$status" -eq 0 ] || fail "lintian reports errors or warnings (exit $status)"
    if grep -E '^[EW]: ' <<<"$out"; then
        fail "lintian reports errors or warnings"
    fi
}

case "$step" in
    build) build "$3" "$4" ;;
    contents) contents "$3" ;;
    control) control ;;
    metadata) metadata ;;
    launch) launch "$3" ;;
    lintian) lintian_check ;;
    *) fail "unknown step $step" ;;
esac
