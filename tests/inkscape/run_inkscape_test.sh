#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the Inkscape extension as Inkscape runs it, without Inkscape's window:
# the script with the dialog's fields as options and the drawing as a file,
# the new drawing on standard output. Checks that a lettering goes in as one
# group at the view's centre, a second beside it with ids of its own, that a
# selected lettering is drawn again in its place with its own settings where
# the fields did not change, that a missing program and a refused setting are
# told, and that Inkscape itself draws the lettering. Skipped (77) without
# Inkscape's inkex module.
#   run_inkscape_test.sh ROVEDARU SOURCE_DIR OUTPUT_DIR
set -u
app=$(realpath "$1") source=$(realpath "$2") out=$(realpath -m "$3")
extension="$source/data/inkscape/rovedaru_lettering.py"
export PYTHONPATH=/usr/share/inkscape/extensions
# The script is imported from the source folder: no bytecode beside it.
export PYTHONDONTWRITEBYTECODE=1
fail() {
    echo "FAIL: $*"
    exit 1
}

# Inkscape runs its extensions with the system's python3; another one first
# on the PATH may lack inkex's modules.
python=""
for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c 'import inkex' 2>/dev/null; then
        python=$candidate
        break
    fi
done
if [ -z "$python" ]; then
    echo "SKIP: no python3 imports inkex from $PYTHONPATH (apt-get install inkscape python3-lxml python3-cssselect python3-numpy)"
    exit 77
fi

rm -rf "$out" && mkdir -p "$out/bin" && cd "$out" || exit 1

# The dialog's fields are the script's options, with their kinds, by inkex's
# own check of an extension's description.
(cd "$source/data/inkscape" && PYTHONPATH="$PYTHONPATH:." "$python" - <<'EOF') || fail "inkex finds the .inx at fault"
import sys, unittest
from inkex.tester.inx import InxMixin
class Description(InxMixin, unittest.TestCase):
    def runTest(self):
        self.assertInxIsGood("rovedaru_lettering.inx")
sys.exit(not unittest.TextTestRunner(stream=sys.stdout, verbosity=0).run(Description()).wasSuccessful())
EOF
export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config"
mkdir -p "$HOME"
unset DISPLAY WAYLAND_DISPLAY

# The program as the extension finds it on the PATH.
ln -sf "$app" "$out/bin/rovedaru"
export PATH="$out/bin:$PATH"

# An A4 drawing in millimetres, the view centred on (300, 400) pixels, its
# layer shifted; a square in the corner.
cat >start.svg <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
     xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="210mm" height="297mm" viewBox="0 0 210 297">
  <sodipodi:namedview id="namedview1" inkscape:document-units="mm" inkscape:cx="300" inkscape:cy="400"
                      inkscape:current-layer="layer1"/>
  <g inkscape:groupmode="layer" id="layer1" inkscape:label="Layer 1" transform="translate(5,7)">
    <rect id="rect1" x="5" y="5" width="20" height="20" fill="#3399cc"/>
  </g>
</svg>
EOF

# Every field, as Inkscape passes them (colours as RGBA numbers), into
# fields: TEXT SIZE FACE-COLOUR [PRESET [PROGRAM]].
fields() {
    fields=(--tab=lettering --text="$1" --face=Arial --size="$2" --slope=0 --trail=33 --bold=false
        --italic=false --preset="${4:-}" --face_colour="$3" --trail_colour=2155905279 --trail_end=false
        --trail_end_colour=4294967295 --outline=0 --outline_colour=255 --fade=0
        --program="${5:-rovedaru}")
}
run() {
    "$python" "$extension" "$@" >out.svg 2>err.txt
}
# check FILE: the letterings in the drawing, one line each: id, title (line
# feeds as |), centre in the drawing's millimetres, then its settings; and
# that the drawing's ids are unique and every link inside a lettering
# reaches an element of that lettering.
check() {
    "$python" - "$1" <<'EOF'
import re, sys
import inkex
from inkex.transforms import Transform
NS = "https://rovedaru.org/ns/settings/1.0/"
svg = inkex.load_svg(sys.argv[1]).getroot()
ids = svg.xpath("//@id")
assert len(ids) == len(set(ids)), "ids clash: %s" % sorted(i for i in ids if ids.count(i) > 1)
for g in svg.xpath("//svg:g[svg:metadata/rovedaru:settings]", namespaces={**inkex.NSS, "rovedaru": NS}):
    assert g[0].tag == inkex.addNS("title", "svg"), "the lettering's first child is not its title"
    own = {e.get("id") for e in g.iter() if isinstance(e.tag, str) and e.get("id")}
    for e in g.iter():
        if not isinstance(e.tag, str):
            continue
        for name, value in e.attrib.items():
            targets = re.findall(r"url\(#([^)]+)\)", value)
            if name.endswith("href") and value.startswith("#"):
                targets.append(value[1:])
            for t in targets:
                assert t in own, "%s links to #%s outside its lettering" % (g.get("id"), t)
    w, h = (float(n) for n in g.get("{%s}box" % NS).split())
    x, y = g.composed_transform().apply_to_point((w / 2, h / 2))
    settings = g.find("svg:metadata/{%s}settings" % NS, namespaces=inkex.NSS).text
    print(g.get("id"), g[0].text.replace("\n", "|"), "%.1f %.1f" % (x, y),
          " ".join(l.replace(" ", "") for l in settings.splitlines() if l and not l.startswith("#")))
EOF
}
view_centre="79.4 105.8" # (300, 400) pixels at 25.4 / 96 millimetres each, to 0.1

