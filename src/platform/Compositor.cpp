// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Compositor.h"

#include "platform/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rovedaru {

namespace {

// Lays rows [top, bottom) down, back to front, blending partly covered pixels
// with `blend`: a template argument, so that each format gets its own loop.
// A few rows at a time, each layer in turn over them: every pixel still takes
// the layers in their order, and a layer with nothing to show in those rows
// costs a look-up, not a turn of every row.
// Row y of the picture is at bits + (y - rowBase) * stride; with `spans`,
// spans[y - rowBase] widens to take in the columns drawn in row y.
template <std::uint32_t (*blend)(std::uint32_t, std::uint32_t, std::uint32_t)>
void CompositeRows(uchar* bits, qsizetype stride, int rowBase, int width, const TextMask& mask,
                   const std::vector<CompositeLayer>& layers,
                   const std::vector<const TextMask::Visible*>& visible, int top, int bottom,
                   std::pair<int, int>* spans = nullptr) {
    const QRect& b = mask.bounds();
    // As many rows as stay in the processor's cache while every layer goes over them.
    constexpr int kRows = 16;
    for (int from = top; from < bottom; from += kRows) {
        const int to = std::min(from + kRows, bottom);
        for (size_t i = 0; i < layers.size(); ++i) {
            const CompositeLayer& l = layers[i];
            const int ox = l.origin.x();
            if (ox >= width || ox + b.width() <= 0) continue;
            const bool inside = ox >= 0 && ox + b.width() <= width;
            const int first = std::max(from - l.origin.y(), 0);
            const int end = std::min(to - l.origin.y(), b.height());
            if (first >= end) continue;
            const std::vector<int>& drawn = visible[i]->drawn;
            for (auto at = std::lower_bound(drawn.begin(), drawn.end(), first);
                 at != drawn.end() && *at < end; ++at) {
                const int my = *at;
                const int y = my + l.origin.y();
                auto* line = reinterpret_cast<std::uint32_t*>(bits + (y - rowBase) * stride);
                const std::uint8_t* cover = mask.row(my) - ox;
                const std::vector<TextMask::Run>& runs = visible[i]->rows[size_t(my)];
                if (spans)
                    WidenSpan(spans[y - rowBase], std::max(runs.front().x0 + ox, 0),
                              std::min(runs.back().x1 + ox, width));
                if (inside) {
                    // Most runs of a trail's layer are a pixel or two at its
                    // back edge: they are drawn with no clipping to look at.
                    std::uint32_t* const shifted = line + ox;
                    const std::uint8_t* const coverAt = cover + ox;
                    for (const TextMask::Run& run : runs) {
                        if (run.solid) {
                            std::fill(shifted + run.x0, shifted + run.x1, l.rgb);
                            continue;
                        }
                        for (int x = run.x0; x < run.x1; ++x)
                            shifted[x] = blend(shifted[x], l.rgb, coverAt[x]);
                    }
                    continue;
                }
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
}

// What each layer can show under the one in front of it. Pixels hidden
// only by layers further on are drawn and then drawn over: still exact.
std::vector<std::shared_ptr<const TextMask::Visible>> VisibleOf(
    const TextMask& mask, const std::vector<CompositeLayer>& layers, const TextMask* cover) {
    const QRect& b = mask.bounds();
    const size_t n = layers.size();
    // A short trail puts several layers at one place: the copy that hides
    // most of one is then the first further on at another place, and those
    // at its own place hide what it covers fully.
    std::vector<size_t> elsewhere(n, n);
    for (size_t i = n - 1; i-- > 0;)
        elsewhere[i] = layers[i + 1].origin != layers[i].origin ? i + 1 : elsewhere[i + 1];
    std::vector<std::shared_ptr<const TextMask::Visible>> visible(n);
    for (size_t i = 0; i < n; ++i) {
        const bool same = i + 1 < n && layers[i + 1].origin == layers[i].origin;
        const QPoint d = elsewhere[i] < n ? layers[elsewhere[i]].origin - layers[i].origin
                                          : QPoint(b.width(), b.height());
        const std::optional<QPoint>& at = layers[i].coverOrigin;
        visible[i] = cover && at
                         ? mask.visibleUnder(d.x(), d.y(), cover, *at - layers[i].origin, same)
                         : mask.visibleUnder(d.x(), d.y(), nullptr, {}, same);
    }
    return visible;
}

std::vector<const TextMask::Visible*> Pointers(
    const std::vector<std::shared_ptr<const TextMask::Visible>>& kept) {
    std::vector<const TextMask::Visible*> pointers(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) pointers[i] = kept[i].get();
    return pointers;
}

// Lays the group's row `over` on the picture's row `line` in columns
// [first, end) and leaves it transparent there.
void OverlayRow(std::uint32_t* line, std::uint32_t* over, int first, int end, bool opaque) {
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
#if defined(__SSE2__)
        // Four pixels at once, each channel in 16 bits: the same sums as
        // BlendPremultiplied's, which never carry out of a channel.
        const __m128i zero = _mm_setzero_si128();
        const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + x));
        const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + x + 4));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(s0, s1), zero)) == 0xFFFF) continue;
        for (int half = 0; half < 2; ++half) {
            const __m128i src = half == 0 ? s0 : s1;
            auto* at = reinterpret_cast<__m128i*>(line + x + 4 * half);
            const __m128i dst = _mm_loadu_si128(at);
            // 255 - alpha in every 16-bit lane of its pixel.
            __m128i alpha = _mm_srli_epi32(src, 24);
            alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
            const __m128i lowA = _mm_shuffle_epi32(alpha, _MM_SHUFFLE(1, 1, 0, 0));
            const __m128i highA = _mm_shuffle_epi32(alpha, _MM_SHUFFLE(3, 3, 2, 2));
            const __m128i full = _mm_set1_epi16(255), half80 = _mm_set1_epi16(0x80);
            const auto keep = [&](__m128i d, __m128i a) {
                const __m128i t = _mm_mullo_epi16(d, _mm_sub_epi16(full, a));
                return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half80),
                                      8);
            };
            const __m128i kept = _mm_packus_epi16(keep(_mm_unpacklo_epi8(dst, zero), lowA),
                                                  keep(_mm_unpackhi_epi8(dst, zero), highA));
            __m128i sum = _mm_add_epi32(kept, src);
            if (opaque) sum = _mm_or_si128(sum, _mm_set1_epi32(int(0xFF000000u)));
            // An empty pixel of the group leaves the picture's as it was.
            const __m128i empty = _mm_cmpeq_epi32(src, zero);
            _mm_storeu_si128(at,
                             _mm_or_si128(_mm_and_si128(empty, dst), _mm_andnot_si128(empty, sum)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(over + x), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(over + x + 4), zero);
#else
        std::uint64_t eight[kStep / 2];
        std::memcpy(eight, over + x, sizeof eight);
        if ((eight[0] | eight[1] | eight[2] | eight[3]) == 0) continue;
        for (int k = x; k < x + kStep; ++k) layPixel(k);
        std::memset(over + x, 0, sizeof eight);
#endif
    }
    for (; x < end; ++x) {
        layPixel(x);
        over[x] = 0;
    }
}

}  // namespace

