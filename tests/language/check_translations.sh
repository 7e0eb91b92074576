#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every text of the sources has its English translation: the .ts file brought
# up to date from the sources (in a copy) has nothing unfinished.
#   check_translations.sh SOURCE_DIR LUPDATE LRELEASE
set -euo pipefail
root=$1 lupdate=$2 lrelease=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/translations/rovedaru_en.ts" "$work/"
(cd "$root" && "$lupdate" -no-obsolete -locations none -source-language ru_RU \
    -target-language en_GB src -ts "$work/rovedaru_en.ts" >/dev/null)
report=$("$lrelease" "$work/rovedaru_en.ts" -qm "$work/rovedaru_en.qm")
echo "$report"
grep -q "(.* finished and 0 unfinished)" <<<"$report" || {
    echo "FAIL: texts without an English translation; run scripts/update-translations.sh"
    exit 1
}
