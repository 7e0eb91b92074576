#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs into a temporary prefix, validates the desktop entry, the
# AppStream file, the presets' type, the manual page, the bash completion and
# the Inkscape extension's files, runs the installed command line and the
# thumbnailer's command without a display, starts the installed program under
# Xvfb, also with files to open, and builds the Debian package and checks its
# dependencies and contents.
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
desktop=$prefix/share/applications/org.rovedaru.Rovedaru.desktop
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$prefix"/share/metainfo/org.rovedaru.Rovedaru.metainfo.xml
# The entry opens the files a file manager hands over: every picture type
# the program reads, and its presets.
grep -qx 'Exec=rovedaru %F' "$desktop" || { echo "the desktop entry does not open files"; exit 1; }
types=(image/bmp image/vnd.microsoft.icon image/jpeg image/wmf image/emf image/png image/webp
       image/gif application/x-rovedaru-settings)
for type in "${types[@]}"; do
    grep -q "^MimeType=.*\<$type;" "$desktop" || { echo "the desktop entry lacks $type"; exit 1; }
    grep -q "<mediatype>$type</mediatype>" "$prefix"/share/metainfo/org.rovedaru.Rovedaru.metainfo.xml ||
        { echo "the AppStream file lacks $type"; exit 1; }
done

# The presets' type, read as the desktop's database reads it: *.rovedaru,
# a kind of text, told in English and Russian.
mime=$prefix/share/mime/packages/org.rovedaru.Rovedaru.xml
xmllint --noout "$mime"
mkdir -p "$prefix/mime-db/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$mime" "$prefix/mime-db/mime/packages/"
update-mime-database "$prefix/mime-db/mime" >"$out/update-mime-database.log" 2>&1 ||
    { cat "$out/update-mime-database.log"; exit 1; }
grep -qx 'application/x-rovedaru-settings text/plain' "$prefix/mime-db/mime/subclasses"
grep -q '^[0-9]*:application/x-rovedaru-settings:\*\.rovedaru$' "$prefix/mime-db/mime/globs2"
grep -q '<comment xml:lang="ru">' "$prefix/mime-db/mime/application/x-rovedaru-settings.xml"
if command -v gio >/dev/null; then
    printf 'text = "Look"\n' >"$prefix/look.rovedaru"
    type=$(XDG_DATA_HOME="$prefix/mime-db" XDG_DATA_DIRS="$prefix/mime-db" \
        gio info -a standard::content-type "$prefix/look.rovedaru" | sed -n 's/.*content-type: //p')
    [ "$type" = application/x-rovedaru-settings ] || { echo "a preset is taken for $type"; exit 1; }
fi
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
expect_completion "--fit" rovedaru render --fi
expect_completion "" rovedaru animate --fi
# The window's words: its language, and the pictures and presets it opens.
expect_completion "ru en" rovedaru --lang ''
mkdir -p "$prefix/files/folder"
touch "$prefix/files/photo.png" "$prefix/files/look.rovedaru" "$prefix/files/notes.txt"
got=$(cd "$prefix/files" && complete_words rovedaru '' | sort | paste -sd' ')
[ "$got" = "--help --lang --no-recovery --version animate folder look.rovedaru photo.png render" ] ||
    { echo "completing \"rovedaru \" gave \"$got\""; exit 1; }
got=$(cd "$prefix/files" && complete_words rovedaru photo.png '' | sort | paste -sd' ')
[ "$got" = "--lang --no-recovery folder look.rovedaru photo.png" ] ||
    { echo "completing \"rovedaru photo.png \" gave \"$got\""; exit 1; }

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

# The thumbnailer's command, as a file manager runs it: a PNG of the
# preset's look (214 x 151 as drawn) within the size asked for.
thumbnailer=$prefix/share/thumbnailers/rovedaru.thumbnailer
grep -qx '\[Thumbnailer Entry\]' "$thumbnailer"
grep -qx 'TryExec=rovedaru' "$thumbnailer"
grep -qx 'MimeType=application/x-rovedaru-settings;' "$thumbnailer"
printf '%s\n' 'text = "Образ"' 'trail = 70' 'face-colour = #c01830' >"$work/look.rovedaru"
for size in 64 128; do
    exec_line=$(sed -n 's/^Exec=//p' "$thumbnailer")
    read -ra words <<<"$exec_line"
    command=()
    for word in "${words[@]}"; do
        word=${word//%i/$work/look.rovedaru}
        word=${word//%o/$work/thumbnail-$size.png}
        command+=("${word//%s/$size}")
    done
    [ "${command[0]}" = rovedaru ] || { echo "the thumbnailer runs ${command[0]}"; exit 1; }
    command[0]=$prefix/bin/rovedaru
    env -u DISPLAY -u WAYLAND_DISPLAY "${command[@]}"
    read -r width height < <(file -b "$work/thumbnail-$size.png" |
        sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1 \2/p')
    [ -n "$width" ] && [ "$width" -le "$size" ] && [ "$height" -le "$size" ] &&
        { [ "$width" -eq "$size" ] || [ "$height" -eq "$size" ]; } ||
        { echo "the ${size}-pixel thumbnail is $(file -b "$work/thumbnail-$size.png")"; exit 1; }
    echo "thumbnail at $size: ${width}x${height}"
done

# The installed copy, not the one in the build folder, starts and draws.
"$here/../e2e/run_e2e.sh" "$prefix/bin/rovedaru" "$probe" "$out/e2e"
"$here/../e2e/run_open_files_e2e.sh" "$prefix/bin/rovedaru" "$probe" "$out/e2e-open"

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
for needed in libqt6widgets6 libqt6gui6 libjpeg62-turbo libpng16-16 libwebp7 libgif7 libfreetype6 libfontconfig1 libcairo2 libpoppler-cpp0v5 libqpdf29 \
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
grep -q './usr/share/mime/packages/org.rovedaru.Rovedaru.xml$' <<<"$contents"
grep -q './usr/share/thumbnailers/rovedaru.thumbnailer$' <<<"$contents"
grep -q './usr/share/metainfo/org.rovedaru.Rovedaru.metainfo.xml$' <<<"$contents"
echo "install test passed"
