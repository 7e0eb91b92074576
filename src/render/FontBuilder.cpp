// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/FontBuilder.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace rovedaru {

// Computes the lettering's font description from its settings and puts it on a canvas.
// RoundTimes1_3 turns the size into a base height in integer arithmetic, BuildTextFont works that
// into a copy of the current description, and ApplyTextFont installs the result.
int RoundTimes1_3(int value) {
    using u128 = unsigned __int128;
    // 1.3 with a 64-bit significand: kM / 2^63, rounded to nearest.
    constexpr std::uint64_t kM = 11990383647911208550ull;
    const std::uint64_t magnitude = std::uint64_t(std::llabs(value));
    u128 product = u128(magnitude) * kM;  // the exact product, scaled by 2^63

    // Round the product to a 64-bit significand, half to even.
    const auto high = std::uint64_t(product >> 64);
    const int bits =
        high ? 128 - std::countl_zero(high) : 64 - std::countl_zero(std::uint64_t(product));
    if (bits > 64) {
        const int shift = bits - 64;
        const u128 rest = product & ((u128(1) << shift) - 1);
        const u128 half = u128(1) << (shift - 1);
        u128 kept = product >> shift;
        // For 5 the product is 2 below 6.5 x 2^63, a tie at this width, and rounds up to exactly
        // 6.5 x 2^63.
        if (rest > half || (rest == half && (kept & 1))) ++kept;
        product = kept << shift;
    }

    // Then to an integer, half to even.
    std::uint64_t whole = std::uint64_t(product >> 63);
    const u128 fraction = product & ((u128(1) << 63) - 1);
    const u128 half = u128(1) << 62;
    // So 5 ends at 6.5 and goes to the even 6, while 15 ends at 19.5 and goes to 20.
    if (fraction > half || (fraction == half && (whole & 1))) ++whole;
    return value < 0 ? -int(whole) : int(whole);
}

LOGFONT BuildTextFont(const LOGFONT& current, const LetteringSettings& s, double scale) {
    LOGFONT lf = current;
    const auto scaled = [scale](int value) { return int(std::lround(value * scale)); };
    // Only the size takes the factor 1.3; the height setting is added before scaling, so the sum
    // is rounded once.
    lf.lfHeight = scaled(RoundTimes1_3(s.size) + s.height);
    lf.lfWidth = scaled(s.width + s.size);
    lf.lfWeight = FontWeightOf(s.bold);
    lf.lfEscapement = s.slope * 10;
    lf.lfItalic = s.italic ? 1 : 0;
    lf.lfUnderline = s.underline ? 1 : 0;
    lf.lfPitchAndFamily = 111;
    lf.lfStrikeOut = 0;
    lf.setFaceName(s.face);
    return lf;
}

void ApplyTextFont(Canvas& canvas, const LetteringSettings& s, double scale) {
    canvas.setFont(Font::Create(BuildTextFont(canvas.fontDescription(), s, scale)));
}

}  // namespace rovedaru