void CompositeLayers(QImage& image, const TextMask& mask, const std::vector<CompositeLayer>& layers,
                     const TextMask* cover) {
    const QRect& b = mask.bounds();
    if (layers.empty() || b.isEmpty() || image.isNull()) return;

    const auto kept = VisibleOf(mask, layers, cover);
    const std::vector<const TextMask::Visible*> visible = Pointers(kept);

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
        rows(bits, stride, 0, width, mask, layers, visible, from, to, nullptr);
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
        OverlayRow(line, over, std::max(from, 0), std::min(to, width), opaque);
    };
    long work = 0;
    for (int y = 0; y < rows; ++y)
        work += std::max(spans[size_t(y)].second - spans[size_t(y)].first, 0);
    ForEachBandOfRows(0, rows, work < 200000 ? 1u : UsableProcessors(4), [&](int from, int to) {
        for (int y = from; y < to; ++y) lay(y);
    });
}

void CompositeGroup(QImage& image, const std::vector<GroupLayers>& group,
                    const std::vector<GroupLayers>& over) {
    if (image.isNull()) return;
    struct Prepared {
        const TextMask* mask;
        const std::vector<CompositeLayer>* layers;
        std::vector<std::shared_ptr<const TextMask::Visible>> kept;
        std::vector<const TextMask::Visible*> visible;
    };
    std::vector<Prepared> prepared, then;
    int top = image.height(), bottom = 0;
    long work = 0;
    const auto prepare = [&](const std::vector<GroupLayers>& entries, std::vector<Prepared>& to) {
        for (const GroupLayers& g : entries) {
            const QRect& b = g.mask->bounds();
            if (g.layers.empty() || b.isEmpty()) continue;
            auto kept = VisibleOf(*g.mask, g.layers, g.cover.get());
            std::vector<const TextMask::Visible*> visible = Pointers(kept);
            to.push_back({g.mask.get(), &g.layers, std::move(kept), std::move(visible)});
            for (const CompositeLayer& l : g.layers) {
                top = std::min(top, l.origin.y());
                bottom = std::max(bottom, l.origin.y() + b.height());
            }
            work += long(g.layers.size()) * b.height() +
                    long(b.height()) * std::min(b.width(), image.width()) / 32;
        }
    };
    prepare(group, prepared);
    prepare(over, then);
    top = std::max(top, 0);
    bottom = std::min(bottom, image.height());
    if (top >= bottom) return;
    const bool opaque = image.format() != QImage::Format_ARGB32_Premultiplied;
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int width = image.width();
    const auto direct = image.format() == QImage::Format_ARGB32_Premultiplied
                            ? &CompositeRows<BlendPremultiplied>
                            : &CompositeRows<BlendPixel>;
    const unsigned threads = work < 20000 ? 1u : UsableProcessors(4);
    ForEachBandOfRows(top, bottom, threads, [&](int from, int to) {
        // The group's rows, a few at a time, in a picture of this thread's
        // that stays in the processor's cache and transparent between uses.
        constexpr int kRows = 16;
        thread_local std::vector<std::uint32_t> rows;
        if (rows.size() < size_t(kRows) * size_t(width)) rows.resize(size_t(kRows) * size_t(width));
        auto* const groupBits = reinterpret_cast<uchar*>(rows.data());
        const qsizetype groupStride = qsizetype(width) * 4;
        std::pair<int, int> spans[kRows];
        for (int y0 = from; y0 < to; y0 += kRows) {
            const int y1 = std::min(y0 + kRows, to);
            std::fill(std::begin(spans), std::end(spans), std::pair(0, 0));
            for (const Prepared& p : prepared)
                CompositeRows<BlendPremultiplied>(groupBits, groupStride, y0, width, *p.mask,
                                                  *p.layers, p.visible, y0, y1, spans);
            for (int y = y0; y < y1; ++y) {
                const auto [first, end] = spans[y - y0];
                if (first >= end) continue;
                OverlayRow(reinterpret_cast<std::uint32_t*>(bits + y * stride),
                           rows.data() + size_t(y - y0) * size_t(width), first, end, opaque);
            }
            for (const Prepared& p : then)
                direct(bits, stride, 0, width, *p.mask, *p.layers, p.visible, y0, y1, nullptr);
        }
    });
}

}  // namespace rovedaru
