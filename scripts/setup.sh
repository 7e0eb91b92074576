#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that building, packaging and running the
# program need; with --tests also those that the tests, the style check, the
# benchmarks, fuzzing and the soak add. Does nothing when all of them are
# present.
#   scripts/setup.sh [--tests]
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev libgl-dev libxcb1-dev qt6-tools-dev qt6-l10n-tools
    libfreetype-dev libfontconfig-dev libjpeg62-turbo-dev libpng-dev libwebp-dev libgif-dev libcairo2-dev
    # the video formats of animate
    libavcodec-dev libavformat-dev libswscale-dev libavutil-dev
    # shaping and the order of mixed directions
    libharfbuzz-dev libfribidi-dev
    # the undo steps' compressed backdrops
    libzstd-dev
    # the look kept in a PDF, written and read back
    libqpdf-dev libpoppler-cpp-dev
    # the Debian package (cpack: dpkg-shlibdeps, and file to find the programs)
    dpkg-dev file
    fonts-liberation2 fonts-dejavu-core
    # the faces that stand in for the face list's names
    fonts-liberation fonts-dejavu-extra fonts-urw-base35 fonts-comic-neue fonts-wine fonts-lato
    fonts-yanone-kaffeesatz fonts-bebas-neue fonts-oldstandard fonts-symbola
    # colour emoji
    fonts-noto-color-emoji
)
case ${1:-} in
    "") ;;
    --tests)
        packages+=(
            git clang-format googletest libgtest-dev libbenchmark-dev
            # a screen of its own, a window manager, and what drives and reads the window
            xvfb xauth openbox xdotool x11-utils xclip
            # the programs the vector output is checked against
            librsvg2-bin poppler-utils chromium
            # the videos read back and decoded
            ffmpeg
            # the installed files: desktop entry, AppStream file, manual page, the presets' type
            desktop-file-utils appstream man-db groff-base shared-mime-info libxml2-utils libglib2.0-bin
            # the libFuzzer targets, the benchmarks' sums, the soak's stacks
            clang-14 libclang-rt-14-dev bc gdb
            # the benchmarks' peak memory
            time
            # shaped text drawn by an independent shaper, and faces for the scripts it is tried on
            libharfbuzz-bin fonts-lohit-deva fonts-tlwg-loma
            # the Inkscape extension run as Inkscape runs it (inkex and the modules it imports
            # without Inkscape's recommended packages), and Inkscape's picture of its lettering
            inkscape python3-lxml python3-cssselect python3-numpy
        ) ;;
    *) echo "usage: scripts/setup.sh [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
