// SPDX-License-Identifier: GPL-3.0-or-later
// The logical font description: what a program asks for, before matching.
#pragma once

#include <QString>
#include <cstdint>

namespace rovedaru {

constexpr std::uint8_t DEFAULT_CHARSET = 1;
constexpr int LF_FACESIZE = 32;

// The 60-byte record of a logical font, field for field. Sizes are pixels.
struct LOGFONT {
    std::int32_t lfHeight = 0;       // > 0: cell height; < 0: character (em) height; 0: default
    std::int32_t lfWidth = 0;        // > 0: average character width; 0: the face's own
    std::int32_t lfEscapement = 0;   // base-line angle, tenths of a degree, counter-clockwise
    std::int32_t lfOrientation = 0;  // unused: the glyphs turn with the base line
    std::int32_t lfWeight = 0;       // 0: default; above 550 asks for bold
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = DEFAULT_CHARSET;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};

    [[nodiscard]] QString faceName() const;
    // Copies at most 31 bytes of the name and always terminates it.
    void setFaceName(const QString& name);

    friend bool operator==(const LOGFONT&, const LOGFONT&) = default;
};

static_assert(sizeof(LOGFONT) == 60, "LOGFONT must keep its 60-byte layout");

}  // namespace rovedaru
