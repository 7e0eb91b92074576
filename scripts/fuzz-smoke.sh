#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs each over its seeds (the
# test corpus) plus a bounded number of new inputs. Fails on any crash, leak,
# timeout or out-of-memory.
#   scripts/fuzz-smoke.sh [seconds per target]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

. scripts/fuzz-common.sh
build_fuzzers

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=tests/data
for t in "${fuzz_targets[@]}"; do mkdir -p "$work/$t"; done
cp "$data"/fuzz/batch/* "$work/batch_line/"
cp "$data"/fuzz/preset/* "$work/preset/"
cp "$data"/fuzz/recovery/* "$work/recovery/"
cp "$data"/fuzz/options/* "$work/render_options/"
find "$data/bmpsuite" "$data/fuzz/bmp" -type f -name '*.bmp' -exec cp {} "$work/bmp/" \; 2>/dev/null || true
find "$data/ico" "$data/fuzz/ico" -type f -name '*.ico' -exec cp {} "$work/ico/" \; 2>/dev/null || true
find "$data/jpeg" "$data/fuzz/jpeg" -type f -name '*.jpg' -exec cp {} "$work/jpeg/" \; 2>/dev/null || true
find "$data/wmf-emf" "$data/fuzz/metafile" -type f \( -name '*.wmf' -o -name '*.emf' \) \
    -exec cp {} "$work/metafile/" \; 2>/dev/null || true
for t in png webp gif; do
    find "$data/$t" "$data/fuzz/$t" -type f -name "*.$t" -exec cp {} "$work/$t/" \; 2>/dev/null || true
done
# fuzz_load: the first byte picks the name's ending (0 .bmp, 2 .ico, 3 .jpg, 5 .wmf, 6 .emf,
# 7 .png, 10 .webp, 11 .gif).
n=0
for f in "$work"/bmp/* "$work"/ico/* "$work"/jpeg/* "$work"/metafile/* "$work"/png/* \
         "$work"/webp/* "$work"/gif/*; do
    [ -e "$f" ] || continue
    case $f in
        *.bmp) b='\x00' ;; *.ico) b='\x02' ;; *.jpg) b='\x03' ;; *.emf) b='\x06' ;;
        *.png) b='\x07' ;; *.webp) b='\x0a' ;; *.gif) b='\x0b' ;; *) b='\x05' ;;
    esac
    n=$((n + 1))
    { printf "$b"; cat "$f"; } >"$work/load/seed$n"
done

for t in "${fuzz_targets[@]}"; do
    echo "fuzz_$t: ${seconds}s over $(ls "$work/$t" | wc -l) seeds"
    mkdir -p "$work/$t-new"
    build-fuzz/fuzz/fuzz_$t "$work/$t-new" "$work/$t" -max_total_time="$seconds" -rss_limit_mb=2048 \
        $(limits_of "$t") -max_len=262144 -artifact_prefix="$work/$t-" -print_final_stats=1 \
        >"$work/$t.log" 2>&1 || { tail -40 "$work/$t.log"; exit 1; }
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$work/$t.log" | tr '\n' ' '
    echo
done
echo "fuzz: ${#fuzz_targets[@]} passed, 0 failed"
