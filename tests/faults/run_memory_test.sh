#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Too little memory for a picture, with the address space limited to 1.2 GB
# (about four times what the window takes at start): the window's Load of a
# 16384 x 16384 picture and a pass of that size on the command line both say
# so, name the picture and its size, and go on or end cleanly.
#   run_memory_test.sh LOW_MEMORY_PROBE ROVEDARU OUTPUT_DIR
set -u
probe=$1 app=$2 out=$3
rm -rf "$out" && mkdir -p "$out" || exit 1
# The window's recovery copies stay with the run.
export XDG_STATE_HOME=$(realpath "$out")/state
limit=1200000000

prlimit --as=$limit "$probe" "$out"
code=$?
[ $code -eq 0 ] || { echo "FAIL: the window's load under $limit bytes (exit $code)"; exit 1; }

message=$(cd "$out" && prlimit --as=$limit "$app" render --picture 16384x16384 -o big.png 2>&1)
code=$?
expected="rovedaru: big.png: Not enough memory for the picture (16384 × 16384 pixels)."
[ $code -eq 1 ] || { echo "FAIL: the command line exited with $code: $message"; exit 1; }
[ "$message" = "$expected" ] || { echo "FAIL: the command line said: $message"; exit 1; }
[ ! -e "$out/big.png" ] || { echo "FAIL: a file was written"; exit 1; }
echo "ok: $message"
