// SPDX-License-Identifier: GPL-3.0-or-later
// Lays a text mask down many times over on a 32-bit picture.
#pragma once

#include "platform/TextMask.h"

#include <QImage>
#include <QPointF>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace rovedaru {

// A layer is laid down at the mask's own coverage. One that fades goes into a
// layer group, its opacity in its colour's alpha (Canvas::beginLayerGroup).
struct CompositeLayer {
    QPoint origin;      // where the mask's top-left pixel goes
    std::uint32_t rgb;  // 0xFFRRGGBB; in a group, premultiplied by the opacity
    // Where the cover's top-left pixel goes, if a copy of it is drawn there
    // after every one of these layers: what it covers fully is left undrawn.
    std::optional<QPoint> coverOrigin;
};

// Draws the layers back to front (the last one in front) into a 32-bit RGB
// image, clipped to it, with the result of blending every layer in turn: each
// layer skips the columns the first layer in front of it at another place
// covers fully (and, under one at its own place, its own solid ones), and partly
// covered pixels blend in the same order as drawing each layer on its own.
// A premultiplied ARGB image takes every layer "over" it, with the coverage as
// the layer's alpha (BlendPremultiplied); a fully covered pixel is opaque there
// too, so the same columns are skipped. A layer with a cover's origin skips
// what that copy of `cover` will cover fully as well: it replaces the pixel.
void CompositeLayers(QImage& image, const TextMask& mask, const std::vector<CompositeLayer>& layers,
                     const TextMask* cover = nullptr);

// A colour that runs along a line across a box: `colours` from the box's
// corner furthest back against the direction to the one furthest along it,
// the direction `degrees` counter-clockwise from left to right.
struct ColourRamp {
    std::array<std::uint32_t, 256> colours;  // 0xFFRRGGBB
    double degrees = 0;
};

// Where a ramp across `box` has its first colour and its last, in the
// box's pixels: through the box's middle along the direction, as far out as
// the box reaches along it; before and beyond, the ends' colours hold.
[[nodiscard]] std::pair<QPointF, QPointF> RampEnds(const QRect& box, double degrees);

// Lays the whole mask down once at `origin` as CompositeLayers lays a
// single layer, each pixel in the ramp's colour where it lies across `box`.
void CompositeRamp(QImage& image, const TextMask& mask, QPoint origin, const ColourRamp& ramp,
                   const QRect& box);

// Lays `coverage` (QImage::Format_Alpha8) in `rgb` (0xFFRRGGBB) down on
// `image` (32-bit RGB or premultiplied ARGB) with its top-left pixel at
// `at`, each pixel's coverage times opacity / 255 as the blend's.
void CompositeCoverage(QImage& image, const QImage& coverage, QPoint at, std::uint32_t rgb,
                       int opacity);

// Lays the premultiplied `group` over `image` (32-bit RGB or premultiplied
// ARGB, the same size), "over" as BlendPremultiplied rounds, in each row's
// columns [first, second) of `spans`, and leaves the group transparent
// there again, for the next group. CompositeGroup lays a group without
// drawing it whole first; this is the way it is checked against.
void OverlayGroup(QImage& image, QImage& group, const std::vector<std::pair<int, int>>& spans);

// The layers of one mask that go into a layer group, and the cover they
// skip what it hides of (CompositeLayers); each kept alive for the group.
struct GroupLayers {
    std::shared_ptr<const TextMask> mask;
    std::vector<CompositeLayer> layers;
    std::shared_ptr<const TextMask> cover;
};

// Lays a layer group over `image` as OverlayGroup lays it, the group being
// what CompositeLayers draws of each entry in turn on a transparent
// premultiplied picture: a few rows at a time, so that the group takes no
// picture of the image's size and each row of it is laid while in cache.
// The layers of `over` are then laid on the image as CompositeLayers lays
// them, each row right after the group's: what comes next, in one go.
void CompositeGroup(QImage& image, const std::vector<GroupLayers>& group,
                    const std::vector<GroupLayers>& over = {});

}  // namespace rovedaru
