#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A long, restless session with the window: a sanitizer build of the
# program, optimised as it is released (in build-soak: unoptimised, a pass
# of large lettering takes seconds, and keys pile up behind it), under Xvfb
# with a window manager, driven by random input (sliders by mouse and keys,
# toggles, palette and colour field, band drags and frames, copies, typing
# with long and Cyrillic text, the popup's entries that open no dialog, the
# effects panel, undo and redo, a pasted picture), any box that appears put
# away again. Before each input the window is asked whether it still
# answers (the next input waits for the answer, as a person waits for the
# window); every 30 s the resident memory is sampled.
# Fails on a crash or an exit, a sanitizer report, a window that does not
# answer within 5 s, or settled memory (sampled after two seconds without
# input) more than 100 MB above the reference: the highest such sample once
# the undo history (100 steps, each the tiles a step changed) has been
# filled and through the warm-up of 5 minutes (1 in runs shorter than 10)
# while the caches fill. In the sanitizer build that memory is what the
# program's live allocations hold, as the sanitizer counts them (its
# resident size, also sampled, counts what the sanitizer keeps besides,
# which grows on its own). The same seed gives the same input.
#   scripts/soak.sh MINUTES [SEED]     (seed default: the current time)
# With --kill first, the window is killed instead (SIGKILL) at random moments
# between bursts of input: before each kill the window is let settle and its
# picture taken, a few quick inputs follow, and the next start must ask to
# restore and, told to, show that settled picture again. Fails as above, or
# on a start that does not ask or restores another picture.
#   scripts/soak.sh --kill MINUTES [SEED]
# Its logs go to build-soak/soak, or to SOAK_OUT, so that two runs can go at once.
# SOAK_RELEASE=1 runs the release build instead (in build-soak-release), for
# the memory a user's window takes; it has no sanitizer to report.
set -euo pipefail
cd "$(dirname "$0")/.."
kill_mode=0
if [ "${1:-}" = --kill ]; then
    kill_mode=1
    shift
fi
minutes=${1:?minutes}
seed=${2:-$(date +%s)}
root=$PWD
build=$root/build-soak
sanitize=ON
if [ "${SOAK_RELEASE:-0}" = 1 ]; then
    build=$root/build-soak-release sanitize=OFF
fi
out=${SOAK_OUT:-$build/soak}
mkdir -p "$out"
rm -f "$out"/sanitizer.* "$out"/rovedaru.log "$out"/inputs.log "$out"/openbox.log

scripts/setup.sh --tests
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVEDARU_TESTS=ON -DROVEDARU_SANITIZE=$sanitize >/dev/null
cmake --build "$build" -j"$(nproc)" --target rovedaru window_message screen_probe >/dev/null
app=$build/src/app/rovedaru
message=$build/tests/window_message
probe=$build/tests/screen_probe

. scripts/virtual-display.sh
make_work_dir
fail() {
    echo "soak: FAIL after ${actions:-0} inputs (seed $seed): $*"
    tail -20 "$out/rovedaru.log" 2>/dev/null || true
    exit 1
}

start_xvfb 150 199 1280x1024 "$out/xvfb.log"
# Title bars without buttons: a random press on the effects panel's minimize
# button took the main window, the panel's parent, out of view with it, and
# every later input went nowhere.
sed 's|<titleLayout>[A-Z]*</titleLayout>|<titleLayout>NL</titleLayout>|' /etc/xdg/openbox/rc.xml \
    >"$work/openbox.xml"
start_openbox "$out/openbox.log" "$work/openbox.xml"

# A small quarantine: freed memory held back for checks would otherwise look
# like growth of up to 256 MB.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:quarantine_size_mb=16:log_path=$out/sanitizer"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$out/sanitizer"
rm -f "$out/heap"
[ "$sanitize" = ON ] && export ROVEDARU_HEAP_REPORT=$out/heap
start_window() {
    (cd "$work" && exec "$app" --lang ru) >>"$out/rovedaru.log" 2>&1 &
    app_pid=$!
    pids+=($app_pid)
}
# The main window: the program's one visible window as wide as the layout.
find_main() {
    local w
    main=""
    for _ in $(seq 600); do
        for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$w")"
            [ "$WIDTH" -ge 800 ] && main=$w && break
        done
        [ -n "$main" ] && return
        sleep 0.1
    done
    fail "no window appeared"
}
start_window
find_main
sleep 2

