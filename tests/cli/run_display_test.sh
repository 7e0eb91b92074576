#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program where no display can be reached: the window says so, how
# to run it and what runs without one, with exit status 1 and before Qt's
# own abort; the command line draws a metafile's text whatever the
# environment says of displays and of Qt's platform.
#   run_display_test.sh ROVEDARU TEST_DATA OUTPUT_DIR
set -u
app=$(realpath "$1") data=$(realpath "$2") out=$3
rm -rf "$out" && mkdir -p "$out" && cd "$out" || exit 1
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET QT_QPA_PLATFORM XDG_SESSION_TYPE
# The window's recovery copies stay with the run.
export XDG_STATE_HOME=$PWD/state
fail() {
    echo "FAIL: $*"
    exit 1
}
advice="Start it in a desktop session, or set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) to a running display.
Without a display, rovedaru render draws pictures from the command line; see rovedaru --help."
# refused REASONS [VARIABLE=VALUE...] -- [ARGUMENT...]
refused() {
    local reasons=$1 vars=()
    shift
    while [ "$1" != -- ]; do vars+=("$1"); shift; done
    shift
    env "${vars[@]}" "$app" "$@" >stdout.txt 2>stderr.txt
    local code=$?
    local expected="rovedaru: the window needs a graphical display, and none can be reached ($reasons).
$advice"
    [ "$code" -eq 1 ] || fail "${vars[*]} rovedaru $*: exit status $code, expected 1 ($(cat stderr.txt))"
    [ "$(cat stderr.txt)" = "$expected" ] || fail "${vars[*]} rovedaru $*: said \"$(cat stderr.txt)\""
    [ ! -s stdout.txt ] || fail "${vars[*]} rovedaru $*: wrote \"$(cat stdout.txt)\" on standard output"
}

refused "DISPLAY is not set; WAYLAND_DISPLAY is not set" --
refused "DISPLAY is not set; WAYLAND_DISPLAY is not set" -- --lang en
refused "nothing answers at DISPLAY=:99999; WAYLAND_DISPLAY is not set" DISPLAY=:99999 --
refused "nothing answers at DISPLAY=:99999; nothing answers at WAYLAND_DISPLAY=wayland-99" \
    DISPLAY=:99999 WAYLAND_DISPLAY=wayland-99 XDG_RUNTIME_DIR="$out" -- --lang=ru

# A platform that needs no display starts the window, which runs until it is
# ended.
QT_QPA_PLATFORM=offscreen "$app" >window.txt 2>&1 &
window=$!
sleep 2
kill -0 "$window" 2>/dev/null || fail "the window on the offscreen platform ended: $(cat window.txt)"
kill -TERM "$window"
wait "$window"
grep -q "needs a graphical display" window.txt && fail "the offscreen window said: $(cat window.txt)"

# The command line under an environment that names a display nowhere, an X11
# platform and a desktop theme, with no runtime folder: a metafile with text,
# and nothing on standard error.
for vars in "" "DISPLAY=:99999 QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=gtk3" \
    "WAYLAND_DISPLAY=wayland-99 QT_QPA_PLATFORM=wayland"; do
    # shellcheck disable=SC2086
    env -u XDG_RUNTIME_DIR $vars "$app" render --backdrop "$data/wmf-emf/wmf-placeable/libwmf-Eg.wmf" \
        -o text.png >stdout.txt 2>stderr.txt
    code=$?
    [ $code -eq 0 ] || fail "$vars rovedaru render: exit status $code ($(cat stderr.txt))"
    [ ! -s stderr.txt ] || fail "$vars rovedaru render said \"$(cat stderr.txt)\""
    [ "$(head -c 4 text.png)" = $'\x89PNG' ] || fail "$vars rovedaru render wrote no PNG"
    rm text.png
done
echo "display test passed"
