#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages the build, the tests and the program need.
# Does nothing when all of them are present.
set -euo pipefail

packages=(
    cmake g++ make pkg-config clang-format
    qt6-base-dev libgl-dev libxcb1-dev qt6-tools-dev qt6-l10n-tools
    libfreetype-dev libfontconfig-dev libjpeg62-turbo-dev libpng-dev libwebp-dev libgif-dev libcairo2-dev
    googletest libgtest-dev libbenchmark-dev
    fonts-liberation2 fonts-dejavu-core
    # the faces that stand in for the face list's names
    fonts-liberation fonts-dejavu-extra fonts-urw-base35 fonts-comic-neue fonts-wine fonts-lato
    fonts-yanone-kaffeesatz fonts-bebas-neue fonts-oldstandard fonts-symbola
    xvfb xauth openbox xdotool x11-utils xclip
    # the programs the vector output is checked against
    librsvg2-bin poppler-utils chromium
    desktop-file-utils appstream dpkg-dev file man-db groff-base
)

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