RANDOM=$seed
actions=0
rnd() { echo $((RANDOM % $1)); }
alive() { kill -0 "$app_pid" 2>/dev/null; }
# Should the main window still leave the screen, it is brought back as a
# person would bring it back, and counted.
restored=0
in_view() {
    xwininfo -id "$main" 2>/dev/null | grep -q IsViewable && return
    restored=$((restored + 1))
    echo "$(date +%T.%N | cut -c1-12) $actions restored" >>"$out/inputs.log"
    xdotool windowactivate --sync "$main" 2>/dev/null || true
}
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$main")"
    width=$WIDTH height=$HEIGHT
}
geometry

# Any window of the program but the main window and the effects panel is a
# box or a dialog: Escape puts it away, or else the close its title bar
# offers (a window destroyed under the program would leave it waiting on a
# dialog that is gone, the main window blocked).
dismiss() {
    local w name
    for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        [ "$w" = "$main" ] && continue
        name=$(title_of "$w")
        case $name in Эффекты | Effects) continue ;; esac
        xdotool key --window "$w" Escape 2>/dev/null || true
        sleep 0.3
        xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -qx "$w" &&
            "$message" close "$w" 2>/dev/null || true
    done
}

# A place to press at: anywhere but the exit button (524, 104, 69 x 30 in the
# bottom band of 136 pixels), which would end the session as it should.
at() {
    local x=$1 y=$2
    if [ "$x" -ge 518 ] && [ "$x" -le 599 ] && [ "$y" -ge $((height - 38)) ]; then
        x=$((x - 120))
    fi
    xdotool mousemove --window "$main" "$x" "$y"
}
texts=("Привет" "Rovedaru" "Длинная строка текста для проверки длинных надписей на экране"
    "ЁЖЗ ёжз" "x" "Title 2027" "✓ mixed текст" "مرحبا بالعالم" "abc שלום 123" "नमस्ते 😀")
keys=(Left Right Up Down Page_Up Page_Down Home End Tab shift+Tab space
    ctrl+z ctrl+shift+z ctrl+y ctrl+e Escape ctrl+shift+c ctrl+v)
picture=$root/tests/data/png/basn6a08.png
[ -e "$picture" ] || picture=$(find "$root/tests/data" -name '*.png' | head -1)

