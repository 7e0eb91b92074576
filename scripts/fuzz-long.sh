#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Long fuzzing runs that build on each other: every libFuzzer target runs for
# the given time over its corpus in tests/data/fuzz/corpus/<target> (plus the
# seeds the smoke run uses), the corpus is then minimised (libFuzzer's merge)
# and written back, and a table gives per target the time, executions,
# coverage, peak memory and findings. Crashing inputs stay in
# build-fuzz/findings/<target>/ to be kept as regression cases.
#   scripts/fuzz-long.sh [minutes per target] [target...]   (default 60, all)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-60}
shift || true
. scripts/fuzz-common.sh
targets=("${@:-${fuzz_targets[@]}}")

build_fuzzers

seeds_of() {
    case $1 in
        bmp) echo tests/data/bmpsuite tests/data/fuzz/bmp ;;
        ico) echo tests/data/ico tests/data/fuzz/ico ;;
        jpeg) echo tests/data/jpeg tests/data/fuzz/jpeg ;;
        metafile) echo tests/data/wmf-emf tests/data/fuzz/metafile ;;
        png | webp | gif) echo "tests/data/$1 tests/data/fuzz/$1" ;;
        batch_line) echo tests/data/fuzz/batch ;;
        preset) echo tests/data/fuzz/preset ;;
        render_options) echo tests/data/fuzz/options ;;
        recovery) echo tests/data/fuzz/recovery ;;
        load) ;;
    esac
}
report=build-fuzz/fuzz-long.tsv
printf 'target\tminutes\texecutions\tcoverage\tpeak MB\tfindings\n' >"$report"
for t in "${targets[@]}"; do
    corpus=tests/data/fuzz/corpus/$t
    work=build-fuzz/long/$t
    findings=build-fuzz/findings/$t
    rm -rf "$work" && mkdir -p "$corpus" "$work/new" "$work/seeds" "$findings"
    for d in $(seeds_of "$t"); do find "$d" -type f -size -256k -exec cp {} "$work/seeds/" \; 2>/dev/null || true; done
    echo "fuzz_$t: $minutes min"
    build-fuzz/fuzz/fuzz_$t "$work/new" "$corpus" "$work/seeds" -max_total_time=$((minutes * 60)) \
        -rss_limit_mb=2048 $(limits_of "$t") -max_len=262144 -artifact_prefix="$findings/" \
        -print_final_stats=1 >"$work/log" 2>&1 || true
    # The corpus minimised: only inputs that add coverage within their first
    # 32 KB are kept, so that the repository stays small.
    mkdir -p "$work/merged"
    build-fuzz/fuzz/fuzz_$t -merge=1 -max_len=32768 "$work/merged" "$corpus" "$work/new" \
        >"$work/merge.log" 2>&1
    rm -rf "$corpus" && mv "$work/merged" "$corpus"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
    peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$work/log")
    cov=$(grep -o 'cov: [0-9]*' "$work/log" | tail -1 | cut -d' ' -f2)
    found=$(find "$findings" -type f | wc -l)
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$t" "$minutes" "${runs:-?}" "${cov:-?}" "${peak:-?}" "$found" | tee -a "$report"
done
column -t -s $'\t' "$report"
