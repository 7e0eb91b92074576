// SPDX-License-Identifier: GPL-3.0-or-later
// A backdrop as an undo step keeps it: compressed, either whole or as the
// 64 x 64 tiles that differ from a neighbouring step's backdrop, so that a
// stamp costs what it covers rather than the whole picture.
#pragma once

#include "platform/Bitmap.h"

#include <QList>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rovedaru {

class KeptPicture {
public:
    static constexpr int kTile = 64;  // pixels a side

    // The whole picture, restored without a neighbour.
    [[nodiscard]] static KeptPicture whole(const Bitmap& picture);
    // The tiles of `picture` whose bytes differ from `neighbour`'s; the whole
    // picture when the two differ in size or pixel format.
    [[nodiscard]] static KeptPicture against(const Bitmap& picture, const Bitmap& neighbour);

    // The picture exactly as it was kept: pixels, size, format, colour table
    // and density. `neighbour` is the one it was kept against (unread when
    // whole, required otherwise).
    [[nodiscard]] Bitmap restore(const Bitmap* neighbour) const;

    [[nodiscard]] bool isWhole() const { return whole_; }
    [[nodiscard]] std::size_t tiles() const { return tiles_.size(); }
    // What it holds on the heap.
    [[nodiscard]] std::size_t bytes() const {
        return packed_.size() + tiles_.size() * sizeof(std::uint32_t);
    }

private:
    explicit KeptPicture(const Bitmap& picture);  // its size, format and the like, no pixels
    void pack(const std::vector<char>& raw);
    [[nodiscard]] std::vector<char> unpack() const;

    QSize size_;
    PixelFormat format_ = PixelFormat::Device;
    QList<QRgb> colours_;  // a two-colour picture's table
    int dotsPerMeterX_ = 0;
    int dotsPerMeterY_ = 0;
    qreal ratio_ = 1;
    bool whole_ = true;
    std::vector<std::uint32_t> tiles_;  // row by row, left to right; their bytes one after another
    std::size_t rawBytes_ = 0;
    std::vector<char> packed_;  // zstd
};

}  // namespace rovedaru