act() {
    kind=$(rnd 12) act_kind
}
# The input of kind `kind`.
act_kind() {
    local x y x2 y2 i
    echo "$(date +%T.%N | cut -c1-12) $actions $kind" >>"$out/inputs.log"
    case $kind in
        0 | 1) # a click anywhere: buttons, toggles, palette, colour field
            at "$(rnd "$width")" "$(rnd "$height")" && xdotool click 1 ;;
        2 | 3) # a drag: a slider's thumb, a band over the picture, the palette
            x=$(rnd "$width") y=$(rnd "$height") x2=$(rnd "$width") y2=$(rnd "$height")
            at "$x" "$y" && xdotool mousedown 1
            for i in 1 2 3 4; do
                at $((x + (x2 - x) * i / 4)) $((y + (y2 - y) * i / 4))
                sleep 0.02
            done
            xdotool mouseup 1 ;;
        4 | 5) # keys at whatever has the focus
            for i in $(seq $((1 + $(rnd 6)))); do
                xdotool key "${keys[$(rnd ${#keys[@]})]}"
            done ;;
        6) # typing in the text field
            at 100 20 && xdotool click --repeat 3 1
            # (xdotool reads the text in the locale's character set)
            LC_ALL=C.UTF-8 xdotool type --delay 60 "${texts[$(rnd ${#texts[@]})]}"
            # now and then a line break and a second line
            if [ "$(rnd 2)" = 0 ]; then
                xdotool key shift+Return
                LC_ALL=C.UTF-8 xdotool type --delay 60 "${texts[$(rnd ${#texts[@]})]}"
            fi ;;
        7) # the popup's entries that open no dialog: clear, copy the lettering,
            # paste, effects, copy as command line, counted down from the top
            # once the menu shows (a key sent before would count one short,
            # and the entry above "copy the lettering" is the exit)
            local entries=(2 6 7 8 11) open n
            n=${entries[$(rnd 5)]}
            open=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l)
            at $((width / 2)) $((height / 2)) && xdotool click 3
            for i in $(seq 50); do
                [ "$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l)" -gt "$open" ] &&
                    break
                sleep 0.1
            done
            if [ "$i" -lt 50 ]; then
                for i in $(seq "$n"); do xdotool key Down; done
                xdotool key Return
            else
                xdotool key Escape
            fi ;;
        8) # a picture on the clipboard, pasted
            xclip -selection clipboard -t image/png -i "$picture" &
            sleep 0.3
            at $((width / 2)) $((height / 2)) && xdotool key ctrl+v ;;
        9) # undo and redo
            xdotool key ctrl+z ctrl+z ctrl+shift+z ;;
        10) # the effects panel, and a few keys in it
            xdotool key ctrl+e
            sleep 0.2
            for i in $(seq 4); do xdotool key "${keys[$(rnd 10)]}"; done ;;
        11) # selection frames and the copy that stamps them
            x=$(rnd "$width") y=$(rnd "$height")
            at "$x" "$y" && xdotool mousedown 1 && at $((x + 60)) $((y + 40)) && xdotool mouseup 1
            xdotool key ctrl+shift+c ;;
    esac
    actions=$((actions + 1))
}

# Where the program stood: its windows, the active one, whether it answers
# now, and each thread's stack; the file's name is printed.
post_mortem() {
    local w
    {
        w=$(xdotool getactivewindow 2>/dev/null) && echo "active: $w \"$(title_of "$w")\""
        echo "windows: $(titles --onlyvisible --pid "$app_pid")"
        command -v gdb >/dev/null && gdb -p "$app_pid" -batch -ex "thread apply all bt 40" 2>&1
        echo "answers now: $("$message" ping "$main" 30000 2>&1 || echo no)"
    } >"$out/post-mortem.txt"
    echo "$out/post-mortem.txt"
}

