#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks and prints the render pass medians and ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DROVEDARU_BENCH=ON -DROVEDARU_TESTS=OFF >/dev/null
cmake --build build-bench --target rovedaru_bench -j"$(nproc)"
QT_QPA_PLATFORM=offscreen build-bench/bench/rovedaru_bench --benchmark_repetitions=7 \
    --benchmark_report_aggregates_only=true "$@"
