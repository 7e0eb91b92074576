// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/GlyphCoverage.h"

#include "platform/FontFace.h"
#include "platform/PlatformError.h"

#include <QImage>
#include <QPainter>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <list>
#include <thread>
#include <unordered_map>

namespace rovedaru {

namespace {

struct Key {
    std::uint64_t face;
    unsigned glyph;
    bool embolden;
    bool antialiased;
    QPoint phase;
    double m11, m12, m21, m22;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::size_t h = std::hash<std::uint64_t>()(k.face);
        const auto mix = [&](std::size_t v) {
            h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        };
        mix(k.glyph);
        mix(std::size_t(k.embolden) | std::size_t(k.antialiased) << 1);
        mix(std::size_t(k.phase.x() * GlyphRaster::kPhases + k.phase.y()));
        for (const double m : {k.m11, k.m12, k.m21, k.m22}) mix(std::hash<double>()(m));
        return h;
    }
};

// The glyphs made last, the most recent first; guarded by the font layer's lock.
struct Cache {
    using Entry = std::pair<Key, std::shared_ptr<const GlyphCoverage>>;
    std::list<Entry> order;
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index;
    std::size_t bytes = 0;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

std::size_t BytesOf(const GlyphCoverage& c) { return sizeof c + c.alpha.capacity() + 64; }

// `path` painted on a transparent canvas of `canvas` (in the path's frame),
// its alpha taken within `part`. The canvas starts left of and above every
// point of the path, as a whole text's does, so each coordinate becomes the
// same fixed-point value wherever the text puts the glyph.
GlyphCoverage Paint(const QPainterPath& path, const QRect& canvas, const QRect& part,
                    bool antialiased) {
    GlyphCoverage out;
    out.rect = part & canvas;
    if (out.rect.isEmpty()) return out;
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) throw PictureMemoryError(canvas.size());
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, antialiased);
        p.translate(-canvas.topLeft());
        p.fillPath(path, Qt::white);
    }
    out.alpha.resize(std::size_t(out.rect.width()) * std::size_t(out.rect.height()));
    std::uint8_t* to = out.alpha.data();
    for (int y = out.rect.top(); y <= out.rect.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y - canvas.top()));
        for (int x = out.rect.left(); x <= out.rect.right(); ++x)
            *to++ = std::uint8_t(qAlpha(line[x - canvas.left()]));
    }
    return out;
}

// One pixel of margin: antialiasing reaches past the exact bounds.
QRect CanvasOf(const QPainterPath& path) {
    return path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
}

// The processors this program may run on, at most four: more threads than
// that cost more to start than the glyphs of one text take to make.
unsigned Workers() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int allowed = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return unsigned(std::clamp(allowed, 1, 4));
}

}  // namespace

QRectF GlyphBounds(const GlyphShape& shape) {
    static std::unordered_map<Key, QRectF, KeyHash> bounds;
    const QTransform& m = shape.shape;
    const Key key{shape.face->serial(),
                  shape.glyph,
                  shape.embolden,
                  false,
                  QPoint(),
                  m.m11(),
                  m.m12(),
                  m.m21(),
                  m.m22()};
    if (auto it = bounds.find(key); it != bounds.end()) return it->second;
    if (bounds.size() > 50000) bounds.clear();
    return bounds[key] = shape.path().boundingRect();
}

GlyphCoverage CoverageWithin(const QPainterPath& path, const QRect& clip, bool antialiased) {
    return Paint(path, CanvasOf(path), clip, antialiased);
}

std::vector<std::shared_ptr<const GlyphCoverage>> GlyphCoverages(
    const std::vector<GlyphRaster>& glyphs, bool antialiased) {
    Cache& cache = TheCache();
    std::vector<std::shared_ptr<const GlyphCoverage>> out(glyphs.size());
    // The glyphs to make, each once, with the outline each is made from.
    struct Missing {
        Key key;
        QPainterPath path;
        std::vector<std::size_t> users;
        std::shared_ptr<GlyphCoverage> made;
    };
    std::vector<Missing> missing;
    std::unordered_map<Key, std::size_t, KeyHash> wanted;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphRaster& g = glyphs[i];
        const QTransform& m = g.shape.shape;
        const Key key{g.shape.face->serial(),
                      g.shape.glyph,
                      g.shape.embolden,
                      antialiased,
                      g.phase,
                      m.m11(),
                      m.m12(),
                      m.m21(),
                      m.m22()};
        if (auto it = cache.index.find(key); it != cache.index.end()) {
            cache.order.splice(cache.order.begin(), cache.order, it->second);
            out[i] = it->second->second;
            continue;
        }
        auto [at, fresh] = wanted.try_emplace(key, missing.size());
        if (fresh) {
            // Outlines come from the face, which is not shared between threads.
            const double step = 1.0 / GlyphRaster::kPhases;
            missing.push_back({key,
                               g.shape.path().translated(g.phase.x() * step, g.phase.y() * step),
                               {},
                               nullptr});
        }
        missing[at->second].users.push_back(i);
    }
    if (missing.empty()) return out;

    // Rasterising needs nothing of the font layer: the glyphs go to as many
    // threads as pay, each taking the next glyph not yet taken.
    std::atomic<std::size_t> next = 0;
    std::exception_ptr failure;
    std::atomic<bool> failed = false;
    const auto work = [&] {
        for (std::size_t i; (i = next++) < missing.size() && !failed;) {
            try {
                const QRect canvas = CanvasOf(missing[i].path);
                missing[i].made = std::make_shared<GlyphCoverage>(
                    Paint(missing[i].path, canvas, canvas, antialiased));
            } catch (...) {
                if (!failed.exchange(true)) failure = std::current_exception();
            }
        }
    };
    // A glyph of a small text takes a few microseconds, less than a thread
    // takes to start.
    std::size_t area = 0;
    for (const Missing& m : missing) {
        const QRectF r = m.path.controlPointRect();
        area += std::size_t(r.width() + 2) * std::size_t(r.height() + 2);
    }
    const unsigned threads =
        area < 40000 ? 1u : std::min<unsigned>(Workers(), unsigned(missing.size()));
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
    if (failure) std::rethrow_exception(failure);

    for (Missing& m : missing) {
        for (const std::size_t user : m.users) out[user] = m.made;
        cache.order.emplace_front(m.key, m.made);
        cache.index[m.key] = cache.order.begin();
        cache.bytes += BytesOf(*m.made);
    }
    // A glyph in use lives on with its users; the cache only lets go.
    while (cache.bytes > kGlyphCacheBytes && cache.order.size() > missing.size()) {
        cache.bytes -= BytesOf(*cache.order.back().second);
        cache.index.erase(cache.order.back().first);
        cache.order.pop_back();
    }
    return out;
}

void ClearGlyphCache() {
    const std::lock_guard lock(FontLayerMutex());
    Cache& cache = TheCache();
    cache.order.clear();
    cache.index.clear();
    cache.bytes = 0;
}

}  // namespace rovedaru
