#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs into a temporary prefix, validates the desktop entry, the
# AppStream file, the manual page, the bash completion and the Inkscape
# extension's files, runs the installed command line without a display,
# starts the installed program under Xvfb, and builds the Debian package and
# checks its dependencies and contents.
#   run_install_test.sh BUILD_DIR SCREEN_PROBE OUTPUT_DIR
set -euo pipefail
# The end-to-end run reads titles and types Cyrillic in the locale's character
# set, and a minimal system sets no locale.
export LC_ALL=C.UTF-8
build=$(realpath "$1") probe=$(realpath "$2") out=$3
here=$(dirname "$(realpath "$0")")
mkdir -p "$out"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
desktop-file-validate "$prefix"/share/applications/org.rovedaru.Rovedaru.desktop
appstreamcli validate --no-net "$prefix"/share/metainfo/org.rovedaru.Rovedaru.metainfo.xml
for size in 16 22 24 32 48 64 128 256; do
    test -s "$prefix/share/icons/hicolor/${size}x${size}/apps/org.rovedaru.Rovedaru.png"
done
test -s "$prefix/share/icons/hicolor/scalable/apps/org.rovedaru.Rovedaru.svg"
# The Inkscape extension: its script where its description names it.
inx="$prefix/share/inkscape/extensions/rovedaru_lettering.inx"
test -s "$inx" && test -x "$prefix/share/inkscape/extensions/rovedaru_lettering.py"
grep -q '<command location="inx" interpreter="python">rovedaru_lettering.py</command>' "$inx"
grep -q "^License: GPL-3.0-or-later" "$prefix/share/doc/rovedaru/copyright"
grep -q "<project_license>GPL-3.0-or-later</project_license>" \
    "$prefix"/share/metainfo/org.rovedaru.Rovedaru.metainfo.xml

# The manual page renders without a warning, on a UTF-8 terminal and on an
# ASCII one (the C locale, where the Russian default is transliterated), and
# holds ASCII only.
manpage="$prefix/share/man/man1/rovedaru.1.gz"
test -s "$manpage"
! zcat "$manpage" | LC_ALL=C grep -n '[^ -~]' || { echo "the manual page is not ASCII"; exit 1; }
warnings=$(man --warnings -E UTF-8 -l "$manpage" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "the manual page warns:"; echo "$warnings"; exit 1; }
warnings=$(LC_ALL=C LANG=C MANWIDTH=80 man --warnings -l "$manpage" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "the manual page warns in the C locale:"; echo "$warnings"; exit 1; }
for device in utf8 ascii ps; do
    warnings=$(zcat "$manpage" | LC_ALL=C groff -man -T"$device" -ww -z 2>&1)
    [ -z "$warnings" ] || { echo "groff -T$device warns on the manual page:"; echo "$warnings"; exit 1; }
done
# Every option of the help is in the manual.
manual=$(MANWIDTH=200 man -E UTF-8 -l "$manpage" 2>/dev/null)
for option in $(QT_QPA_PLATFORM=offscreen "$prefix/bin/rovedaru" render --help |
    sed -n 's/^  \(-[a-z], \)\{0,1\}\(--[a-z-]*\).*/\2/p'); do
    grep -q -- "$option\b" <<<"$manual" || { echo "the manual lacks $option"; exit 1; }
done

