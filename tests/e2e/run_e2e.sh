#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program under Xvfb and checks it from outside:
#  1. a start whose maximized size arrives only after the first picture (the
#     window manager starts late): the lettering is still in the middle;
#  2. a start with the window manager running, in the C locale (as on a
#     minimal system): the default lettering on screen, the same picture
#     from the command line, the effects panel's Russian title in WM_NAME as
#     a window manager reads it, the call window on top of the main window
#     with an empty title after its error box, each copy offered on a
#     clipboard with no manager and taken by another program right after,
#     the save dialog's exact title;
#  3. a start in English (--lang en over a Russian environment): the
#     lettering and the English save dialog;
#  4. a start on a screen of twice the pixel density (QT_SCALE_FACTOR=2 on a
#     screen twice the first one's size): the lettering's edges step at device
#     pixels, with antialiasing between, not in 2 x 2 blocks;
# each run ends through the picture's popup menu (its fifth item, "Выход" or
# "Exit") with exit code 0.
#   run_e2e.sh ROVEDARU SCREEN_PROBE OUTPUT_DIR
set -u
# The tools read titles and type the Cyrillic texts in the locale's character
# set, and a minimal system sets no locale.
export LC_ALL=C.UTF-8
app=$(realpath "$1") probe=$(realpath "$2") out=$3
mkdir -p "$out"
. "$(dirname "$0")/../../scripts/virtual-display.sh"
make_work_dir
fail() {
    echo "FAIL: $*"
    exit 1
}

start_xvfb 90 140 1280x1024 "$out/xvfb.log"

start_app() {
    (cd "$work" && exec "$app" "$@") >>"$out/rovedaru.log" 2>&1 &
    app_pid=$!
    pids+=($app_pid)
}

# Waits until the probe finds the default lettering in the middle of the screen.
wait_for_lettering() {
    local started=$1 shot=$2
    for _ in $(seq 150); do
        if QT_LOGGING_RULES="*.warning=false" "$probe" "$out/$shot" >"$out/probe.log" 2>/dev/null; then
            echo "first picture after $(( ($(date +%s%N) - started) / 1000000 )) ms: $(head -1 "$out/probe.log")"
            return 0
        fi
        sleep 0.1
    done
    fail "the default lettering did not appear in the middle (see $out/$shot)"
}

# Screen pixels per logical pixel of the current run.
scale=1

# Right click on the picture, below the lettering, then the menu item number $1.
popup_item() {
    xdotool mousemove $((640 * scale)) $((800 * scale)) click 3
    sleep 0.5
    local keys=()
    for _ in $(seq "$1"); do keys+=(Down); done
    xdotool key "${keys[@]}" Return
}

exit_through_menu() {
    popup_item 5
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$app_pid" 2>/dev/null && fail "the program is still running after Выход"
    wait "$app_pid"
    local code=$?
    echo "exit code $code"
    [ $code -eq 0 ] || fail "exit code $code"
}

# The save dialog, by the save button at the left of the bottom band, and its title.
save_dialog_titled() {
    local left top height dialog title
    left=$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left X: *//p')
    top=$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left Y: *//p')
    height=$(xwininfo -id "$main" | sed -n 's/.*Height: *//p')
    xdotool mousemove $((left + 120)) $((top + height - 136 + 119)) click 1
    dialog=$(wait_titled 5 "$1" --onlyvisible --pid "$app_pid") ||
        fail "no save dialog titled \"$1\" (the program's windows: $(titles --onlyvisible --pid "$app_pid"))"
    title=$(title_of "$dialog")
    [ "$title" = "$1" ] || fail "the save dialog's title is \"$title\""
    echo "save dialog titled \"$title\""
    xdotool key Escape
    sleep 0.5
}

# Top-level windows of the program, bottom to top, as the window manager stacks them.
stacking() {
    xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'
}

