// SPDX-License-Identifier: GPL-3.0-or-later
// One font file opened with FreeType: its design metrics, glyph outlines,
// hinted advance widths and colour pictures, and the same file for HarfBuzz
// to shape text in.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <unordered_map>

struct hb_font_t;

namespace rovedaru {

// A glyph drawn in its own colours: a premultiplied ARGB picture and where its
// pixels fall in font units (y growing upward, origin on the base line).
struct ColourGlyph {
    QImage image;
    QTransform place;
};

class FontFace {
public:
    // Faces are shared by every logical font that matches the same file.
    // Returns null when the file cannot be read as an outline font or a
    // font of colour pictures.
    [[nodiscard]] static std::shared_ptr<FontFace> Open(const QString& file, int index);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Design metrics in font units. The ascent and descent are the OS/2
    // usWinAscent and usWinDescent (hhea's when the face has no OS/2 table).
    // Tells faces apart for as long as the program runs: a face closed and
    // another opened may come at the same address.
    [[nodiscard]] std::uint64_t serial() const { return serial_; }
    [[nodiscard]] int unitsPerEm() const { return upem_; }
    // The file the face was opened from, and its index there.
    [[nodiscard]] const QString& file() const { return file_; }
    [[nodiscard]] int index() const { return index_; }
    [[nodiscard]] int winAscent() const { return winAscent_; }
    [[nodiscard]] int winDescent() const { return winDescent_; }
    [[nodiscard]] int avgCharWidth() const { return avgCharWidth_; }
    [[nodiscard]] int underlinePosition() const { return underlinePosition_; }
    [[nodiscard]] int underlineThickness() const { return underlineThickness_; }

    [[nodiscard]] unsigned glyphIndex(char32_t ch) const;
    // The advance at ppem pixels per em after hinting, in whole pixels: text
    // lines up as it does under the platform's own rasteriser.
    [[nodiscard]] int hintedAdvance(unsigned glyph, int ppem);
    // The outline in font units, y growing upward, winding fill; emboldened
    // by a 24th of the em when synthetic bold is asked for. Empty for a glyph
    // that is a picture only.
    [[nodiscard]] const QPainterPath& outline(unsigned glyph, bool embolden);

    // Whether the face has glyphs in colour at all; a face of pictures alone
    // has no outlines and is always shaped.
    [[nodiscard]] bool hasColour() const { return colour_; }
    [[nodiscard]] bool picturesOnly() const { return picturesOnly_; }
    // The glyph in its own colours, drawn for about `ppem` pixels per em (a
    // face of pictures gives its nearest size), or null when the glyph has no
    // colours of its own.
    [[nodiscard]] const ColourGlyph* colourGlyph(unsigned glyph, int ppem);

    // The face for HarfBuzz, its scale in font units.
    [[nodiscard]] hb_font_t* shaper();

private:
    FontFace() = default;

    struct FaceRec* rec_ = nullptr;
    std::uint64_t serial_ = 0;
    QString file_;
    int index_ = 0;
    hb_font_t* shaper_ = nullptr;
    bool colour_ = false;
    bool picturesOnly_ = false;
    bool symbolCmap_ = false;
    // A map by byte code (a symbol or custom-encoded face) to fall back on
    // for characters the Unicode map lacks.
    int byteCmap_ = -1;
    int upem_ = 2048;
    int winAscent_ = 0;
    int winDescent_ = 0;
    int avgCharWidth_ = 0;
    int underlinePosition_ = 0;
    int underlineThickness_ = 0;
    int currentPpem_ = 0;
    std::unordered_map<unsigned long long, int> advances_;
    std::unordered_map<unsigned long long, QPainterPath> outlines_;
    std::unordered_map<unsigned long long, std::unique_ptr<ColourGlyph>> colourGlyphs_;
};

}  // namespace rovedaru
