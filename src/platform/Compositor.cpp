// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Compositor.h"

#include "platform/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rovedaru {

namespace {

// Lays rows [top, bottom) down, back to front, blending partly covered pixels
// with `blend`: a template argument, so that each format gets its own loop.
template <std::uint32_t (*blend)(std::uint32_t, std::uint32_t, std::uint32_t)>
void CompositeRows(uchar* bits, qsizetype stride, int width, const TextMask& mask,
                   const std::vector<CompositeLayer>& layers,
                   const std::vector<const TextMask::Rows*>& visible, int top, int bottom) {
    const QRect& b = mask.bounds();
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(bits + y * stride);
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

void CompositeLayers(QImage& image, const TextMask& mask, const std::vector<CompositeLayer>& layers,
                     const TextMask* cover) {
    const QRect& b = mask.bounds();
    if (layers.empty() || b.isEmpty() || image.isNull()) return;

    // What each layer can show under the one in front of it. Pixels hidden
    // only by layers further on are drawn and then drawn over: still exact.
    std::vector<const TextMask::Rows*> visible(layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        const QPoint d = i + 1 < layers.size() ? layers[i + 1].origin - layers[i].origin
                                               : QPoint(b.width(), b.height());
        const std::optional<QPoint>& at = layers[i].coverOrigin;
        visible[i] = cover && at ? &mask.visibleUnder(d.x(), d.y(), cover, *at - layers[i].origin)
                                 : &mask.visibleUnder(d.x(), d.y());
    }

    int top = image.height(), bottom = 0;
    for (const CompositeLayer& l : layers) {
        top = std::min(top, l.origin.y());
        bottom = std::max(bottom, l.origin.y() + b.height());
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, image.height());
    if (top >= bottom) return;

    // One test per call picks the blend; the rows run without another.
    const auto rows = image.format() == QImage::Format_ARGB32_Premultiplied
                          ? &CompositeRows<BlendPremultiplied>
                          : &CompositeRows<BlendPixel>;
    // Rows are independent: large passes share them out in bands. The work
    // is a row's turn for each layer, and the front layer, drawn whole, is
    // counted by its pixels too: one large face is worth sharing out.
    const long work = long(layers.size()) * long(bottom - top) +
                      long(bottom - top) * std::min(b.width(), image.width()) / 32;
    const unsigned threads = work < 20000 ? 1u : UsableProcessors(4);
    // Scan lines are asked for once, here: each asking checks whether the
    // image must detach, which costs more than a row with nothing to draw.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int width = image.width();
    ForEachBandOfRows(top, bottom, threads, [&](int from, int to) {
        rows(bits, stride, width, mask, layers, visible, from, to);
    });
}

std::pair<QPointF, QPointF> RampEnds(const QRect& box, double degrees) {
    const double radians = degrees * M_PI / 180.0;
    const QPointF u(std::cos(radians), -std::sin(radians));
    const QPointF centre = QRectF(box).center();
    const double half = (std::abs(u.x()) * box.width() + std::abs(u.y()) * box.height()) / 2.0;
    return {centre - u * half, centre + u * half};
}

void CompositeRamp(QImage& image, const TextMask& mask, QPoint origin, const ColourRamp& ramp,
                   const QRect& box) {
    const QRect& b = mask.bounds();
    if (b.isEmpty() || image.isNull() || box.isEmpty()) return;
    // A pixel's colour is where its middle falls between the ramp's ends.
    // Named, not bound: a lambda below reads them.
    const std::pair<QPointF, QPointF> ends = RampEnds(box, ramp.degrees);
    const QPointF from = ends.first;
    const QPointF d = ends.second - from;
    const double length2 = QPointF::dotProduct(d, d);
    const double perPixel = length2 > 0 ? 255.0 / length2 : 0.0;
    const auto at = [&](double x, double y) {
        return ((x + 0.5 - from.x()) * d.x() + (y + 0.5 - from.y()) * d.y()) * perPixel;
    };
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    const int top = std::max(origin.y(), 0),
              bottom = std::min(origin.y() + b.height(), image.height());
    const int width = image.width();
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        const int my = y - origin.y();
        const std::uint8_t* cover = mask.row(my) - origin.x();
        for (const TextMask::Run& run : mask.runs(my)) {
            const int x0 = std::max(run.x0 + origin.x(), 0);
            const int x1 = std::min(run.x1 + origin.x(), width);
            double t = at(x0, y);
            for (int x = x0; x < x1; ++x, t += d.x() * perPixel) {
                const std::uint32_t rgb = ramp.colours[size_t(std::clamp(int(t), 0, 255))];
                const std::uint32_t a = run.solid ? 255 : cover[x];
                line[x] = premultiplied ? BlendPremultiplied(line[x], rgb, a)
                                        : BlendPixel(line[x], rgb, a);
            }
        }
    }
}

void CompositeCoverage(QImage& image, const QImage& coverage, QPoint at, std::uint32_t rgb,
                       int opacity) {
    const QRect area = QRect(at, coverage.size()) & image.rect();
    if (area.isEmpty() || opacity <= 0) return;
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    std::array<std::uint8_t, 256> scaled{};
    for (int v = 0; v < 256; ++v)
        scaled[size_t(v)] = std::uint8_t((v * std::min(opacity, 255) + 127) / 255);
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const unsigned threads =
        qint64(area.width()) * area.height() < 200000 ? 1u : UsableProcessors(4);
    ForEachBandOfRows(area.top(), area.bottom() + 1, threads, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(bits + y * stride);
            const uchar* cover = coverage.constScanLine(y - at.y());
            for (int x = area.left(); x <= area.right(); ++x) {
                const std::uint32_t a = scaled[cover[x - at.x()]];
                if (a == 0) continue;
                line[x] = premultiplied ? BlendPremultiplied(line[x], rgb, a)
                                        : BlendPixel(line[x], rgb, a);
            }
        }
    });
}

