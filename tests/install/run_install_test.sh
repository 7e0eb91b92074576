#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs into a temporary prefix, validates the desktop entry and the
# AppStream file, starts the installed program under Xvfb, and builds the
# Debian package and checks its dependencies.
#   run_install_test.sh BUILD_DIR SCREEN_PROBE OUTPUT_DIR
set -euo pipefail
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
grep -q "^License: GPL-3.0-or-later" "$prefix/share/doc/rovedaru/copyright"
grep -q "<project_license>GPL-3.0-or-later</project_license>" \
    "$prefix"/share/metainfo/org.rovedaru.Rovedaru.metainfo.xml

# The installed copy, not the one in the build folder, starts and draws.
"$here/../e2e/run_e2e.sh" "$prefix/bin/rovedaru" "$probe" "$out/e2e"

(cd "$build" && cpack -G DEB -B "$prefix/deb" >/dev/null)
deb=$(ls "$prefix"/deb/rovedaru_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
grep -q qt6-wayland <<<"$(dpkg-deb -f "$deb" Recommends)" || { echo "qt6-wayland is not recommended"; exit 1; }
for needed in libqt6widgets6 libqt6gui6 libjpeg62-turbo libpng16-16 libwebp7 libgif7 libfreetype6 libfontconfig1 \
              fonts-liberation2 fonts-urw-base35 fonts-symbola; do
    grep -q "$needed" <<<"$depends" || { echo "missing dependency $needed"; exit 1; }
done
contents=$(dpkg-deb -c "$deb")
grep -q './usr/bin/rovedaru' <<<"$contents"
grep -q 'share/applications/org.rovedaru.Rovedaru.desktop' <<<"$contents"
echo "install test passed"
