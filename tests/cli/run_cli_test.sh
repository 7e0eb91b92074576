#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the real program's command line with no display at all: pictures,
# messages and exit statuses as a script sees them.
#   run_cli_test.sh ROVEDARU OUTPUT_DIR
set -u
app=$(realpath "$1") out=$2
rm -rf "$out" && mkdir -p "$out" && cd "$out" || exit 1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
fail() {
    echo "FAIL: $*"
    exit 1
}
# expect STATUS STDERR-FILE-CONTENT COMMAND...
expect() {
    local status=$1 message=$2
    shift 2
    "$app" "$@" >stdout.txt 2>stderr.txt
    local code=$?
    [ "$code" -eq "$status" ] || fail "rovedaru $*: exit status $code, expected $status ($(cat stderr.txt))"
    [ "$(cat stderr.txt)" = "$message" ] || fail "rovedaru $*: said \"$(cat stderr.txt)\", expected \"$message\""
}
png=$'\x89PNG'

expect 0 "" render --trail 60 -o one.png
[ "$(head -c 4 one.png)" = "$png" ] || fail "one.png is not a PNG"

expect 2 "rovedaru: --slope: 200 is out of range (-90..90)" render --slope 200 -o bad.png
[ ! -e bad.png ] || fail "a refused command line wrote its output"
expect 2 "rovedaru: unknown option \"--colour\"; see rovedaru --help" render --colour red -o bad.png
expect 2 "rovedaru: \"draw\" is neither a command (render, animate) nor a file; see rovedaru --help" draw
# Files open in the window; a name that is none is told here, and no window starts.
expect 2 "rovedaru: \"none.png\" is neither a command (render, animate) nor a file; see rovedaru --help" \
    none.png
mkdir -p folder
expect 2 "rovedaru: \"folder\" is a folder, not a picture or a preset to open" folder
expect 2 "rovedaru: unknown option \"--frames\"; see rovedaru --help" one.png --frames 2
expect 2 "rovedaru: none.jpg: No such file or directory" \
    render --backdrop none.jpg -o bad.png
# A name that is not UTF-8 is refused, never written as another name.
not_utf8="\"u5�.png\" is not valid UTF-8 (� stands for the bytes that are not): file names are taken in UTF-8"
expect 2 "rovedaru: -o: $not_utf8" render -o $'u5\xff.png'
printf -- '-o %s\n' $'u5\xff.png' >names.txt
expect 1 "rovedaru: names.txt:1: -o: $not_utf8" render --batch names.txt
[ -z "$(find . -name 'u5*')" ] || fail "a name that is not UTF-8 was written as $(find . -name 'u5*')"
expect 1 "rovedaru: missing/x.png: Cannot create file \"$out/missing/x.png\". No such file or directory" \
    render -o missing/x.png

# Standard output: the picture a file would hold, in the format asked for;
# never a terminal, never a batch line; a full device is told.
expect 0 "" render --trail 60 -o -
cmp -s stdout.txt one.png || fail "render -o - did not write the picture -o one.png holds"
expect 0 "" render --trail 60 -o - --format jpg
[ "$(head -c 2 stdout.txt | od -An -tx1 | tr -d ' ')" = ffd8 ] || fail "--format jpg wrote no JPEG"
expect 2 "rovedaru: --format: goes with -o - only: a file's name gives its format" \
    render -o a.png --format png
expect 2 "rovedaru: --format: \"gif\" is not one of png, bmp, jpg, webp, svg, pdf" render -o - --format gif
expect 2 "rovedaru: -o: standard output takes a single picture from render" \
    animate --to --trail 0 --frames 2 -o -
if command -v script >/dev/null; then
    told=$(script -qec "$app render -o -" /dev/null | tr -d '\r')
    [ "$told" = "rovedaru: -o: standard output is a terminal: send it to a file or a pipe" ] ||
        fail "render -o - on a terminal said \"$told\""
fi
if [ -w /dev/full ]; then
    "$app" render -o - >/dev/full 2>stderr.txt && fail "a write to a full device succeeded"
    [ "$(cat stderr.txt)" = "rovedaru: standard output: No space left on device" ] ||
        fail "a full device was told as \"$(cat stderr.txt)\""
fi

