// Lays a text mask down many times over on a 32-bit picture.
#pragma once

#include "TextMask.h"

#include <QImage>

#include <vector>

namespace rovedaru {

struct CompositeLayer {
    QPoint origin;       // where the mask's top-left pixel goes
    std::uint32_t rgb;   // 0xFFRRGGBB
};

// Draws the layers back to front (the last one in front) into a 32-bit RGB
// image, clipped to it, with the result of blending every layer in turn. Per
// row, a front-to-back sweep first finds what each layer can show: columns
// that a later layer covers fully are skipped for every earlier one. Then the
// visible pieces are laid back to front, so partly covered pixels blend in
// the same order as drawing each layer on its own.
void CompositeLayers(QImage& image, const TextMask& mask, const std::vector<CompositeLayer>& layers);

}  // namespace rovedaru
