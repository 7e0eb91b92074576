# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the fuzzing scripts: the targets, the clang they are built with,
# their build in build-fuzz, and each one's limits.
fuzz_targets=(bmp ico jpeg metafile png webp gif load batch_line preset render_options recovery)

build_fuzzers() {
    scripts/setup.sh --tests
    CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DROVEDARU_FUZZ=ON \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build-fuzz -j"$(nproc)"
}

# The render options target asks for a gigabyte at the most, and its inputs
# take well under a second of work; libFuzzer times them by the clock, so on
# a busy machine a first use of fallback faces can take seconds: 5 is the limit.
limits_of() {
    case $1 in
        render_options) echo "-timeout=5 -malloc_limit_mb=1024" ;;
        *) echo "-timeout=10" ;;
    esac
}

export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