# --fit shrinks the picture into a size, as a thumbnail, its proportions
# kept; one that fits stays as drawn; shapes have no pixels to fit.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}'; }
expect 0 "" render --trail 60 --fit 64 -o fit.png
drawn=$(png_size one.png) fitted=$(png_size fit.png)
w=${drawn%x*} h=${drawn#*x}
[ "$fitted" = "64x$((h * 64 / w))" ] || fail "--fit 64 made $drawn into $fitted"
expect 0 "" render --trail 60 --background transparent --fit 4000x30 -o fit.webp
expect 0 "" render --trail 60 --fit 4000 -o fit-large.png
cmp -s one.png fit-large.png || fail "--fit larger than the picture changed it"
expect 2 "rovedaru: --fit: goes with a picture (.png, .bmp, .jpg, .webp): SVG and PDF are shapes of any size" \
    render --fit 64 -o fit.svg
expect 2 "rovedaru: --fit: \"64x\" is not a size such as 1280x720 or 256" render --fit 64x -o fit.png

# Shapes: SVG and PDF from their names or --format, transparent or not; the
# same refusal of an empty text as the pictures; frames are pictures only.
expect 0 "" render --trail 60 -o one.svg
head -c 5 one.svg | grep -q '<?xml' || fail "-o one.svg wrote no SVG"
grep -q 'viewBox=' one.svg || fail "the SVG has no viewBox"
expect 0 "" render --trail 60 -o - --format svg
cmp -s stdout.txt one.svg || fail "render -o - --format svg differs from -o one.svg"
expect 0 "" render --trail 60 --background transparent -o one.pdf
[ "$(head -c 4 one.pdf)" = "%PDF" ] || fail "-o one.pdf wrote no PDF"
expect 1 "rovedaru: empty.svg: There is no lettering to cut out." render --text "" -o empty.svg
[ -e empty.svg ] && fail "a failed SVG left a file"
expect 2 "rovedaru: -o: \"f%d.svg\": frames are written as .png, .bmp, .jpg or .webp" \
    animate --to --trail 0 --frames 2 -o 'f%d.svg'

# A face of the list drawn with another is told once, as a notice that is
# no failure; --quiet leaves the notices out, never the errors.
"$app" render --face 'Times New Roman' --text Notice -o notice.png >stdout.txt 2>stderr.txt ||
    fail "a substituted face failed: $(cat stderr.txt)"
if ! fc-list : family | grep -qx 'Times New Roman'; then
    grep -qx 'rovedaru: --face: "Times New Roman" is drawn with "[^"]*"' stderr.txt &&
        [ "$(wc -l <stderr.txt)" -eq 1 ] || fail "a substituted face was told as \"$(cat stderr.txt)\""
fi
expect 0 "" render --face 'Times New Roman' --text Notice --quiet -o quiet.png
cmp -s notice.png quiet.png || fail "--quiet changed the picture"
expect 0 "" animate --face 'Times New Roman' --quiet --to --trail 0 --frames 2 -o 'quiet-%d.png'
printf '%s\n' "--face 'Courier New' -o q1.png" "--face Tahoma --trail 500 -o q2.png" >quiet.txt
expect 1 "rovedaru: quiet.txt:2: --trail: 500 is out of range (-100..100)" \
    render --quiet --batch quiet.txt
expect 2 "rovedaru: --slope: 200 is out of range (-90..90)" render --quiet --slope 200 -o bad.png
if command -v script >/dev/null; then
    told=$(script -qec "$app animate --to --trail 0 --frames 3 -o progress.gif" /dev/null | tr -d '\r')
    [[ $told == *"frame 3/3"* ]] || fail "an animation on a terminal showed no progress: \"$told\""
    told=$(script -qec "$app animate --to --trail 0 --frames 3 -o progress.webm" /dev/null | tr -d '\r')
    [[ $told == *"frame 1/3 ["*"] 0:"??" left"*"frame 3/3"* ]] ||
        fail "a video on a terminal showed no bar with the time left: \"$told\""
    told=$(script -qec "$app animate --quiet --to --trail 0 --frames 3 -o progress.gif" /dev/null)
    [ -z "$told" ] || fail "a quiet animation on a terminal said \"$told\""
fi

expect 0 "" --help
grep -q -- "--slope DEGREES" stdout.txt || fail "--help does not list --slope"
grep -q -- "^  --quiet  " stdout.txt || fail "--help does not list --quiet"
expect 0 "" --version
grep -qx "rovedaru [0-9.]*" stdout.txt || fail "--version printed $(cat stdout.txt)"

# A batch from standard input: the bad middle line is told, the others written.
printf '%s\n' "--text 'Один' -o b1.png" "--text 'Два' --trail 500 -o b2.png" \
    "--text 'Три' --background transparent -o b3.webp" |
    "$app" render --intensity 20 --batch - >stdout.txt 2>stderr.txt
code=$?
[ $code -eq 1 ] || fail "batch: exit status $code"
[ "$(cat stderr.txt)" = "rovedaru: standard input:2: --trail: 500 is out of range (-100..100)" ] ||
    fail "batch said $(cat stderr.txt)"
[ -s b1.png ] && [ -s b3.webp ] && [ ! -e b2.png ] || fail "batch wrote $(ls)"

expect 0 "" animate --picture 160x90 --trail 0 --to --trail 50 --frames 4 -o anim.gif
expect 0 "" animate --picture 160x90 --trail 0 --to --trail 50 --frames 4 -o anim.webm
[ "$(head -c 4 anim.webm | od -An -tx1 | tr -d ' ')" = 1a45dfa3 ] || fail "anim.webm is not a WebM"
[ "$(head -c 6 anim.gif)" = "GIF89a" ] || fail "anim.gif is not a GIF"
expect 0 "" animate --to --slope 20 --frames 3 -o 'frames-%02d.png'
[ -s frames-01.png ] && [ -s frames-03.png ] && [ ! -e frames-04.png ] || fail "frames: $(ls)"
echo "command line test passed"
