#!/usr/bin/env bash
# Starts the real program under Xvfb with a window manager, waits for the
# first picture, checks the default lettering on screen, then ends the
# program through the picture's popup menu ("Выход") and checks exit code 0.
#   run_e2e.sh ROVEDARU SCREEN_PROBE OUTPUT_DIR
set -u
app=$(realpath "$1") probe=$(realpath "$2") out=$3
mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

# A free display number.
for n in $(seq 90 140); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=:$n; break; }
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
export DISPLAY=$display
openbox >"$out/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

start=$(date +%s%N)
(cd "$work" && exec "$app") >"$out/rovedaru.log" 2>&1 &
app_pid=$!
pids+=($app_pid)

found=no
for _ in $(seq 150); do
    if QT_LOGGING_RULES="*.warning=false" "$probe" "$out/screen.png" >"$out/probe.log" 2>/dev/null; then found=yes; break; fi
    sleep 0.1
done
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "first picture after ${elapsed_ms} ms: $(head -1 "$out/probe.log")"
if [ $found != yes ]; then
    echo "the default lettering did not appear (see $out/screen.png)"
    exit 1
fi

# Right click on the picture, below the lettering, then the fifth menu item.
window=$(xdotool search --sync --name '^Rovedaru$' | head -1)
xdotool mousemove 640 800 click 3
sleep 0.5
xdotool key Down Down Down Down Down Return
for _ in $(seq 100); do kill -0 $app_pid 2>/dev/null || break; sleep 0.05; done
if kill -0 $app_pid 2>/dev/null; then
    echo "the program is still running after Выход (window $window)"
    exit 1
fi
wait $app_pid
code=$?
echo "exit code $code"
[ $code -eq 0 ]
