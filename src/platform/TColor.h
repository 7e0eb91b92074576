// SPDX-License-Identifier: GPL-3.0-or-later
// Colour values as the drawing code stores them.
#pragma once

#include <QColor>
#include <cstdint>

namespace rovedaru {

// A 32-bit colour. Top bit clear: red in bits 0-7, green 8-15, blue 16-23.
// Top bit set: the low byte indexes the system colour table; an index the
// table lacks gives black.
using TColor = std::uint32_t;

constexpr TColor kSystemColorFlag = 0x80000000u;
// What a pixel read outside a bitmap returns.
constexpr TColor kNoPixel = 0xFFFFFFFFu;

constexpr TColor clBlack = 0x000000;
constexpr TColor clGray = 0x808080;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindowText = kSystemColorFlag | 8;
// No colour: a setting that takes one is off.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clBtnFace = kSystemColorFlag | 15;

// Builds a colour from three channel values; each keeps only its low 8 bits,
// so 256 gives 0 and -2 gives 254.
constexpr TColor RGB(int r, int g, int b) {
    return TColor(r & 0xFF) | TColor(g & 0xFF) << 8 | TColor(b & 0xFF) << 16;
}

// Channels taken as bytes of the stored value, with no system-colour lookup.
constexpr int GetRValue(TColor c) { return int(c & 0xFF); }
constexpr int GetGValue(TColor c) { return int(c >> 8 & 0xFF); }
constexpr int GetBValue(TColor c) { return int(c >> 16 & 0xFF); }

constexpr bool IsSystemColor(TColor c) { return (c & kSystemColorFlag) != 0; }

// Whether an RGB colour lies nearer white than black, by distance in RGB
// space: where it lands on a two-colour picture.
constexpr bool NearerWhite(TColor rgb) {
    return GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb) >= 383;
}

// The number of entries of the system colour table (indices 0..30).
constexpr int kSystemColorCount = 31;

// Resolves a system colour through the table taken from the application
// palette; any other value is returned unchanged.
TColor ColorToRGB(TColor c);

// The resolved colour with `lift` added to each channel, capped at 255 from
// above only: the low 8 bits are kept, so a channel below 0 wraps. The trail
// layers and the palette strips are lightened this way.
TColor Lighten(TColor c, int lift);

// The resolved colour as Qt sees it.
QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);

}  // namespace rovedaru
