#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's saves meeting faults from outside: the file size limit
# (prlimit), a full disk and a read-only folder (small file systems mounted
# here, skipped without root), a missing folder, a folder as the name, a name
# too long, a batch whose files partly fail, and SIGTERM in the middle of a
# large save. Each must give one clear line per failed file on standard
# error, exit status 1, the other files written, the old file or the whole
# new one, and nothing left beside them. Then SIGTERM and SIGHUP close the
# window with exit status 0.
#   run_fault_test.sh ROVEDARU OUTPUT_DIR
set -u
app=$(realpath "$1") out=$2
mounts=() pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
    for m in "${mounts[@]}"; do umount -l "$m" 2>/dev/null; done
}
trap cleanup EXIT
for m in "$out"/full "$out"/ro; do umount -l "$m" 2>/dev/null; done
rm -rf "$out" && mkdir -p "$out" && cd "$out" || exit 1
out=$(pwd -P)
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_CONFIG_HOME=$out/config
export XDG_STATE_HOME=$out/state
fail() {
    echo "FAIL: $*"
    exit 1
}
skip() { echo "SKIP: $*"; }
# expect_refused OUTPUT REASON: rovedaru render -o OUTPUT fails as it should.
expect_refused() {
    local output=$1 reason=$2
    shift 2
    "$@" "$app" render --picture 300x200 -o "$output" >stdout.txt 2>stderr.txt
    local code=$?
    local said=$(cat stderr.txt)
    local wanted="rovedaru: $output: Cannot create file \"$out/$output\". $reason"
    [ "$code" -eq 1 ] || fail "-o $output: exit status $code, expected 1 ($said)"
    [ "$said" = "$wanted" ] || fail "-o $output: said \"$said\", expected \"$wanted\""
    echo "-o ${output:0:40}: $reason"
}
# entries FOLDER: every name in it, hidden ones too, on one line.
entries() { ls -A "$1" | tr '\n' ' '; }
# The file size in a BMP's header equals the file's size: a whole picture.
whole_bmp() {
    local declared
    declared=$(od -An -tu4 -j2 -reportAction "$1" | tr -d ' ')
    [ "$(head -c 2 "$1")" = BM ] && [ "$declared" -eq "$(stat -c %s "$1")" ]
}

# 1. The file size limit: the write fails with EFBIG instead of SIGXFSZ killing.
mkdir limit && printf old >limit/p.bmp
expect_refused limit/p.bmp "File too large" prlimit --fsize=20000
[ "$(cat limit/p.bmp)" = old ] || fail "the file size limit changed the old file"
[ "$(entries limit)" = "p.bmp " ] || fail "left beside the limited file: $(entries limit)"

# 2. A full disk.
mkdir full
if mount -t tmpfs -o size=16k tmpfs full 2>mount.txt; then
    mounts+=("$out/full")
    printf old >full/p.png
    head -c 100000 /dev/zero >full/filler 2>/dev/null
    expect_refused full/p.png "No space left on device"
    [ "$(cat full/p.png)" = old ] || fail "the full disk changed the old file"
    [ "$(entries full)" = "filler p.png " ] || fail "left on the full disk: $(entries full)"
    full_mounted=1
else
    skip "full disk: mounting a tmpfs needs root: $(cat mount.txt)"
    full_mounted=0
fi

# 3. A read-only folder: root writes past permission bits, so a read-only view.
mkdir ro ro-source && printf old >ro-source/p.jpg
if mount --bind ro-source ro 2>mount.txt; then
    mounts+=("$out/ro")
    if mount -o remount,bind,ro ro 2>mount.txt; then
        expect_refused ro/p.jpg "Read-only file system"
        [ "$(cat ro/p.jpg)" = old ] || fail "the read-only folder's file changed"
        [ "$(entries ro)" = "p.jpg " ] || fail "left in the read-only folder: $(entries ro)"
    else
        skip "read-only folder: $(cat mount.txt)"
    fi
else
    skip "read-only folder: a bind mount needs root: $(cat mount.txt)"
fi

