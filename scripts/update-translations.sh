#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Brings translations/rovedaru_en.ts up to date with the texts in the sources
# (lupdate), keeping what is translated, then reports what lrelease finds
# unfinished. The program's texts are written in Russian.
set -euo pipefail
cd "$(dirname "$0")/.."
/usr/lib/qt6/bin/lupdate -no-obsolete -locations none -source-language ru_RU \
    -target-language en_GB src -ts translations/rovedaru_en.ts
/usr/lib/qt6/bin/lrelease translations/rovedaru_en.ts -qm /dev/null
