# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that run the real program on a screen of its own.
#   make_work_dir
# makes a temporary folder ($work) and an empty list of processes (pids); at
# exit every process in the list is ended and the folder removed. The
# program's recovery copies go there too (XDG_STATE_HOME), so that a run
# killed on the way never leaves a question for the next start.
#   start_xvfb FIRST LAST WIDTHxHEIGHT LOG
# starts Xvfb on the first free display number in FIRST..LAST, waits for its
# socket and exports DISPLAY; the process is left in $xvfb and added to pids.
# A number another run holds is passed over, so the tests and the scripts
# can run at once.
#   start_openbox LOG [CONFIG]
# starts the window manager on it ($wm, added to pids), with its own
# configuration file if one is given, and gives it a moment.
#   titled TITLE SEARCH...
# prints the windows that `xdotool search SEARCH...` finds whose title,
# as _NET_WM_NAME holds it, is TITLE; `wait_titled SECONDS TITLE SEARCH...`
# waits up to SECONDS for one and prints the first; `titles SEARCH...` gives
# every one with its title, for a message that tells what was there;
# `title_of WINDOW` gives the title of one. (`xdotool search --name` reads
# WM_NAME, which Xlib writes in the program's character set: a program
# started outside a UTF-8 locale may leave its titles there as UTF-8 bytes
# marked as Latin-1, and a Cyrillic title never matches.)
make_work_dir() {
    work=$(mktemp -d)
    pids=()
    export XDG_STATE_HOME=$work/state
    trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
}

start_xvfb() {
    local n
    display=
    for n in $(seq "$1" "$2"); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=:$n; break; }
    done
    [ -n "$display" ] || { echo "no free display in $1..$2" >&2; return 1; }
    Xvfb "$display" -screen 0 "${3}x24" -nolisten tcp >"$4" 2>&1 &
    xvfb=$!
    pids+=("$xvfb")
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
    export DISPLAY=$display
}

start_openbox() {
    openbox ${2:+--config-file "$2"} >>"$1" 2>&1 &
    wm=$!
    pids+=("$wm")
    sleep 0.5
}

title_of() {
    { LC_ALL=C.UTF-8 xprop -id "$1" -notype _NET_WM_NAME 2>/dev/null || true; } |
        sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'
}

titled() {
    local title=$1 w
    shift
    for w in $(xdotool search "$@" 2>/dev/null); do
        [ "$(title_of "$w")" = "$title" ] && echo "$w"
    done
    return 0
}

wait_titled() {
    local tenths=$(($1 * 10)) title=$2 found
    shift 2
    for _ in $(seq "$tenths"); do
        found=$(titled "$title" "$@" | head -1)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}

titles() {
    local w list=""
    for w in $(xdotool search "$@" 2>/dev/null); do list+="${list:+, }$w \"$(title_of "$w")\""; done
    echo "${list:-none}"
}