# 4. A missing folder, a folder as the name, a name too long.
expect_refused gone/p.png "No such file or directory"
mkdir album.png
expect_refused album.png "Is a directory"
[ -d album.png ] && [ -z "$(entries album.png)" ] || fail "the folder named as the file changed"
long=$(printf 'a%.0s' $(seq 296)).png
expect_refused "$long" "File name too long"

# 5. A batch whose files partly fail: a line each on standard error, the others written.
printf '%s\n' "-o b1.png" "-o gone/b2.png" "-o full/b3.png" "-o album.png" "-o b5.bmp" >batch.txt
"$app" render --picture 300x200 --batch batch.txt >stdout.txt 2>stderr.txt
code=$?
[ $code -eq 1 ] || fail "batch: exit status $code ($(cat stderr.txt))"
{
    echo "rovedaru: batch.txt:2: Cannot create file \"$out/gone/b2.png\". No such file or directory"
    [ $full_mounted -eq 1 ] &&
        echo "rovedaru: batch.txt:3: Cannot create file \"$out/full/b3.png\". No space left on device"
    echo "rovedaru: batch.txt:4: Cannot create file \"$out/album.png\". Is a directory"
} >expected.txt
sort stderr.txt >said.txt
if [ $full_mounted -eq 1 ]; then
    diff expected.txt said.txt >/dev/null || fail "batch said: $(cat stderr.txt)"
else
    grep -vF "batch.txt:3:" said.txt | diff expected.txt - >/dev/null || fail "batch said: $(cat stderr.txt)"
fi
[ "$(head -c 4 b1.png)" = $'\x89PNG' ] && whole_bmp b5.bmp || fail "batch wrote: $(entries .)"
echo "batch: $(wc -l <stderr.txt) lines told, b1.png and b5.bmp written"

# 6. SIGTERM in the middle of a large save: the old file or the whole new one.
mkdir big
size=8000x8000
cut=0
for delay in 0 0.02 0.1 0.3 1; do
    printf old >big/p.bmp
    "$app" render --picture $size -o big/p.bmp 2>big-stderr.txt &
    pid=$!
    pids+=($pid)
    writing=0
    for _ in $(seq 6000); do
        # The file being written is open under the folder (nameless or not).
        if ls -l /proc/$pid/fd 2>/dev/null | grep -q -- "$out/big/"; then writing=1; break; fi
        kill -0 $pid 2>/dev/null || break
        sleep 0.01
    done
    sleep $delay
    kill -TERM $pid 2>/dev/null
    wait $pid
    code=$?
    if [ "$(stat -c %s big/p.bmp)" -eq 3 ] && [ "$(head -c 3 big/p.bmp)" = old ]; then
        state="the old file"
        [ $writing -eq 1 ] && [ $code -eq 143 ] && cut=$((cut + 1))
    elif whole_bmp big/p.bmp; then
        state="the whole new file ($(stat -c %s big/p.bmp) bytes)"
    else
        fail "SIGTERM $delay s into the write left a broken p.bmp ($(stat -c %s big/p.bmp) bytes)"
    fi
    [ "$(entries big)" = "p.bmp " ] || fail "SIGTERM $delay s into the write left: $(entries big)"
    echo "SIGTERM $delay s after the write began (exit status $code): $state"
done
[ $cut -gt 0 ] || fail "no SIGTERM arrived while the file was being written"

# 7. The window: SIGTERM and SIGHUP close it the normal way, exit status 0.
for signal in TERM HUP; do
    QT_QPA_PLATFORM=offscreen "$app" >window.txt 2>&1 &
    pid=$!
    pids+=($pid)
    sleep 2
    kill -0 $pid 2>/dev/null || fail "the window did not start: $(cat window.txt)"
    kill -$signal $pid
    for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null && fail "the window is still open 10 s after SIG$signal"
    wait $pid
    code=$?
    [ $code -eq 0 ] || fail "after SIG$signal the window exited with status $code"
    echo "SIG$signal: the window closed, exit status 0"
done
echo "fault test passed"