rss() { awk '/^VmRSS/ { print int($2 / 1024) }' "/proc/$app_pid/status"; }
# The memory held against growth: the live allocations in the sanitizer
# build (the window writes them every second), else the resident size.
held() {
    if [ "$sanitize" = ON ]; then
        for _ in $(seq 50); do [ -s "$out/heap" ] && break; sleep 0.1; done
        cat "$out/heap" 2>/dev/null || echo 0
    else
        rss
    fi
}
held_as=resident
[ "$sanitize" = ON ] && held_as="held by live allocations"
# Sets `answer` to the window's answer in milliseconds; an exit or no
# answer within 5 s ends the run.
answered() {
    local status
    answer=$("$message" ping "$main" 5000) && return
    if ! alive; then
        wait "$app_pid" && status=0 || status=$?
        fail "the program ended after input $actions (status: $status)"
    fi
    fail "the window did not answer within 5 s of input $actions (last inputs: $(tail -3 "$out/inputs.log" 2>/dev/null | tr '\n' ' '); where it stood: $(post_mortem))"
}
# Kill mode. The picture area's place in the main window, found while it is
# still white; windows are shot on their own, so nothing but the main
# window is let stand over it when it is shot.
shoot() { "$probe" --window "$main" "$out/$1" >/dev/null 2>&1; }
others() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -vx "$main"; }
# Every window but the main one put away, the effects panel too, until none
# is left (a key or close request sent while the window was busy may come
# to nothing).
close_all() {
    local w tries
    dismiss
    for tries in $(seq 10); do
        for w in $(others); do
            xdotool key --window "$w" Escape 2>/dev/null || true
            "$message" close "$w" 2>/dev/null || true
        done
        sleep 0.3
        answered
        [ -z "$(others)" ] && return
    done
}
kill_soak() {
    local kills=0 fresh=0 unsettled=0 i box same
    local first_width=$width first_height=$height
    shoot first.png || fail "the main window could not be shot"
    read -r px py pw ph < <("$probe" --picture-area "$out/first.png") ||
        fail "no picture area in the main window"
    local end=$(($(date +%s) + minutes * 60))
    while [ "$(date +%s)" -lt "$end" ]; do
        for i in $(seq $((5 + $(rnd 40)))); do
            answered
            in_view
            act || true
            [ $((actions % 10)) -eq 0 ] && dismiss
            sleep 0.0$((2 + $(rnd 8)))
        done
        # Settled: no box, no input for long enough that the copy of this
        # state is written (it waits for a second's rest, on a 2 s clock).
        # The window is let take the input sent before the boxes are put
        # away: a panel or box that input opens late would stand over the
        # picture. A window still behind the input may draw after the rest;
        # the picture counts as settled once it has stayed as it was for
        # a tick and a rest of the copy's clock.
        answered
        close_all
        answered
        sleep 4
        answered
        # Nothing may stand over the picture when it is shot.
        if [ -n "$(others)" ]; then
            close_all
            sleep 4
            answered
        fi
        shoot settled.png
        "$probe" --crop "$out/settled.png" "$px" "$py" "$pw" "$ph" "$out/settled-area.png" ||
            fail "the picture area does not lie within the main window"
        for i in $(seq 5); do
            sleep 3.5
            answered
            shoot again.png
            "$probe" --same "$out/again.png" "$px" "$py" "$out/settled-area.png" >/dev/null && break
            unsettled=$((unsettled + 1))
            mv "$out/again.png" "$out/settled.png"
            "$probe" --crop "$out/settled.png" "$px" "$py" "$pw" "$ph" "$out/settled-area.png" ||
                fail "the picture area does not lie within the main window"
        done
        # A few quick inputs the copy is too slow to take, then the kill.
        for i in $(seq "$(rnd 4)"); do
            kind=$(rnd 6) act_kind || true
        done
        kill -KILL "$app_pid"
        wait "$app_pid" 2>/dev/null || true
        # What the copy held at the kill, for a picture that does not come back.
        cat "$XDG_STATE_HOME"/rovedaru/recovery/*/state >"$out/state-at-kill" 2>/dev/null || true
        kills=$((kills + 1))
        echo "$(date +%T.%N | cut -c1-12) $actions killed" >>"$out/inputs.log"
        ls "$out"/sanitizer.* >/dev/null 2>&1 && fail "sanitizer report: $(head -5 "$out"/sanitizer.*)"

        start_window
        box=""
        for i in $(seq 100); do
            box=$(titled Rovedaru --onlyvisible --pid "$app_pid" | while read -r w; do
                eval "$(xdotool getwindowgeometry --shell "$w")"
                if [ "$WIDTH" -lt 800 ]; then echo "$w"; fi
            done | head -1)
            [ -n "$box" ] && break
            sleep 0.1
        done
        if [ -n "$box" ]; then
            xdotool windowactivate --sync "$box" key Return 2>/dev/null || true
        else
            # Nothing the first start changed is nothing to restore.
            fresh=$((fresh + 1))
        fi
        find_main
        # Maximized by the window manager in its own time: a busy machine
        # shows the window at its own size a while first.
        for i in $(seq 100); do
            geometry
            [ "$width" = "$first_width" ] && [ "$height" = "$first_height" ] && break
            sleep 0.1
        done
        sleep 1.5
        answered
        shoot restored.png
        same=$("$probe" --same "$out/restored.png" "$px" "$py" "$out/settled-area.png") ||
            fail "start $kills after a kill ${box:+asked and }showed another picture than the settled one: $same (kept: $out/settled.png, $out/restored.png)"
        echo "soak: kill $kills after $actions inputs: $([ -n "$box" ] && echo restored || echo nothing to restore), the settled picture again"
    done
    echo "soak: kill mode: $kills kills, $fresh starts with nothing to restore, $unsettled pictures still changing after the rest"
}

if [ "$kill_mode" = 1 ]; then
    kill_soak
else
    warmed="" peak=0 last=0 settled=0 slowest=0
    warm_up=300
    [ "$minutes" -lt 10 ] && warm_up=60
    echo "soak: $minutes min, seed $seed, display $display"

    # The undo history keeps up to 100 steps, each with the backdrop it changed
    # (at most 512 MB of them): filled first by stamping copies more than a
    # second apart (so that each is a step of its own), it holds the most it can
    # before the first sample counts, and what grows after is not the history.
    primed=$(held)
    for _ in $(seq 101); do
        answered
        xdotool key ctrl+shift+c
        sleep 1.1
    done
    reference=$(held)
    echo "soak: the undo history filled: $held_as $primed MB before, $reference MB after"
    started=$(date +%s)
    end=$((started + minutes * 60))
    next_sample=$started
    while [ "$(date +%s)" -lt "$end" ]; do
        ls "$out"/sanitizer.* >/dev/null 2>&1 && fail "sanitizer report: $(head -5 "$out"/sanitizer.*)"
        now=$(date +%s)
        sample=""
        if [ "$now" -ge "$next_sample" ]; then
            sample=1
            dismiss
        fi
        # As a person waits for the window to take what they did before going
        # on: the next input comes once the window answers, so that a stall is
        # one input's work, not input piled up behind a slow build.
        answered
        [ "$answer" -gt "$slowest" ] && slowest=$answer
        if [ -n "$sample" ]; then
            # Busy, as the last input left it, and settled: a window given two
            # seconds without input gives back its caches and the heap's free
            # pages, and what it then keeps is what it costs to have it open.
            busy=$(rss)
            [ "$busy" -gt "$peak" ] && peak=$busy
            sleep 2
            settled=$(rss)
            # (the report written a second after the rest began)
            [ "$sanitize" = ON ] && sleep 1
            last=$(held)
            # The reference is the highest sample of the filled history and the
            # warm-up: the history gives memory back as its steps change and may
            # take it again, up to what it held when full.
            if [ -z "$warmed" ]; then
                [ "$last" -gt "$reference" ] && reference=$last
                [ $((now - started)) -ge "$warm_up" ] && warmed=1
            fi
            echo "soak: $((now - started)) s, $actions inputs, resident ${busy} MB busy, ${settled} MB settled$([ "$sanitize" = ON ] && echo " (live allocations $last MB)"), answered in ${answer} ms"
            [ -n "$warmed" ] && [ "$last" -gt $((reference + 100)) ] &&
                fail "memory grew from $reference MB to $last MB ($held_as)"
            next_sample=$((now + 30))
        fi
        in_view
        act || true
        [ $((actions % 10)) -eq 0 ] && dismiss
        sleep 0.0$((2 + $(rnd 8)))
    done
fi

# Ended as a person ends it: boxes put away, the main window brought to the
# front (its shortcuts are its own, not the effects panel's), then Ctrl+Q;
# the sanitizer's leak check runs at the exit.
dismiss
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 0.5
# (the window is gone before the key's release reaches it)
xdotool key ctrl+q 2>/dev/null || true
for _ in $(seq 600); do alive || break; sleep 0.1; done
alive && fail "the program did not exit on Ctrl+Q (where it stood: $(post_mortem))"
wait "$app_pid" || fail "the program exited with status $?"
ls "$out"/sanitizer.* >/dev/null 2>&1 && fail "sanitizer report: $(head -20 "$out"/sanitizer.*)"
[ "$kill_mode" = 1 ] && echo "soak: passed: $actions inputs in $minutes min (seed $seed); 0 reports" &&
    exit 0
echo "soak: passed: $actions inputs in $minutes min (seed $seed); memory $held_as:" \
    "reference $reference MB (the highest settled, with the history full and through the warm-up of $warm_up s)," \
    "last $last MB settled; resident last $settled MB settled, peak $peak MB busy;" \
    "slowest answer $slowest ms; the main window brought back into view $restored times; 0 reports"
