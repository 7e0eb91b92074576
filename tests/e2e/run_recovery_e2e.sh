#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The work survives a crash: the real program under Xvfb loads a photo
# through Load's dialog, takes a few key steps on the width slider, and
# keeps its recovery copy; killed with SIGKILL and started again, it asks
# whether to restore, Enter restores, and the picture area shows the very
# pixels it showed before the kill. Then the exit through the menu leaves no
# copy behind.
#   run_recovery_e2e.sh ROVEDARU SCREEN_PROBE PHOTO OUTPUT_DIR
set -u
export LC_ALL=C.UTF-8
app=$(realpath "$1") probe=$(realpath "$2") photo=$(realpath "$3") out=$4
mkdir -p "$out"
. "$(dirname "$0")/../../scripts/virtual-display.sh"
make_work_dir
fail() {
    echo "FAIL: $*"
    exit 1
}
copies=$XDG_STATE_HOME/rovedaru/recovery
shot() { QT_LOGGING_RULES="*.warning=false" "$probe" "$out/$1" >/dev/null 2>&1; }

start_xvfb 191 240 1280x1024 "$out/xvfb.log"
start_openbox "$out/openbox.log"
start_app() {
    (cd "$work" && exec "$app" --lang ru) >>"$out/rovedaru.log" 2>&1 &
    app_pid=$!
    pids+=($app_pid)
}

start_app
main=$(wait_titled 10 Rovedaru --onlyvisible --pid "$app_pid") || fail "no main window"
for _ in $(seq 100); do shot first.png && "$probe" "$out/first.png" >/dev/null 2>&1 && break; sleep 0.1; done
# The picture area, found while it is still white.
read -r px py pw ph < <("$probe" --picture-area "$out/first.png")
echo "picture area ${pw}x${ph} at $px,$py"

# Load's dialog (Ctrl+O): the photo's full name in its name field.
xdotool windowactivate --sync "$main" key ctrl+o
sleep 1
xdotool key ctrl+a
xdotool type --delay 5 "$photo"
xdotool key Return
sleep 1
xdotool windowactivate --sync "$main" key Right Right Right
# The copy, once written, names the photo and stays as it is.
state=""
for _ in $(seq 100); do
    state=$(ls "$copies"/*/state 2>/dev/null | head -1)
    [ -n "$state" ] && grep -q '^backdrop file ' "$state" && break
    sleep 0.1
done
[ -n "$state" ] && grep -q '^backdrop file ' "$state" ||
    fail "no recovery copy naming the photo under $copies ($(ls -R "$copies" 2>&1 | tr '\n' ' '))"
sleep 2.5
cp "$state" "$out/state"
grep -qx 'width = 8' "$state" || fail "the copy does not hold the three steps of the width slider"
shot before.png
"$probe" --crop "$out/before.png" "$px" "$py" "$pw" "$ph" "$out/before-area.png" ||
    fail "the picture area does not lie within the screenshot"
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null
echo "killed with SIGKILL; the copy: $(head -c 200 "$state" | tr '\n' '|')"

start_app
box=""
for _ in $(seq 100); do
    box=$(titled Rovedaru --onlyvisible --pid "$app_pid" | while read -r w; do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" -lt 800 ] && echo "$w"
    done | head -1)
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] || fail "no question about the unsaved work (the program's windows: $(titles --onlyvisible --pid "$app_pid"))"
echo "asked: $(xdotool getwindowname "$box" 2>/dev/null)"
xdotool windowactivate --sync "$box" key Return
sleep 1.5
shot after.png
same=$("$probe" --same "$out/after.png" "$px" "$py" "$out/before-area.png") ||
    fail "the restored picture is not the one before the kill: $same"
echo "the restored picture is the one before the kill: $same"

# The way out through the picture's popup menu ("Выход") is a clean exit.
main=$(titled Rovedaru --onlyvisible --pid "$app_pid" | head -1)
xdotool mousemove 640 800 click 3
sleep 0.5
xdotool key Down Down Down Down Down Return
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app_pid" 2>/dev/null && fail "the program is still running after Выход"
left=$(ls -A "$copies" 2>/dev/null)
[ -z "$left" ] || fail "a clean exit left a copy: $left"
echo "the clean exit left no copy"
