#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints a SHA-256 of every picture a fixed set of commands draws: pictures in
# every format, over backdrops and cut to the lettering, at scales, with every
# setting and effect, animations, and shapes as SVG and PDF. Two builds that
# print the same lines draw the same pictures; run it before and after a
# change that must not change them, and compare.
#   scripts/picture-hashes.sh [ROVEDARU] > hashes.txt
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
app=$(realpath "${1:-$root/build/src/app/rovedaru}")
data=$root/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# name|options (shell words)
renders=(
    "default|"
    "trail60|--trail 60"
    "trail-100|--trail -100 --intensity 12"
    "trail0|--trail 0"
    "left|--direction left --trail 40"
    "down|--direction down --trail 50"
    "slope30|--slope 30"
    "slope-90|--slope -90 --trail 20"
    "size200|--size 200 --height 120 --width 60 --text Ab"
    "small|--size 0 --height 5 --width 5"
    "shift|--x -150 --y 40 --picture 640x200"
    "bold|--bold --text Bold"
    "italic|--italic --underline --text Tilt"
    "faceoff|--no-face --trail 70"
    "colours|--trail-colour '#c81e3c' --face-colour navy --background '#ffeecc'"
    "face-times|--face 'Times New Roman' --text Serif"
    "face-courier|--face 'Courier New' --bold --italic"
    "face-none|--face '' --text None"
    "cyrillic|--text 'Другой текст' --face Tahoma"
    "outline|--outline 4 --outline-colour white --background '#203040'"
    "outline-face|--outline 6 --outline-around face --outline-colour red"
    "ramp|--trail 80 --trail-end-colour navy"
    "fade|--trail 80 --fade 70 --picture 400x150"
    "spacing|--spacing 12 --text Wide"
    "tight|--spacing -8 --outline 2 --text Tight"
    "every|--trail 50 --slope 20 --outline 3 --trail-end-colour gold --fade 40 --spacing 4 --bold"
    "transparent-png|--background transparent --trail 60 --outline 2"
    "bw|--black-and-white --trail 40"
    "scale2|--scale 2 --trail 30"
    "scale1.5-outline|--scale 1.5 --outline 3 --slope 10"
    "backdrop-jpeg|--backdrop $data/jpeg/testorig.jpg --text Photo"
    "backdrop-own|--backdrop $data/jpeg/testimgp.jpg --own-scale --picture 300x300"
    "backdrop-wmf|--backdrop $data/wmf-emf/wmf-placeable/libwmf-Eg.wmf --trail 20"
)
# draw NAME|OPTIONS FORMAT...: the picture of the options in each format.
draw() {
    local name=${1%%|*} options=${1#*|} format
    shift
    for format; do eval "\"\$app\" render --quiet $options -o \"$name.$format\""; done
}
for entry in "${renders[@]}"; do
    case $entry in
        transparent-*) draw "$entry" png webp ;;  # the formats with alpha
        *) draw "$entry" png bmp jpg webp ;;
    esac
done
# Shapes
shapes=(
    "s-default|"
    "s-outline|--outline 4 --outline-colour white"
    "s-fade|--trail 60 --fade 50 --background transparent"
    "s-backdrop|--backdrop $data/jpeg/testimgp.jpg --slope 15"
    "s-every|--trail 40 --slope -20 --spacing 6 --trail-end-colour teal --bold --italic"
)
for entry in "${shapes[@]}"; do draw "$entry" svg pdf; done
# Animations
"$app" animate --text Hi --trail 0 --to --trail 90 --frames 6 -o a-trail.gif
"$app" animate --slope -30 --to --slope 30 --outline 3 --frames 5 -o a-slope.webp
mkdir frames
"$app" animate --face-colour red --to --face-colour blue --x 60 --frames 4 --picture 320x120 \
    -o 'frames/%02d.png'
# A PDF carries the time it was made: that line is left out of its hash.
for f in $(find . -type f | sort); do
    case $f in
        *.pdf) grep -av '^/CreationDate\|CreationDate (' "$f" | sha256sum | sed "s|-|$f|" ;;
        *) sha256sum "$f" ;;
    esac
done
