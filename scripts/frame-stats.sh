#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the window's frames as a person steps a slider with a held key: the
# program starts maximized under Xvfb with a window manager, its sliders are
# set to the case with keys, and once it is idle a key steps the slider every
# 20 ms, 100 steps toward the far end of its range and 100 back. The
# program's own frame probe (ROVEDARU_FRAME_STATS=1) times each frame from
# its input to the flush that shows it. One line per screen, case and slider:
# the frames drawn for the 200 steps, their median, 95th percentile and
# maximum, the time from the last key to the last frame, and the resident
# memory two seconds after the last frame and at its peak. The case `text`
# types a long Cyrillic line of 62 characters, one every 60 ms, over the
# text field's whole text instead, then a line break (Shift+Enter) and a
# second line in Arabic, which is shaped at every key. The case `effects`
# is `large` with every effect on: after the window's sliders, Ctrl+E opens
# the effects panel and keys set it (the focus starts on its first slider
# and Tab goes through its controls in their order, which a widget test
# holds): outline 6, the trail's end colour ticked (white, as the panel
# offers it), fade 60 and spacing 10; Escape puts it away. (The window takes no settings when it starts, and
# loading a preset goes through the popup menu and a file dialog.)
#   scripts/frame-stats.sh [PROGRAM]       (default build/src/app/rovedaru)
# Chosen by the environment, each a list:
#   DENSITIES  1 (1920 x 1200 at 100 %), 2 (3840 x 2400 at 200 %)   default "1 2"
#   CASES      default; large (size 200, height 400, width 400, trail 100);
#              inkheavy (large with width 5 and slope 28); effects
#              (large, outline 6, end colour, fade 60, spacing 10)
#                                                 default "default large inkheavy"
#   SLIDERS    trail intensity slope width height size x y text  default all
# and by CORES=N, which runs the program pinned (taskset) to the first N
# processors this script may use; by default it is not pinned.
set -u
cd "$(dirname "$0")/.."
. scripts/virtual-display.sh
app=$(realpath "${1:-build/src/app/rovedaru}")
densities=${DENSITIES:-1 2}
cases=${CASES:-default large inkheavy}
sliders=${SLIDERS:-trail intensity slope width height size x y text}
line="Длинная строка текста для проверки длинных надписей на экране"
second="مرحبا بالعالم"

for tool in Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null || { echo "needs $tool (scripts/setup.sh --tests installs it)"; exit 2; }
done

# The first N processors of those this shell may run on, as taskset lists them.
first_cpus() {
    local n=$1 list=() range c ranges
    IFS=, read -ra ranges < <(awk '$1 == "Cpus_allowed_list:" {print $2}' /proc/self/status)
    for range in "${ranges[@]}"; do
        for ((c = ${range%-*}; c <= ${range#*-} && ${#list[@]} < n; c++)); do list+=("$c"); done
    done
    [ "${#list[@]}" -eq "$n" ] || return 1
    (IFS=,; echo "${list[*]}")
}

pin=()
if [ -n "${CORES:-}" ]; then
    command -v taskset >/dev/null || { echo "CORES needs taskset (util-linux)"; exit 2; }
    [[ $CORES =~ ^[1-9][0-9]*$ ]] || { echo "CORES=$CORES is not a number of processors"; exit 2; }
    cpus=$(first_cpus "$CORES") ||
        { echo "CORES=$CORES: this script may run on $(nproc) processors only"; exit 2; }
    pin=(taskset -c "$cpus")
fi

make_work_dir

# The sliders in the window's tab order, which starts at the width slider,
# with each setting's range.
order=(width trail intensity slope y x height size)
declare -A min=([width]=5 [trail]=-100 [intensity]=0 [slope]=-90 [y]=-100 [x]=-600 [height]=5 [size]=0)
declare -A max=([width]=400 [trail]=100 [intensity]=50 [slope]=90 [y]=100 [x]=200 [height]=400 [size]=200)
focused=0

focus() {
    local want=$1 i
    for i in "${!order[@]}"; do [ "${order[$i]}" = "$want" ] && break; done
    while [ "$focused" -lt "$i" ]; do xdotool key Tab; focused=$((focused + 1)); done
    while [ "$focused" -gt "$i" ]; do xdotool key shift+Tab; focused=$((focused - 1)); done
}

# Presses a key n times, one every 20 ms.
press() {
    local key=$1 n=$2 keys=()
    [ "$n" -gt 0 ] || return 0
    for _ in $(seq "$n"); do keys+=("$key"); done
    xdotool key --delay 20 "${keys[@]}"
}

# Waits until the program has used no CPU for half a second.
wait_idle() {
    local pid=$1 before after
    for _ in $(seq 240); do
        before=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null) || return
        sleep 0.5
        after=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null) || return
        [ "$before" = "$after" ] && return
    done
}

kib() { awk -v k="$1:" '$1 == k {print int($2 / 1024)}' "/proc/$2/status"; }

measure() {
    local density=$1 case=$2 slider=$3
    focused=0
    (cd "$work" && ROVEDARU_FRAME_STATS=1 QT_SCALE_FACTOR=$density exec "${pin[@]}" "$app") \
        >"$work/out" 2>"$work/err" &
    local pid=$!
    xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1
    sleep 1
    wait_idle "$pid"

    # Values set from the start: the start values are size 25, height 70,
    # width 5, slope 0, trail 33.
    case $case in
        large | inkheavy | effects)
            focus size && xdotool key End
            focus height && xdotool key End
            focus trail && xdotool key End
            if [ "$case" = inkheavy ]; then
                focus slope && press Right 28
            else
                focus width && xdotool key End
            fi
            ;;
    esac
    if [ "$case" = effects ]; then
        set_effects "$pid" || { stop "$pid"; return; }
    fi
    if [ "$slider" = text ]; then
        # The field at the top left, its whole text selected.
        xdotool mousemove --window "$(xdotool search --onlyvisible --pid "$pid" | head -1)" 100 20 \
            click --repeat 3 1
        wait_idle "$pid"
        kill -USR1 "$pid"
        LC_ALL=C.UTF-8 xdotool type --delay 60 "$line"  # read in the locale's character set
        xdotool key --delay 60 shift+Return
        LC_ALL=C.UTF-8 xdotool type --delay 60 "$second"
        finish "$density" "$case" "$slider" "$pid"
        return
    fi
    focus "$slider"
    wait_idle "$pid"

    # Toward the farther end first.
    local at
    case $case:$slider in
        *:width) [ "$case" = large ] || [ "$case" = effects ] && at=400 || at=5 ;;
        *:trail) [ "$case" = default ] && at=33 || at=100 ;;
        *:intensity) at=5 ;;
        inkheavy:slope) at=28 ;;
        *:slope | *:x | *:y) at=0 ;;
        *:height) [ "$case" = default ] && at=70 || at=400 ;;
        *:size) [ "$case" = default ] && at=25 || at=200 ;;
    esac
    local out=Right back=Left
    if [ $((${max[$slider]} - at)) -lt $((at - ${min[$slider]})) ]; then out=Left back=Right; fi

    kill -USR1 "$pid"
    press "$out" 100
    press "$back" 100
    finish "$density" "$case" "$slider" "$pid"
}

