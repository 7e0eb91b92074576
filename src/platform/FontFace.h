// SPDX-License-Identifier: GPL-3.0-or-later
// One font file opened with FreeType: its design metrics, glyph outlines and
// hinted advance widths.
#pragma once

#include <QPainterPath>
#include <QString>

#include <memory>
#include <unordered_map>

namespace rovedaru {

class FontFace {
public:
    // Faces are shared by every logical font that matches the same file.
    // Returns null when the file cannot be read as an outline font.
    [[nodiscard]] static std::shared_ptr<FontFace> Open(const QString& file, int index);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Design metrics in font units. The ascent and descent are the OS/2
    // usWinAscent and usWinDescent (hhea's when the face has no OS/2 table).
    [[nodiscard]] int unitsPerEm() const { return upem_; }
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
    // by a 24th of the em when synthetic bold is asked for.
    [[nodiscard]] const QPainterPath& outline(unsigned glyph, bool embolden);

private:
    FontFace() = default;

    struct FaceRec* rec_ = nullptr;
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
};

}  // namespace rovedaru
