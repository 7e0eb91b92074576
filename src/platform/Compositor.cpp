// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Compositor.h"

#include <algorithm>
#include <thread>

namespace rovedaru {

namespace {

// Lays rows [top, bottom) down, back to front, blending partly covered pixels
// with `blend`: a template argument, so that each format gets its own loop.
template <std::uint32_t (*blend)(std::uint32_t, std::uint32_t, std::uint32_t)>
void CompositeRows(QImage& image, const TextMask& mask, const std::vector<CompositeLayer>& layers,
                   const std::vector<const TextMask::Rows*>& visible, int top, int bottom) {
    const QRect& b = mask.bounds();
    const int width = image.width();
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (size_t i = 0; i < layers.size(); ++i) {
            const CompositeLayer& l = layers[i];
            const int my = y - l.origin.y();
            if (my < 0 || my >= b.height()) continue;
            const int ox = l.origin.x();
            if (ox >= width || ox + b.width() <= 0) continue;
            const std::vector<TextMask::Run>& runs = (*visible[i])[size_t(my)];
            if (runs.empty()) continue;
            const std::uint8_t* cover = mask.row(my) - ox;
            for (const TextMask::Run& run : runs) {
                const int x0 = std::max(run.x0 + ox, 0);
                const int x1 = std::min(run.x1 + ox, width);
                if (run.solid) {
                    if (x0 < x1) std::fill(line + x0, line + x1, l.rgb);
                } else {
                    for (int x = x0; x < x1; ++x) line[x] = blend(line[x], l.rgb, cover[x]);
                }
            }
        }
    }
}

}  // namespace

void CompositeLayers(QImage& image, const TextMask& mask,
                     const std::vector<CompositeLayer>& layers) {
    const QRect& b = mask.bounds();
    if (layers.empty() || b.isEmpty() || image.isNull()) return;

    // What each layer can show under the one in front of it. Pixels hidden
    // only by layers further on are drawn and then drawn over: still exact.
    std::vector<const TextMask::Rows*> visible(layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        const QPoint d = i + 1 < layers.size() ? layers[i + 1].origin - layers[i].origin
                                               : QPoint(b.width(), b.height());
        visible[i] = &mask.visibleUnder(d.x(), d.y());
    }

    int top = image.height(), bottom = 0;
    for (const CompositeLayer& l : layers) {
        top = std::min(top, l.origin.y());
        bottom = std::max(bottom, l.origin.y() + b.height());
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, image.height());
    if (top >= bottom) return;

    // Rows are independent: large passes share them with a second thread.
    const long work = long(layers.size()) * long(bottom - top);
    // One test per call picks the blend; the rows run without another.
    const auto rows = image.format() == QImage::Format_ARGB32_Premultiplied
                          ? &CompositeRows<BlendPremultiplied>
                          : &CompositeRows<BlendPixel>;
    if (work < 20000 || std::thread::hardware_concurrency() < 2) {
        rows(image, mask, layers, visible, top, bottom);
        return;
    }
    image.detach();
    const int middle = top + (bottom - top) / 2;
    std::thread helper([&] { rows(image, mask, layers, visible, middle, bottom); });
    rows(image, mask, layers, visible, top, middle);
    helper.join();
}

void OverlayGroup(QImage& image, const QImage& group,
                  const std::vector<std::pair<int, int>>& spans) {
    const bool opaque = image.format() != QImage::Format_ARGB32_Premultiplied;
    const int rows = std::min({image.height(), group.height(), int(spans.size())});
    const int width = image.width();
    for (int y = 0; y < rows; ++y) {
        const auto [from, to] = spans[size_t(y)];
        if (from >= to) continue;
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        const auto* over = reinterpret_cast<const std::uint32_t*>(group.constScanLine(y));
        const int end = std::min(to, width);
        for (int x = std::max(from, 0); x < end; ++x) {
            const std::uint32_t s = over[x];
            if (s == 0) continue;
            const std::uint32_t a = s >> 24;
            if (a == 255) {
                line[x] = s;
                continue;
            }
            // What was there keeps (255 - a) / 255 of itself; the group's
            // premultiplied colour adds to it.
            const std::uint32_t sum = BlendPremultiplied(line[x], 0, a) + s;
            line[x] = opaque ? (sum | 0xFF000000u) : sum;
        }
    }
}

}  // namespace rovedaru