# 1. The window manager arrives after the first picture.
started=$(date +%s%N)
start_app --lang ru
wait_titled 10 Rovedaru --onlyvisible --pid "$app_pid" >/dev/null ||
    fail "no main window titled \"Rovedaru\" appeared (the program's windows: $(titles --onlyvisible --pid "$app_pid"))"
sleep 1  # the first picture, at the size the window had without a manager
start_openbox "$out/openbox.log"
wait_for_lettering "$started" late-maximize.png
exit_through_menu

# 2. A start with the window manager running, in Russian by the environment,
# with no locale of its own but C.
started=$(date +%s%N)
LANGUAGE=ru LC_ALL=C start_app
wait_for_lettering "$started" screen.png
main=$(titled Rovedaru --onlyvisible --pid "$app_pid" | head -1)

# The command line draws, at the picture area's size, the picture on screen.
sleep 0.3
QT_LOGGING_RULES="*.warning=false" "$probe" "$out/screen-now.png" >/dev/null 2>&1
read -r px py pw ph < <("$probe" --picture-area "$out/screen-now.png")
(unset DISPLAY; "$app" render --picture "${pw}x${ph}" -o "$out/command-line.png") ||
    fail "the command line did not draw the picture"
same=$("$probe" --same "$out/screen-now.png" "$px" "$py" "$out/command-line.png") ||
    fail "the command line's ${pw}x${ph} picture is not the one on screen at $px,$py: $same"
echo "the command line's ${pw}x${ph} picture is the one on screen: $same"

# Ctrl+E opens the effects panel; six key steps on its outline slider put a
# 6-pixel outline around the lettering on screen, as the command line draws it.
xdotool windowactivate --sync "$main" key ctrl+e
panel=$(wait_titled 5 Эффекты --onlyvisible --pid "$app_pid") ||
    fail "Ctrl+E did not open the effects panel: no window titled \"Эффекты\" (the program's windows: $(titles --onlyvisible --pid "$app_pid"))"
# A window manager that reads WM_NAME gets the same title (as compound text),
# not its UTF-8 bytes marked as Latin-1.
wm_name=$(xprop -id "$panel" WM_NAME)
[ "$wm_name" = 'WM_NAME(COMPOUND_TEXT) = "Эффекты"' ] ||
    fail "the effects panel's WM_NAME, started in the C locale, is not \"Эффекты\": $wm_name"
# Keys and the closing go to the panel only once it holds the focus.
panel_active() {
    for _ in $(seq 10); do
        xdotool windowactivate --sync "$panel" 2>/dev/null
        sleep 0.3
        [ "$(xdotool getwindowfocus -f)" = "$((panel))" ] && return 0
    done
    return 1
}
panel_active || fail "the effects panel does not take the focus"
xdotool key Right Right Right Right Right Right
sleep 0.5
panel_active || fail "the effects panel lost the focus"
xdotool key Escape  # the panel goes; its settings stay
for _ in $(seq 20); do
    [ -n "$(titled Эффекты --onlyvisible --pid "$app_pid")" ] || break
    sleep 0.1
done
kill -0 "$app_pid" || fail "the program ended when the effects panel was closed"
sleep 0.3
QT_LOGGING_RULES="*.warning=false" "$probe" "$out/screen-outline.png" >/dev/null 2>&1
(unset DISPLAY; "$app" render --picture "${pw}x${ph}" --outline 6 -o "$out/command-line-outline.png") ||
    fail "the command line did not draw the outlined picture"
same=$("$probe" --same "$out/screen-outline.png" "$px" "$py" "$out/command-line-outline.png") ||
    fail "after six steps of the effects panel's outline slider the screen is not the command line's --outline 6 picture: $same"
echo "the effects panel's outline is on screen: $same"

# "Позвонить": the box about the missing picture, then the call window on top.
popup_item 3
box=""
for _ in $(seq 200); do
    box=$(titled Rovedaru --onlyvisible --pid "$app_pid" | grep -vx "$main" | head -1)
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] ||
    fail "no error box titled \"Rovedaru\" for the call window's picture (the program's windows: $(titles --onlyvisible --pid "$app_pid"))"