void OverlayGroup(QImage& image, QImage& group, const std::vector<std::pair<int, int>>& spans) {
    const bool opaque = image.format() != QImage::Format_ARGB32_Premultiplied;
    const int rows = std::min({image.height(), group.height(), int(spans.size())});
    const int width = image.width();
    // Scan lines are asked for before the rows are shared out: the images
    // must not detach on several threads at once.
    uchar* const imageBits = image.bits();
    uchar* const groupBits = group.bits();
    const auto lay = [&](int y) {
        const auto [from, to] = spans[size_t(y)];
        if (from >= to) return;
        auto* line = reinterpret_cast<std::uint32_t*>(imageBits + y * image.bytesPerLine());
        auto* over = reinterpret_cast<std::uint32_t*>(groupBits + y * group.bytesPerLine());
        const int first = std::max(from, 0), end = std::min(to, width);
        const auto layPixel = [&](int x) {
            const std::uint32_t s = over[x];
            if (s == 0) return;
            const std::uint32_t a = s >> 24;
            if (a == 255) {
                line[x] = s;
                return;
            }
            // What was there keeps (255 - a) / 255 of itself; the group's
            // premultiplied colour adds to it.
            const std::uint32_t sum = BlendPremultiplied(line[x], 0, a) + s;
            line[x] = opaque ? (sum | 0xFF000000u) : sum;
        };
        // Much of a span is often empty (where the face will cover the trail
        // it was left undrawn): eight pixels are looked at, and cleared, at
        // a time.
        constexpr int kStep = 8;
        int x = first;
        for (; x + kStep <= end; x += kStep) {
            std::uint64_t eight[kStep / 2];
            std::memcpy(eight, over + x, sizeof eight);
            if ((eight[0] | eight[1] | eight[2] | eight[3]) == 0) continue;
            for (int k = x; k < x + kStep; ++k) layPixel(k);
            std::memset(over + x, 0, sizeof eight);
        }
        for (; x < end; ++x) {
            layPixel(x);
            over[x] = 0;
        }
    };
    long work = 0;
    for (int y = 0; y < rows; ++y)
        work += std::max(spans[size_t(y)].second - spans[size_t(y)].first, 0);
    ForEachBandOfRows(0, rows, work < 200000 ? 1u : UsableProcessors(4), [&](int from, int to) {
        for (int y = from; y < to; ++y) lay(y);
    });
}

}  // namespace rovedaru
