#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when any C++ file differs from what clang-format makes of it (the
# style is .clang-format at the top). `scripts/check-format.sh --fix` rewrites
# the files instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
# The files are git's: with no git, or outside a clone, there is nothing to
# check, and a check of nothing must not pass.
command -v git >/dev/null ||
    { echo "check-format: git is missing, so no file can be listed (scripts/setup.sh --tests installs it)" >&2; exit 2; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] ||
    { echo "check-format: git lists no C++ file to check (is $PWD a git clone?)" >&2; exit 2; }
if [ "${1:-}" = --fix ]; then
    clang-format -i "${files[@]}"
else
    clang-format --dry-run -Werror "${files[@]}"
fi
