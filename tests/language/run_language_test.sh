#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window's language under the environment variables a desktop sets, in
# the order of precedence Qt gives them: LANGUAGE, then LC_ALL, LC_MESSAGES,
# LANG; and --lang refusing what it does not know.
#   run_language_test.sh LANGUAGE_PROBE ROVEDARU
set -u
probe=$1 app=$2
failed=0
check() {
    local expected=$1
    shift
    local got
    got=$(env -i PATH="$PATH" "$@" "$probe")
    if [ "$got" != "$expected" ]; then
        echo "FAIL: $* gave $got, expected $expected"
        failed=1
    fi
}
check ru LANG=ru_RU.UTF-8
check en LANG=en_US.UTF-8
check en LANG=C
check en
check ru LANGUAGE=ru LANG=en_US.UTF-8
check en LANGUAGE=en:ru LANG=ru_RU.UTF-8
check ru LANGUAGE=ru:en LANG=de_DE.UTF-8
check ru LC_ALL=ru_RU.UTF-8 LANG=en_US.UTF-8
check en LC_ALL=en_GB.UTF-8 LC_MESSAGES=ru_RU.UTF-8
check ru LC_MESSAGES=ru_RU.UTF-8 LANG=en_US.UTF-8
check en LANG=uk_UA.UTF-8

message=$(env -u DISPLAY "$app" --lang fr 2>&1)
code=$?
[ $code -eq 2 ] || { echo "FAIL: --lang fr exited with $code"; failed=1; }
[ "$message" = 'rovedaru: --lang: "fr" is not one of ru, en' ] ||
    { echo "FAIL: --lang fr said: $message"; failed=1; }
[ $failed -eq 0 ] && echo "language test passed"
exit $failed