# A lettering goes in as one group at the view's centre.
fields "One" 40 255
run "${fields[@]}" start.svg || fail "the first lettering: $(cat err.txt)"
cp out.svg one.svg
check one.svg >one.txt || fail "one.svg: $(cat one.txt)"
[ "$(wc -l <one.txt)" -eq 1 ] || fail "one.svg holds $(wc -l <one.txt) letterings, not 1"
read -r first title centre_x centre_y settings <one.txt
[ "$title" = "One" ] || fail "the lettering's title is \"$title\""
[ "$centre_x $centre_y" = "$view_centre" ] || fail "the lettering's centre is $centre_x $centre_y, not $view_centre"
grep -q 'size=40' <<<"$settings" || fail "the lettering's settings lack size 40: $settings"
grep -q 'id="rect1"' one.svg || fail "the square is gone"

# A text of several lines, as Inkscape's multi-line field passes it ("\n"),
# goes in beside it with ids of its own.
fields 'Two\nlines' 30 255
run "${fields[@]}" one.svg || fail "the second lettering: $(cat err.txt)"
cp out.svg two.svg
check two.svg >two.txt || fail "two.svg: $(cat two.txt)"
[ "$(wc -l <two.txt)" -eq 2 ] || fail "two.svg holds $(wc -l <two.txt) letterings, not 2"
grep -q "^$first One " two.txt || fail "the first lettering changed: $(cat two.txt)"
grep -q " Two lines $view_centre " two.txt || fail "the second lettering: $(cat two.txt)"

# With the first selected, only the field that changed since the last run
# (the face colour) is taken: its text and size stay its own, it keeps its
# id, its place in the layer and its centre, and no lettering is added.
fields 'Two\nlines' 30 4278190335
run --id="$first" "${fields[@]}" two.svg || fail "the replacement: $(cat err.txt)"
cp out.svg replaced.svg
check replaced.svg >replaced.txt || fail "replaced.svg: $(cat replaced.txt)"
[ "$(wc -l <replaced.txt)" -eq 2 ] || fail "replaced.svg holds $(wc -l <replaced.txt) letterings, not 2"
read -r id title centre_x centre_y settings < <(head -1 replaced.txt)
[ "$id $title $centre_x $centre_y" = "$first One $view_centre" ] ||
    fail "the replaced lettering is \"$id $title $centre_x $centre_y\", not \"$first One $view_centre\""
grep -q 'size=40' <<<"$settings" && grep -q 'face-colour=#ff0000' <<<"$settings" ||
    fail "the replaced lettering's settings are not its own with the new colour: $settings"
[ "$(sed -n 2p replaced.txt)" = "$(sed -n 2p two.txt)" ] || fail "the other lettering changed"

# A new lettering with a preset file takes the preset's look, with only the
# fields that changed since the last run (the text) over it.
printf '# a look\ntrail = 80\nface-colour = #00ff00\n' >look.rovedaru
fields 'From a preset' 30 4278190335 "$out/look.rovedaru"
run "${fields[@]}" replaced.svg ||
    fail "the lettering from a preset: $(cat err.txt)"
check out.svg >preset.txt || fail "the drawing with the preset's lettering: $(cat preset.txt)"
[ "$(wc -l <preset.txt)" -eq 3 ] || fail "the preset's lettering was not added: $(cat preset.txt)"
settings=$(grep " From a preset " preset.txt) || fail "no lettering \"From a preset\": $(cat preset.txt)"
grep -Eq ' trail=80( |$)' <<<"$settings" && grep -q ' face-colour=#00ff00' <<<"$settings" &&
    ! grep -Eq ' (trail=33|size=30|face-colour=#ff0000)( |$)' <<<"$settings" ||
    fail "the preset's lettering took the unchanged fields or lost the preset's look: $settings"

