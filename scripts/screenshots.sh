#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's pictures of the program: the main window maximized on a
# 1280 x 800 screen under Xvfb and openbox, in Russian and in English, and the
# effects panel (Ctrl+E) in each, with a 6-pixel outline turned on by its
# slider. Writes docs/screenshot.png, docs/screenshot-en.png,
# docs/screenshot-effects.png (Russian) and docs/screenshot-effects-en.png.
#   scripts/screenshots.sh [ROVEDARU [SCREEN_PROBE]]
# ROVEDARU is build/src/app/rovedaru unless given, SCREEN_PROBE (which grabs
# the windows; target screen_probe) the one of the same build folder.
set -u
# The tools read the windows' titles in the locale's character set.
export LC_ALL=C.UTF-8
root=$(cd "$(dirname "$0")/.." && pwd)
app=$(realpath "${1:-$root/build/src/app/rovedaru}")
probe=$(realpath "${2:-$(dirname "$app")/../../tests/screen_probe}")
[ -x "$app" ] || { echo "no program at $app: build the target rovedaru" >&2; exit 1; }
[ -x "$probe" ] || { echo "no screen probe at $probe: build the target screen_probe" >&2; exit 1; }
for tool in Xvfb openbox xdotool xprop xwininfo; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh --tests installs it)" >&2; exit 1; }
done
docs=$root/docs
. "$root/scripts/virtual-display.sh"
make_work_dir
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

start_xvfb 241 290 1280x800 "$work/xvfb.log" || exit 1
start_openbox "$work/openbox.log"
# The program's own settings (the folders last used) start empty and stay here.
export XDG_CONFIG_HOME=$work/config HOME=$work
export QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="*.warning=false"

# The frame the window manager put around a window, title bar and all.
frame_of() {
    xwininfo -tree -id "$1" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p'
}

# shoot LANGUAGE PANEL-TITLE MAIN-PICTURE PANEL-PICTURE
shoot() {
    local lang=$1 title=$2 main panel frame
    (cd "$work" && exec "$app" --lang "$lang") >>"$work/rovedaru.log" 2>&1 &
    local app_pid=$!
    pids+=("$app_pid")
    main=$(wait_titled 10 Rovedaru --onlyvisible --pid "$app_pid") ||
        fail "$lang: no main window titled \"Rovedaru\" (the program's windows: $(titles --onlyvisible --pid "$app_pid"))"
    # The probe finds the default lettering in the middle of the screen once
    # the maximized window shows its first picture.
    local shown=""
    for _ in $(seq 150); do
        "$probe" "$work/probe.png" >/dev/null 2>&1 && { shown=1; break; }
        sleep 0.1
    done
    [ -n "$shown" ] || fail "$lang: the lettering did not appear (see $work/probe.png)"
    sleep 0.5
    "$probe" --window 0 "$docs/$3" || fail "$lang: could not grab the screen"
    echo "wrote docs/$3"

    # The effects panel, an outline turned on: six steps of its first slider.
    xdotool windowactivate --sync "$main" key ctrl+e
    panel=$(wait_titled 5 "$title" --onlyvisible --pid "$app_pid") ||
        fail "$lang: Ctrl+E opened no window titled \"$title\" (the program's windows: $(titles --onlyvisible --pid "$app_pid"))"
    for _ in $(seq 10); do
        xdotool windowactivate --sync "$panel" 2>/dev/null
        sleep 0.3
        [ "$(xdotool getwindowfocus -f)" = "$((panel))" ] && break
    done
    xdotool key Right Right Right Right Right Right
    sleep 0.5
    frame=$(frame_of "$panel")
    "$probe" --window "${frame:-$panel}" "$docs/$4" || fail "$lang: could not grab the effects panel"
    echo "wrote docs/$4"

    xdotool key Escape
    sleep 0.3
    xdotool windowactivate --sync "$main" key ctrl+q
    for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
}

mkdir -p "$docs"
shoot ru Эффекты screenshot.png screenshot-effects.png
shoot en Effects screenshot-en.png screenshot-effects-en.png