# The effects panel's values for the case `effects`, through its keys; the
# window has the keys again after.
set_effects() {
    local pid=$1 main panel=""
    main=$(xdotool search --onlyvisible --pid "$pid" | head -1)
    xdotool windowactivate --sync "$main" key ctrl+e
    # Its title in the program's language.
    for _ in $(seq 50); do
        panel=$(titled Эффекты --onlyvisible --pid "$pid"; titled Effects --onlyvisible --pid "$pid")
        [ -n "$panel" ] && break
        sleep 0.1
    done
    panel=$(head -1 <<<"$panel")
    if [ -z "$panel" ]; then
        echo "effects: Ctrl+E opened no effects panel (the program's windows: $(titles --onlyvisible --pid "$pid"))" >&2
        return 1
    fi
    for _ in $(seq 10); do
        xdotool windowactivate --sync "$panel" 2>/dev/null
        sleep 0.3
        [ "$(xdotool getwindowfocus -f)" = "$((panel))" ] && break
    done
    press Right 6                   # outline
    xdotool key Tab Tab Tab space   # past its colour and what it goes around: the end colour
    xdotool key Tab Tab             # past the end colour's button
    press Right 60                  # fade
    # past the trail's scale, the shadow and the glow, and the face's gradient
    xdotool key --repeat 14 --delay 20 Tab
    press Right 10                  # spacing
    xdotool key Escape
    wait_idle "$pid"
    xdotool windowactivate --sync "$main"
    sleep 0.3
}

# Closes the program by a signal, not a key: the last input stays the last step.
stop() {
    local pid=$1
    kill -TERM "$pid"
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

# Waits for the last frame, then closes the program and prints its line.
finish() {
    local density=$1 case=$2 slider=$3 pid=$4
    wait_idle "$pid"
    # The memory once the window has been idle a while (it gives its canvas
    # for text masks back after a second without passes).
    sleep 1.5
    local rss peak
    rss=$(kib VmRSS "$pid") peak=$(kib VmHWM "$pid")
    stop "$pid"

    # "frame stats: 205 frames, median 7.30 ms, p95 11.00 ms, max 27.90 ms"
    local figures after
    figures=$(sed -n 's/^frame stats: \([0-9]*\) frames, median \([0-9.]*\) ms, p95 \([0-9.]*\) ms, max \([0-9.]*\) ms$/\1 \2 \3 \4/p' "$work/err")
    after=$(sed -n 's/^frame stats: last frame \([0-9.]*\) ms after the last input$/\1/p' "$work/err")
    [ -n "$figures" ] || { figures="- - - -"; after=-; }
    read -r frames median p95 maxms <<<"$figures"
    printf '%-7s %-9s %-10s %7s %9s %9s %9s %11s %8s %8s\n' "$((density * 100))%" "$case" \
        "$slider" "$frames" "$median" "$p95" "$maxms" "$after" "$rss" "$peak"
}

[ ${#pin[@]} -eq 0 ] || echo "the program pinned to processors $cpus (CORES=$CORES)"
printf '%-7s %-9s %-10s %7s %9s %9s %9s %11s %8s %8s\n' screen case slider frames \
    "median ms" "p95 ms" "max ms" "after last" "RSS MB" "peak MB"
for density in $densities; do
    start_xvfb 90 140 "$((1920 * density))x$((1200 * density))" "$work/xvfb.log"
    start_openbox "$work/openbox.log"
    for case in $cases; do
        for slider in $sliders; do measure "$density" "$case" "$slider"; done
    done
    kill "$wm" "$xvfb" 2>/dev/null
    wait "$wm" "$xvfb" 2>/dev/null
done