# A moved and turned lettering, drawn larger, keeps its centre where it was moved to.
"$python" - one.svg "$first" moved.svg <<'EOF'
import sys
import inkex
document = inkex.load_svg(sys.argv[1])
lettering = document.getroot().getElementById(sys.argv[2])
lettering.transform = inkex.Transform("translate(40,100) rotate(20)") @ lettering.transform
document.write(sys.argv[3])
EOF
before=$(check moved.svg | cut -d' ' -f3,4)
[ -n "$before" ] && [ "$before" != "$view_centre" ] || fail "the lettering was not moved: $before"
fields 'One' 60 255
run --id="$first" "${fields[@]}" moved.svg || fail "the moved replacement: $(cat err.txt)"
check out.svg | grep -Eq ' size=60( |$)' || fail "the moved lettering was not drawn larger: $(check out.svg)"
after=$(check out.svg | cut -d' ' -f3,4)
[ "$before" = "$after" ] || fail "the moved lettering's centre went from $before to $after"

# Without a view, the lettering goes to the page's centre; the trail's end
# colour is taken when its switch is on.
sed 's/ inkscape:cx="300" inkscape:cy="400"//' start.svg >noview.svg
fields "Page" 20 255
fields=("${fields[@]/--trail_end=false/--trail_end=true}")
fields=("${fields[@]/--trail_end_colour=4294967295/--trail_end_colour=65535}")
run "${fields[@]}" noview.svg || fail "the lettering without a view: $(cat err.txt)"
[ "$(check out.svg | cut -d' ' -f3,4)" = "105.0 148.5" ] || fail "without a view the centre is $(check out.svg)"
check out.svg | grep -q ' trail-end-colour=#0000ff' || fail "the trail's end colour was not taken: $(check out.svg)"

# A program that cannot be run, and one that refuses a setting, are told.
fields "One" 40 255 "" /no/such/rovedaru
run "${fields[@]}" start.svg &&
    fail "a missing program gave no error"
grep -q 'the program "/no/such/rovedaru" could not be run (No such file or directory)' err.txt ||
    fail "a missing program said: $(cat err.txt)"
[ ! -s out.svg ] || fail "a missing program still wrote a drawing"
fields "One" 500 255
run "${fields[@]}" start.svg && fail "size 500 gave no error"
grep -q 'the program ended with status 2: rovedaru: --size: 500 is out of range (0..200)' err.txt ||
    fail "a refused setting said: $(cat err.txt)"

# Inkscape draws the lettering where the check placed it: ink around the
# view's centre, (300, 400) on the page at 96 dpi, and none elsewhere but
# the square.
if command -v inkscape >/dev/null; then
    inkscape --export-type=png --export-area-page --export-dpi=96 --export-background-opacity=0 \
        --export-filename=one.png one.svg >inkscape.txt 2>&1 || fail "inkscape: $(cat inkscape.txt)"
    "$python" - one.png <<'EOF' || fail "Inkscape's picture of the lettering"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
pos, chunks = 8, {}
while pos < len(data):
    size, kind = struct.unpack(">I4s", data[pos:pos + 8])
    chunks.setdefault(kind, b"")
    chunks[kind] += data[pos + 8:pos + 8 + size]
    pos += 12 + size
w, h, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
assert depth == 8 and colour == 6, "not 8-bit RGBA"
raw, stride, rows, prev = zlib.decompress(chunks[b"IDAT"]), w * 4, [], bytearray(w * 4)
for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 4] if i >= 4 else 0
        b, c = prev[i], prev[i - 4] if i >= 4 else 0
        p = a + b - c
        pred = [0, a, b, (a + b) // 2,
                a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c][f]
        line[i] = (line[i] + pred) & 255
    rows.append(line)
    prev = line
ink = [(x, y) for y in range(h) for x in range(w) if rows[y][x * 4 + 3] > 128 and not (x < 130 and y < 130)]
assert ink, "no lettering drawn"
xs, ys = [x for x, _ in ink], [y for _, y in ink]
centre = ((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2)
print("the lettering's ink spans %d..%d x %d..%d" % (min(xs), max(xs), min(ys), max(ys)))
assert max(xs) - min(xs) > 40 and max(ys) - min(ys) > 40, "the ink is too small"
assert abs(centre[0] - 300) < 20 and abs(centre[1] - 400) < 20, "the ink is centred on %s" % (centre,)
EOF
else
    echo "inkscape is not installed: Inkscape's own picture is not checked"
fi
echo "inkscape extension test passed"
