#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Rovedaru lettering inside Inkscape: runs `rovedaru render` for the
lettering alone as SVG and puts its lettering group into the drawing, at the
centre of the view, or in place of a selected lettering it made before.

Which of the dialog's fields count: Inkscape hands over every field each
time, and the dialog shows the values of its last run. A field counts as
changed when it differs from what it held at the previous run in this
document (kept in the document's metadata), or from its default before the
first. A new lettering takes the preset file's look when one is given,
the changed fields over it, or else every field; a selected lettering keeps
its own settings (read from its metadata) and takes the preset's look when
the preset file changed, then the changed fields over them."""

import json
import os
import re
import subprocess
import tempfile

import inkex
from inkex.transforms import Transform
from lxml import etree

NS = "https://rovedaru.org/ns/settings/1.0/"
etree.register_namespace("rovedaru", NS)
SETTINGS = "{%s}settings" % NS
DIALOG = "{%s}dialog" % NS
# The lettering's size in the program's pixels, "width height", kept on an
# inserted group so that a replacement keeps its centre.
BOX = "{%s}box" % NS
LETTERING_ID = "rovedaru-lettering"

# The dialog's fields: the option, the program's setting it gives, how the
# option is read, and the setting's value at the field's default.
FIELDS = [
    ("text", "text", str, "Lettering"),
    ("face", "face", str, "Arial"),
    ("size", "size", int, "25"),
    ("slope", "slope", int, "0"),
    ("trail", "trail", int, "33"),
    ("bold", "bold", inkex.Boolean, "false"),
    ("italic", "italic", inkex.Boolean, "false"),
    ("face_colour", "face-colour", inkex.Color, "#000000"),
    ("trail_colour", "trail-colour", inkex.Color, "#808080"),
    ("trail_end", None, inkex.Boolean, None),
    ("trail_end_colour", "trail-end-colour", inkex.Color, "none"),
    ("outline", "outline", int, "0"),
    ("outline_colour", "outline-colour", inkex.Color, "#000000"),
    ("fade", "fade", int, "0"),
    ("preset", None, str, ""),
]
SWITCHES = {"bold", "italic"}


def colour(value):
    """A colour field's value (Inkscape passes an RGBA number) as #rrggbb."""
    return str(inkex.Color(value).to_rgb())


class Lettering(inkex.EffectExtension):
    def add_arguments(self, pars):
        pars.add_argument("--tab", default="lettering")
        # None: not given, which counts as unchanged.
        for option, _, kind, _ in FIELDS:
            pars.add_argument("--" + option, type=kind, default=None)
        pars.add_argument("--program", default="rovedaru")

    # -- the settings -----------------------------------------------------

    def dialog_values(self):
        """The fields given, each as the program writes its value; the
        trail's end is one value, its colour or none."""
        o = self.options
        given = {}
        for option, _, _, _ in FIELDS:
            value = getattr(o, option)
            if value is not None:
                given[option] = value
        if "text" in given:
            # A multi-line field passes its line feeds as "\n".
            given["text"] = given["text"].replace("\\n", "\n")
        for option in ("face_colour", "trail_colour", "outline_colour"):
            if option in given:
                given[option] = colour(given[option])
        for option in ("bold", "italic", "trail_end"):
            if option in given:
                given[option] = "true" if given[option] else "false"
        for option in ("size", "slope", "trail", "outline", "fade"):
            if option in given:
                given[option] = str(given[option])
        if "trail_end_colour" in given or "trail_end" in given:
            on = given.get("trail_end", "false") == "true"
            end = given.get("trail_end_colour")
            given["trail_end_colour"] = colour(end) if on and end is not None else "none"
            given.pop("trail_end", None)
        if "preset" in given:
            given["preset"] = given["preset"].strip()
        return given

    def last_dialog(self):
        for element in self.svg.iter(DIALOG):
            try:
                return json.loads(element.text or "{}")
            except ValueError:
                return {}
        return {option: default for option, _, _, default in FIELDS if default is not None}

    def keep_dialog(self, given):
        record = self.last_dialog()
        record.update(given)
        element = next(self.svg.iter(DIALOG), None)
        if element is None:
            metadata = self.svg.find("svg:metadata", namespaces=inkex.NSS)
            if metadata is None:
                metadata = etree.SubElement(self.svg, inkex.addNS("metadata", "svg"))
                metadata.set("id", self.svg.get_unique_id("metadata"))
            element = etree.SubElement(metadata, DIALOG)
        element.text = json.dumps(record, ensure_ascii=False, sort_keys=True)

    # -- the program ------------------------------------------------------

    def render(self, old_settings, preset, changes):
        """The program's SVG of the lettering alone, as an element."""
        with tempfile.TemporaryDirectory(prefix="rovedaru-inkscape-") as folder:
            command = [self.options.program, "render"]
            if old_settings is not None:
                path = os.path.join(folder, "selected.rovedaru")
                with open(path, "w", encoding="utf-8") as file:
                    file.write(old_settings)
                command += ["--settings", path]
            if preset:
                command += ["--settings", os.path.expanduser(preset)]
            for option, value in changes.items():
                key = next(k for o, k, _, _ in FIELDS if o == option)
                if option in SWITCHES:
                    command.append(("--" if value == "true" else "--no-") + key)
                else:
                    command += ["--" + key, value]
            command += ["--background", "transparent", "--quiet", "--format", "svg", "-o", "-"]
            try:
                done = subprocess.run(command, capture_output=True, check=False)
            except OSError as error:
                raise inkex.AbortExtension(
                    f'Rovedaru lettering: the program "{self.options.program}" could not be '
                    f"run ({error.strerror}). Install Rovedaru, or name the program on the "
                    f"dialog's Program tab."
                ) from error
        if done.returncode != 0:
            said = done.stderr.decode("utf-8", "replace").strip()
            raise inkex.AbortExtension(
                f"Rovedaru lettering: the program ended with status {done.returncode}: "
                + (said or "it said nothing")
            )
        try:
            return etree.fromstring(done.stdout, parser=etree.XMLParser(huge_tree=True))
        except etree.XMLSyntaxError as error:
            raise inkex.AbortExtension(
                f"Rovedaru lettering: the program's SVG could not be read ({error})"
            ) from error

    # -- the drawing ------------------------------------------------------

    @staticmethod
    def made_before(element):
        """The lettering group that `element` is or lies in, or None."""
        while element is not None and isinstance(element, etree.ElementBase):
            if element.tag == inkex.addNS("g", "svg"):
                metadata = element.find("svg:metadata", namespaces=inkex.NSS)
                if metadata is not None and metadata.find(SETTINGS) is not None:
                    return element
            element = element.getparent()
        return None

    def fresh_ids(self, group):
        """Gives every id in `group` a value no other element has, with the
        references inside it: one number appended to all of them."""
        inside = [e for e in group.iter() if isinstance(e.tag, str) and e.get("id")]
        names = [e.get("id") for e in inside]
        taken = set(self.svg.xpath("//@id"))
        number = 1
        while any(f"{name}-{number}" in taken for name in names):
            number += 1
        renamed = {name: f"{name}-{number}" for name in names}
        url = re.compile(r"url\(\s*#([^)\s]+)\s*\)")
        for element in group.iter():
            if not isinstance(element.tag, str):
                continue
            for attribute, value in element.attrib.items():
                if attribute == "id":
                    element.set(attribute, renamed.get(value, value))
                elif attribute.endswith("href") and value.startswith("#"):
                    element.set(attribute, "#" + renamed.get(value[1:], value[1:]))
                elif "url(" in value:
                    element.set(
                        attribute,
                        url.sub(lambda m: "url(#%s)" % renamed.get(m.group(1), m.group(1)), value),
                    )
        self.svg.ids = set()  # get_unique_id's cache

    def effect(self):
        given = self.dialog_values()
        last = self.last_dialog()
        changed = {k: v for k, v in given.items() if str(last.get(k)) != v}
        fields = {k: v for k, v in given.items() if k != "preset"}

        old = None
        for element in self.svg.selection.values():
            old = self.made_before(element)
            if old is not None:
                break
        preset = given.get("preset", "")
        if old is not None:
            old_settings = old.find("svg:metadata", namespaces=inkex.NSS).find(SETTINGS).text or ""
            changes = {k: v for k, v in changed.items() if k != "preset"}
            if "preset" not in changed:
                preset = ""
        else:
            old_settings = None
            changes = {k: v for k, v in changed.items() if k != "preset"} if preset else fields
        self.keep_dialog(given)

        drawn = self.render(old_settings, preset, changes)
        group = drawn.find(".//svg:g[@id='%s']" % LETTERING_ID, namespaces=inkex.NSS)
        if group is None:
            raise inkex.AbortExtension(
                f'Rovedaru lettering: the program\'s SVG holds no "{LETTERING_ID}" group: '
                "this Rovedaru is too old for the extension"
            )
        width, height, box_x, box_y = self.picture_box(drawn)
        lettering = self.as_inkex(group)
        lettering.set(BOX, f"{width:g} {height:g}")
        title = lettering.find("svg:title", namespaces=inkex.NSS)
        text = (title.text or "").strip() if title is not None else ""
        lettering.set("inkscape:label", "Lettering: " + " ".join(text.split()))
        # The picture's view box to its pixels, after the group's own transform.
        placed = Transform(translate=(-box_x, -box_y)) @ Transform(group.get("transform"))

        if old is not None:
            parent, index = old.getparent(), old.getparent().index(old)
            # The new lettering keeps the old one's centre, in its own pixels.
            try:
                old_w, old_h = (float(n) for n in old.get(BOX, "").split())
                keep = Transform(translate=((old_w - width) / 2, (old_h - height) / 2))
            except ValueError:
                keep = Transform()
            transform = Transform(old.get("transform")) @ keep @ placed
            parent.remove(old)
            self.fresh_ids(lettering)
            # What links to the old lettering (a clone) links to the new one.
            if old.get("id"):
                lettering.set("id", old.get("id"))
            parent.insert(index, lettering)
        else:
            layer = self.svg.get_current_layer()
            centre = self.view_centre()
            scale = self.svg.viewport_to_unit(1.0)  # user units per pixel
            to_layer = -layer.composed_transform() if layer is not self.svg else Transform()
            transform = (
                to_layer
                @ Transform(translate=(centre.x, centre.y))
                @ Transform(scale=scale)
                @ Transform(translate=(-width / 2, -height / 2))
                @ placed
            )
            self.fresh_ids(lettering)
            layer.append(lettering)
        if str(transform):
            lettering.set("transform", str(transform))
        else:
            lettering.attrib.pop("transform", None)

    def as_inkex(self, group):
        """The program's group as an element of this document's kind."""
        document = inkex.load_svg(
            b'<svg xmlns="http://www.w3.org/2000/svg" '
            b'xmlns:xlink="http://www.w3.org/1999/xlink">' + etree.tostring(group) + b"</svg>"
        )
        return document.getroot()[0]

    @staticmethod
    def picture_box(drawn):
        """The program's picture: its width and height in pixels, and the
        origin of its view box."""
        box = (drawn.get("viewBox") or "").replace(",", " ").split()
        if len(box) == 4:
            x, y, w, h = (float(n) for n in box)
            return w, h, x, y
        number = re.compile(r"[\d.]+")

        def length(name):
            match = number.match(drawn.get(name) or "0")
            return float(match.group(0)) if match else 0.0

        return length("width"), length("height"), 0.0, 0.0

    def view_centre(self):
        """The centre of the view, or the page's when Inkscape gave none."""
        view = self.svg.namedview
        if view is not None and view.get("inkscape:cx") and view.get("inkscape:cy"):
            return view.center
        page = self.svg.get_page_bbox()
        return page.center


if __name__ == "__main__":
    Lettering().run()