xdotool key Return
# The managed windows, bottom to top: the call window (380 x 510) above the main one.
call="" order="" main_at="" call_at=""
for _ in $(seq 100); do
    sleep 0.1
    titled Rovedaru --onlyvisible --pid "$app_pid" | grep -qvx "$main" &&
        continue  # the box is still up
    order=$(stacking)
    main_at="" call_at="" call=""
    i=0
    for w in $order; do
        i=$((i + 1))
        [ $((w)) -eq "$main" ] && main_at=$i
        eval "$(xdotool getwindowgeometry --shell $((w)))"
        if [ "$WIDTH" = 380 ] && [ "$HEIGHT" = 510 ]; then call=$((w)) call_at=$i; fi
    done
    [ -n "$call" ] && [ -n "$main_at" ] && [ "$call_at" -gt "$main_at" ] && break
done
[ -n "$call" ] || fail "no call window among the managed windows ($order)"
title=$(title_of "$call")
[ -z "$title" ] || fail "the call window's title is \"$title\", not empty"
[ -n "$main_at" ] && [ "$call_at" -gt "$main_at" ] ||
    fail "the call window is not above the main window (stacking: $order)"
echo "call window on top, title empty"
xdotool windowactivate --sync "$call" key alt+F4
sleep 0.5

# The clipboard, with no manager, taken by another program right after each
# copy (the copy button, then the menu's sixth item, "Копировать только
# надпись"): each copy is offered, nothing blocks, the program still answers.
# offered_then_taken WHAT: waits for the program's picture on the clipboard,
# then lets xclip take the clipboard.
offered_then_taken() {
    local targets=""
    for _ in $(seq 50); do
        targets=$(timeout 2 xclip -o -selection clipboard -t TARGETS 2>/dev/null)
        grep -qx image/png <<<"$targets" && break
        sleep 0.1
    done
    grep -qx image/png <<<"$targets" || fail "$1: no picture on the clipboard ($targets)"
    echo taken | xclip -selection clipboard -i -quiet >/dev/null 2>&1 &
    pids+=($!)
    sleep 0.3
    [ "$(timeout 2 xclip -o -selection clipboard)" = taken ] ||
        fail "$1: xclip could not take the clipboard"
    echo "$1: the picture offered, then the clipboard taken by xclip"
}
if command -v xclip >/dev/null; then
    left=$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left X: *//p')
    top=$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left Y: *//p')
    height=$(xwininfo -id "$main" | sed -n 's/.*Height: *//p')
    xdotool mousemove $((left + 450)) $((top + height - 136 + 119)) click 1
    offered_then_taken "the copy button"
    popup_item 6
    offered_then_taken "Копировать только надпись"
else
    echo "SKIP: the clipboard step needs xclip (scripts/setup.sh --tests installs it)"
fi

save_dialog_titled "Сохранить как... все люди"
exit_through_menu

# 3. In English: the same lettering, the English save dialog, the same way out.
started=$(date +%s%N)
LANGUAGE=ru start_app --lang en
wait_for_lettering "$started" screen-en.png
main=$(titled Rovedaru --onlyvisible --pid "$app_pid" | head -1)
save_dialog_titled "Save as... everyone"
exit_through_menu

# 4. Twice the pixel density, on a second screen of twice the size.
start_xvfb 141 190 2560x2048 "$out/xvfb-ratio2.log"
scale=2
start_openbox "$out/openbox.log"
started=$(date +%s%N)
QT_SCALE_FACTOR=2 LANGUAGE=ru start_app
wait_for_lettering "$started" screen-ratio2.png
sleep 0.5
QT_LOGGING_RULES="*.warning=false" "$probe" "$out/screen-ratio2-now.png" >/dev/null 2>&1
steps=$("$probe" --device-steps "$out/screen-ratio2-now.png") ||
    fail "the lettering at twice the density is enlarged, not drawn at device pixels: $steps"
echo "at twice the density: $steps"
exit_through_menu