# The completion registers itself for rovedaru and completes commands,
# option names (read from the installed program's help) and values, as bash
# calls it after a press of Tab.
completion="$prefix/share/bash-completion/completions/rovedaru"
test -s "$completion"
complete_words() {
    PATH="$prefix/bin:$PATH" bash --norc --noprofile -c '
        source "$1" && shift
        registered=$(complete -p rovedaru) || exit 1
        function=$(sed -n "s/.* -F \([^ ]*\) .*/\1/p" <<<"$registered")
        COMP_WORDS=("$@") COMP_CWORD=$(($# - 1))
        COMP_LINE="$*" COMP_POINT=${#COMP_LINE}
        "$function" rovedaru "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"' completion "$completion" "$@"
}
expect_completion() {
    local want=$1 got
    shift
    got=$(complete_words "$@" | paste -sd' ')
    [ "$got" = "$want" ] || { echo "completing \"$*\" gave \"$got\", not \"$want\""; exit 1; }
}
expect_completion "render" rovedaru ren
expect_completion "--direction" rovedaru render --dir
expect_completion "right left down" rovedaru render --direction ''
expect_completion "transparent" rovedaru render --background trans
expect_completion "--outline --outline-colour --outline-around" rovedaru render --outl
expect_completion "lettering face" rovedaru render --outline-around ''
expect_completion "none" rovedaru render --trail-end-colour no
expect_completion "--glow --glow-colour --glow-spread --glow-around" rovedaru render --glo
expect_completion "lettering face" rovedaru render --glow-around ''
expect_completion "none" rovedaru render --face-gradient-colour no
expect_completion 'DeF\ Writer\ \|\ BASE\ Cyr' rovedaru animate --face DeF
expect_completion "--frames" rovedaru animate --fr
expect_completion "--picture" rovedaru animate --to --pic
expect_completion "--to" rovedaru animate --to --frames 2 --to
expect_completion "--at" rovedaru animate --to --at
expect_completion "in in-out" rovedaru animate --to --ease in
expect_completion "linear in out in-out hold 'cubic-bezier(" rovedaru animate --to --ease ''
expect_completion "" rovedaru animate --to --at ''
expect_completion "--duration" rovedaru animate --to --dur
expect_completion "" rovedaru animate --frames 3 --to --dur
expect_completion "--loop" rovedaru animate --to --lo
expect_completion "--bounce" rovedaru animate --to --bou
expect_completion "" rovedaru animate --bounce --to --bou
expect_completion "" rovedaru render --dur
expect_completion "" rovedaru render --size ''
expect_completion "" rovedaru render --text ''
expect_completion "--no-bold --no-italic --no-underline --no-face --no-kerning" rovedaru render --no-
expect_completion "left centre right" rovedaru render --align ''
expect_completion "" rovedaru animate --bat
expect_completion "--quiet" rovedaru render --quie
expect_completion "--slope" rovedaru render --quiet --sl

# The installed command line draws without a display.
work="$prefix/work"
mkdir -p "$work"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$("$prefix/bin/rovedaru" --version)" = "rovedaru $version" ] || { echo "--version is not \"rovedaru $version\""; exit 1; }
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/rovedaru" render --text Install --bold -o "$work/install.png"
test -s "$work/install.png"
file -b "$work/install.png" | grep -q '^PNG image data'
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/rovedaru" render --slope 91 -o "$work/refused.png" 2>/dev/null || status=$?
[ "$status" -eq 2 ] && [ ! -e "$work/refused.png" ] || { echo "a wrong command line gave $status or wrote a file"; exit 1; }

# The installed copy, not the one in the build folder, starts and draws.
"$here/../e2e/run_e2e.sh" "$prefix/bin/rovedaru" "$probe" "$out/e2e"

(cd "$build" && cpack -G DEB -B "$prefix/deb" >/dev/null)
deb=$(ls "$prefix"/deb/rovedaru_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
recommends=$(dpkg-deb -f "$deb" Recommends)
for wanted in qt6-wayland bash-completion; do
    grep -q "$wanted" <<<"$recommends" || { echo "$wanted is not recommended"; exit 1; }
done
# The packaged program goes without its debugging information.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/rovedaru >"$prefix/packaged"
file -b "$prefix/packaged" | grep -q ', stripped$' || { echo "the packaged program is not stripped"; exit 1; }
for needed in libqt6widgets6 libqt6gui6 libjpeg62-turbo libpng16-16 libwebp7 libgif7 libfreetype6 libfontconfig1 libcairo2 libpoppler-cpp0v5 \
              fonts-liberation2 fonts-urw-base35 fonts-symbola; do
    grep -q "$needed" <<<"$depends" || { echo "missing dependency $needed"; exit 1; }
done
contents=$(dpkg-deb -c "$deb")
grep -q './usr/bin/rovedaru' <<<"$contents"
grep -q 'share/applications/org.rovedaru.Rovedaru.desktop' <<<"$contents"
grep -q './usr/share/man/man1/rovedaru.1.gz' <<<"$contents"
grep -q './usr/share/bash-completion/completions/rovedaru$' <<<"$contents"
grep -q './usr/share/inkscape/extensions/rovedaru_lettering.inx$' <<<"$contents"
grep -q '^-rwxr-xr-x .* ./usr/share/inkscape/extensions/rovedaru_lettering.py$' <<<"$contents" ||
    { echo "the package lacks the Inkscape extension's script, or it is not executable"; exit 1; }
[ "$(dpkg-deb -f "$deb" Suggests)" = inkscape ] || { echo "the package does not suggest inkscape"; exit 1; }
echo "install test passed"
