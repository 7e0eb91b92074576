#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program under Xvfb with files, as a file manager does:
#  1. a preset: the window shows its look, as the command line draws it;
#  2. a picture: the window shows it as the backdrop, as the command line
#     draws it with --backdrop;
#  3. a broken picture and the preset: the error box tells the picture's
#     error, and once it is put away the window runs on with the look.
# Each run ends with Ctrl+Q and exit code 0.
#   run_open_files_e2e.sh ROVEDARU SCREEN_PROBE OUTPUT_DIR
set -u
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
start_openbox "$out/openbox.log"

# The files, made by the command line itself.
printf '%s\n' 'text = "Образ"' 'trail = 70' 'face-colour = #c01830' >"$work/look.rovedaru"
(unset DISPLAY; "$app" render --text Фото --background '#3060a0' --trail-colour yellow \
    --picture 400x300 -o "$work/photo.png") || fail "the command line did not draw the picture to open"
printf 'not a picture at all' >"$work/broken.png"

start_app() {
    # In Russian, whose default text the command line draws.
    (cd "$work" && exec "$app" --lang ru "$@") >>"$out/rovedaru.log" 2>&1 &
    app_pid=$!
    pids+=($app_pid)
    main=$(wait_titled 10 Rovedaru --onlyvisible --pid "$app_pid") ||
        fail "rovedaru $*: no main window (the program's windows: $(titles --onlyvisible --pid "$app_pid"))"
}

# Waits until the screen holds at the picture area what the command line
# draws there with the options given.
wait_for_picture() {
    local shot=$1 same=""
    shift
    (cd "$work" && unset DISPLAY && "$app" render "$@" --picture "${pw}x${ph}" -o "$out/$shot-expected.png") ||
        fail "the command line did not draw $*"
    for _ in $(seq 50); do
        QT_LOGGING_RULES="*.warning=false" "$probe" "$out/$shot.png" >/dev/null 2>&1
        same=$("$probe" --same "$out/$shot.png" "$px" "$py" "$out/$shot-expected.png") && {
            echo "$shot: the window shows what render $* draws: $same"
            return 0
        }
        sleep 0.2
    done
    fail "$shot: the window does not show what render $* draws ($same; see $out/$shot.png)"
}

exit_with_keys() {
    xdotool windowactivate --sync "$main" key ctrl+q
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$app_pid" 2>/dev/null && fail "the program is still running after Ctrl+Q"
    wait "$app_pid"
    local code=$?
    [ $code -eq 0 ] || fail "exit code $code"
}

# 1. A preset. Its backdrop is white, where the probe finds the picture area.
start_app look.rovedaru
pw=0
for _ in $(seq 50); do
    QT_LOGGING_RULES="*.warning=false" "$probe" "$out/area.png" >/dev/null 2>&1
    read -r px py pw ph < <("$probe" --picture-area "$out/area.png")
    [ "$pw" -ge 1000 ] && break  # maximized
    sleep 0.2
done
echo "picture area ${pw}x${ph} at $px,$py"
wait_for_picture look --settings look.rovedaru
exit_with_keys

# 2. A picture, stretched over the area as Load stretches it.
start_app "$work/photo.png"
wait_for_picture photo --backdrop photo.png
exit_with_keys

# 3. A broken picture before the preset: the box, then the look.
start_app broken.png look.rovedaru
box=$(for _ in $(seq 100); do
    titled Rovedaru --onlyvisible --pid "$app_pid" | grep -vx "$main" | head -1 | grep . && break
    sleep 0.1
done)
[ -n "$box" ] || fail "no error box for broken.png (the program's windows: $(titles --onlyvisible --pid "$app_pid"))"
echo "error box for broken.png"
xdotool windowactivate --sync "$box" key Return
for _ in $(seq 50); do
    [ -z "$(titled Rovedaru --onlyvisible --pid "$app_pid" | grep -vx "$main")" ] && break
    sleep 0.1
done
[ -z "$(titled Rovedaru --onlyvisible --pid "$app_pid" | grep -vx "$main")" ] || fail "the error box stayed"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended with the error box"
wait_for_picture broken-then-look --settings look.rovedaru
exit_with_keys
echo "open files test passed"
