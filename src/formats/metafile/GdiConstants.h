// SPDX-License-Identifier: GPL-3.0-or-later
// The GDI constants that the device context and both record sets read. Those
// that only one record set uses stay beside its records.
#pragma once

#include <QtGlobal>

namespace rovedaru::metafile {

// Map modes.
constexpr int kMmText = 1;
constexpr int kMmLoMetric = 2;
constexpr int kMmHiMetric = 3;
constexpr int kMmLoEnglish = 4;
constexpr int kMmHiEnglish = 5;
constexpr int kMmTwips = 6;
constexpr int kMmIsotropic = 7;
constexpr int kMmAnisotropic = 8;

// Pen styles and their cap, join and type bits.
constexpr quint32 kPsDash = 1;
constexpr quint32 kPsDot = 2;
constexpr quint32 kPsDashDot = 3;
constexpr quint32 kPsDashDotDot = 4;
constexpr quint32 kPsNull = 5;
constexpr quint32 kPsUserStyle = 7;
constexpr quint32 kPsAlternate = 8;
constexpr quint32 kPsStyleMask = 0x0F;
constexpr quint32 kPsEndCapMask = 0x0F00;
constexpr quint32 kPsEndCapSquare = 0x0100;
constexpr quint32 kPsEndCapFlat = 0x0200;
constexpr quint32 kPsJoinMask = 0xF000;
constexpr quint32 kPsJoinBevel = 0x1000;
constexpr quint32 kPsJoinMiter = 0x2000;
constexpr quint32 kPsGeometric = 0x00010000;

// Brush styles.
constexpr quint32 kBsSolid = 0;
constexpr quint32 kBsNull = 1;
constexpr quint32 kBsHatched = 2;
constexpr quint32 kBsDibPatternPt = 6;

// Text alignment and text-out options.
constexpr quint32 kTaUpdateCp = 1;
constexpr quint32 kTaHorizontalMask = 6;
constexpr quint32 kTaRight = 2;
constexpr quint32 kTaCenter = 6;
constexpr quint32 kTaVerticalMask = 24;
constexpr quint32 kTaBottom = 8;
constexpr quint32 kTaBaseline = 24;
constexpr quint32 kEtoOpaque = 0x0002;
constexpr quint32 kEtoClipped = 0x0004;
constexpr quint32 kEtoGlyphIndex = 0x0010;

// Region combination modes.
constexpr int kRgnAnd = 1;
constexpr int kRgnOr = 2;
constexpr int kRgnXor = 3;
constexpr int kRgnDiff = 4;
constexpr int kRgnCopy = 5;

// Font character sets.
constexpr int kSymbolCharset = 2;

}  // namespace rovedaru::metafile
