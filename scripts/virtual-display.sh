# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that run the real program on a screen of its own.
#   start_xvfb FIRST LAST WIDTHxHEIGHT LOG
# starts Xvfb on the first free display number in FIRST..LAST, waits for its
# socket and exports DISPLAY; the process is left in $xvfb and added to pids.
# A number another run holds is passed over, so the tests and the scripts
# can run at once.
#   start_openbox LOG [CONFIG]
# starts the window manager on it ($wm, added to pids), with its own
# configuration file if one is given, and gives it a moment.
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
