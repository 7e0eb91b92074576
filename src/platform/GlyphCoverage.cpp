// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/GlyphCoverage.h"

#include "platform/FontFace.h"
#include "platform/OutlineRing.h"
#include "platform/Parallel.h"
#include "platform/PlatformError.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <list>
#include <mutex>
#include <new>
#include <unordered_map>

namespace rovedaru {

namespace {

std::size_t Mix(std::size_t h, std::size_t v) {
    return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

struct Key {
    std::uint64_t face;
    unsigned glyph;
    bool embolden;
    bool antialiased;
    QPoint phase;
    int outline;
    double m11, m12, m21, m22;
    bool operator==(const Key&) const = default;

    Key(const GlyphRaster& g, bool aa)
        : face(g.shape.face->serial()),
          glyph(g.shape.glyph),
          embolden(g.shape.embolden),
          antialiased(aa),
          phase(g.phase),
          outline(g.outline),
          m11(g.shape.shape.m11()),
          m12(g.shape.shape.m12()),
          m21(g.shape.shape.m21()),
          m22(g.shape.shape.m22()) {}
    [[nodiscard]] std::size_t hash() const {
        std::size_t h = std::hash<std::uint64_t>()(face);
        h = Mix(h, glyph);
        h = Mix(h, std::size_t(embolden) | std::size_t(antialiased) << 1);
        h = Mix(h, std::size_t(phase.x() * GlyphRaster::kPhases + phase.y()));
        h = Mix(h, std::size_t(outline));
        for (const double m : {m11, m12, m21, m22}) h = Mix(h, std::hash<double>()(m));
        return h;
    }
};

// Glyphs that share pixels, each at its place relative to the first.
struct SharedKey {
    std::vector<std::pair<Key, QPoint>> glyphs;
    QRect clip;
    bool operator==(const SharedKey&) const = default;
    [[nodiscard]] std::size_t hash() const {
        std::size_t h = Mix(std::size_t(clip.x()) << 32 | std::uint32_t(clip.y()),
                            std::size_t(clip.width()) << 32 | std::uint32_t(clip.height()));
        for (const auto& [key, at] : glyphs)
            h = Mix(Mix(h, key.hash()), std::size_t(at.x()) << 32 | std::uint32_t(at.y()));
        return h;
    }
};

// A glyph's level ring: the glyph at its size before the turn, no phase.
Key LevelKey(const GlyphRaster& g) {
    return Key(
        GlyphRaster{
            {g.shape.face, g.shape.glyph, g.shape.embolden, g.level}, QPoint(), g.outline, {}, {}},
        true);
}

template <typename K>
struct HashOf {
    std::size_t operator()(const K& k) const { return k.hash(); }
};

std::size_t BytesOf(const GlyphCoverage& c) {
    // A path's elements are about 24 bytes each.
    return sizeof c + c.alpha.capacity() +
           std::size_t(c.path.elementCount() + c.ring.elementCount()) * 24 + 64;
}

// Made last, the most recent first, up to a total weight; guarded by the
// font layer's lock. A value in use lives on with its users; the cache
// only lets go.
template <typename K, typename V, std::size_t (*WeightOf)(const V&)>
class Cache {
public:
    const V* find(const K& key) {
        const auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->second;
    }
    // Kept once: the same key made twice over keeps the first.
    void add(const K& key, V value) {
        if (index_.count(key)) return;
        weight_ += WeightOf(value);
        order_.emplace_front(key, std::move(value));
        index_[key] = order_.begin();
    }
    // Lets the oldest go beyond `weight`, keeping the `kept` newest.
    void trim(std::size_t weight, std::size_t kept) {
        while (weight_ > weight && order_.size() > kept) {
            weight_ -= WeightOf(order_.back().second);
            index_.erase(order_.back().first);
            order_.pop_back();
        }
    }
    [[nodiscard]] std::size_t weight() const { return weight_; }

private:
    using Entry = std::pair<K, V>;
    std::list<Entry> order_;
    std::unordered_map<K, typename std::list<Entry>::iterator, HashOf<K>> index_;
    std::size_t weight_ = 0;
};

using Coverage = std::shared_ptr<const GlyphCoverage>;
std::size_t BytesOfCoverage(const Coverage& c) { return BytesOf(*c); }
// A ring of a large glyph holds a few thousand elements: they are counted.
std::size_t OneRing(const QPainterPath&) { return 1; }
constexpr std::size_t kRingsKept = 256;

Cache<Key, Coverage, BytesOfCoverage>& Glyphs() {
    static Cache<Key, Coverage, BytesOfCoverage> cache;
    return cache;
}

Cache<SharedKey, Coverage, BytesOfCoverage>& Shared() {
    static Cache<SharedKey, Coverage, BytesOfCoverage> cache;
    return cache;
}

// Rings of level glyphs, by glyph, size and outline.
Cache<Key, QPainterPath, OneRing>& LevelRings() {
    static Cache<Key, QPainterPath, OneRing> rings;
    return rings;
}

// Both caches within one bound, the pixels glyphs share given a quarter.
void Trim(std::size_t keptGlyphs, std::size_t keptShared) {
    Glyphs().trim(kGlyphCacheBytes - kGlyphCacheBytes / 4, keptGlyphs);
    Shared().trim(kGlyphCacheBytes / 4, keptShared);
}

// Canvases glyphs are painted on, kept for the glyphs after: a large
// glyph's canvas taken fresh from the system had its pages mapped and
// cleared anew each time, which cost more than the painting. They are kept
// up to kKeptCanvasBytes in all (four threads each painting a cluster of
// large glyphs with their rings at twice the pixel density hold more than
// half of it), until the program goes idle.
constexpr std::size_t kKeptCanvasBytes = std::size_t(64) << 20;

struct KeptCanvases {
    std::mutex mutex;
    std::vector<std::vector<std::uint32_t>> canvases;
};

KeptCanvases& Kept() {
    static KeptCanvases kept;
    return kept;
}

std::size_t BytesOf(const std::vector<std::uint32_t>& pixels) {
    return pixels.capacity() * sizeof(std::uint32_t);
}

// A transparent canvas of `size` from those kept, or a null image where it
// is larger than they are kept for.
class PaintCanvas {
public:
    explicit PaintCanvas(QSize size) : size_(size) {
        const std::size_t count = std::size_t(size.width()) * std::size_t(size.height());
        if (count * sizeof(std::uint32_t) > kKeptCanvasBytes / 2) return;
        {
            KeptCanvases& kept = Kept();
            const std::lock_guard lock(kept.mutex);
            // The largest, which the most glyphs fit without growing it.
            auto& all = kept.canvases;
            const auto largest = std::max_element(all.begin(), all.end(), [](auto& a, auto& b) {
                return a.capacity() < b.capacity();
            });
            if (largest != all.end()) {
                pixels_ = std::move(*largest);
                all.erase(largest);
            }
        }
        pixels_.assign(count, 0);
        used_ = true;
    }
    ~PaintCanvas() {
        if (!used_) return;
        KeptCanvases& kept = Kept();
        const std::lock_guard lock(kept.mutex);
        std::size_t bytes = BytesOf(pixels_);
        for (const auto& canvas : kept.canvases) bytes += BytesOf(canvas);
        if (bytes > kKeptCanvasBytes) return;
        try {
            kept.canvases.push_back(std::move(pixels_));
        } catch (const std::bad_alloc&) {
            // Where the list cannot grow, the canvas goes.
        }
    }
    PaintCanvas(const PaintCanvas&) = delete;
    PaintCanvas& operator=(const PaintCanvas&) = delete;

    [[nodiscard]] QImage image() {
        if (!used_) return {};
        return QImage(reinterpret_cast<uchar*>(pixels_.data()), size_.width(), size_.height(),
                      qsizetype(size_.width()) * 4, QImage::Format_ARGB32_Premultiplied);
    }

private:
    QSize size_;
    std::vector<std::uint32_t> pixels_;
    bool used_ = false;
};

// `path`, then `ring`, painted white on a transparent canvas of `canvas`
// (in the paths' frame), the alpha taken within `part`. The canvas starts
// left of and above every point painted, as a whole text's does, so each
// coordinate becomes the same fixed-point value wherever the text puts the
// glyph.
GlyphCoverage Paint(const QPainterPath& path, const QPainterPath& ring, const QRect& canvas,
                    const QRect& part, bool antialiased) {
    GlyphCoverage out;
    out.rect = part & canvas;
    if (out.rect.isEmpty()) return out;
    PaintCanvas kept(canvas.size());
    QImage image = kept.image();
    if (image.isNull()) {
        image = QImage(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) throw PictureMemoryError(canvas.size());
        image.fill(Qt::transparent);
    }
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, antialiased);
        p.translate(-canvas.topLeft());
        if (part != canvas) p.setClipRect(part);
        p.fillPath(path, Qt::white);
        if (!ring.isEmpty()) p.fillPath(ring, Qt::white);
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
QRect CanvasOf(const QPainterPath& path, const QPainterPath& ring) {
    const QRectF reach =
        ring.isEmpty() ? path.boundingRect() : path.boundingRect() | ring.boundingRect();
    return reach.toAlignedRect().adjusted(-1, -1, 1, 1);
}

// Runs make(i) for i in [0, count), on as many threads as `pixels` of work
// pay for: a glyph of a small text takes a few microseconds, less than a
// thread takes to start, and more than four threads cost more to start
// than the glyphs of one text take to make.
void MakeInParallel(std::size_t count, std::size_t pixels,
                    const std::function<void(std::size_t)>& make) {
    ForEachInParallel(count, pixels < 40000 ? 1u : UsableProcessors(4), make);
}

std::size_t AreaOf(const QRectF& r) {
    return std::size_t(r.width() + 2) * std::size_t(r.height() + 2);
}

}  // namespace

std::vector<std::shared_ptr<const GlyphCoverage>> GlyphCoverages(
    const std::vector<GlyphRaster>& glyphs, bool antialiased) {
    auto& cache = Glyphs();
    std::vector<std::shared_ptr<const GlyphCoverage>> out(glyphs.size());
    // The glyphs to make, each once, with the outline each is made from.
    struct Missing {
        Key key;
        const GlyphRaster* raster;
        QPainterPath path;
        QPainterPath levelRing;  // made before, or made here from `level`
        QPainterPath level;
        std::vector<std::size_t> users;
        std::shared_ptr<GlyphCoverage> made;
    };
    std::vector<Missing> missing;
    std::unordered_map<Key, std::size_t, HashOf<Key>> wanted;
    std::size_t pixels = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphRaster& g = glyphs[i];
        const Key key(g, antialiased);
        if (const Coverage* kept = cache.find(key)) {
            out[i] = *kept;
            continue;
        }
        auto [at, fresh] = wanted.try_emplace(key, missing.size());
        if (fresh) {
            // Outlines come from the face, which is not shared between threads.
            const double step = 1.0 / GlyphRaster::kPhases;
            QPainterPath path = g.shape.path().translated(g.phase.x() * step, g.phase.y() * step);
            const QRectF r = path.controlPointRect();
            pixels += AreaOf(r.adjusted(-g.outline, -g.outline, g.outline, g.outline));
            Missing m{key, &g, std::move(path), {}, {}, {}, nullptr};
            if (g.outline > 0) {
                if (const QPainterPath* ring = LevelRings().find(LevelKey(g)))
                    m.levelRing = *ring;
                else
                    m.level =
                        GlyphShape{g.shape.face, g.shape.glyph, g.shape.embolden, g.level}.path();
            }
            missing.push_back(std::move(m));
        }
        missing[at->second].users.push_back(i);
    }
    if (missing.empty()) return out;

    // Rasterising needs nothing of the font layer.
    MakeInParallel(missing.size(), pixels, [&](std::size_t i) {
        Missing& m = missing[i];
        const GlyphRaster& g = *m.raster;
        QPainterPath ring;
        if (g.outline > 0 && !m.path.isEmpty()) {
            // Level, the ring is made from the glyph as placed, as a whole
            // text's is; turned, it is the level ring turned with the glyph.
            if (g.turn.isIdentity()) {
                ring = OutlineRing(m.path, g.outline);
            } else {
                if (m.levelRing.isEmpty()) m.levelRing = OutlineRing(m.level, g.outline);
                const double step = 1.0 / GlyphRaster::kPhases;
                ring = g.turn.map(m.levelRing).translated(g.phase.x() * step, g.phase.y() * step);
            }
        }
        const QRect canvas = CanvasOf(m.path, ring);
        auto made =
            std::make_shared<GlyphCoverage>(Paint(m.path, ring, canvas, canvas, antialiased));
        made->path = m.path;
        made->ring = ring;
        m.made = std::move(made);
    });
    for (Missing& m : missing) {
        for (const std::size_t user : m.users) out[user] = m.made;
        cache.add(m.key, m.made);
        if (!m.levelRing.isEmpty()) {
            LevelRings().add(LevelKey(*m.raster), std::move(m.levelRing));
            LevelRings().trim(kRingsKept, 0);
        }
    }
    Trim(missing.size(), 0);
    return out;
}

std::vector<std::shared_ptr<const GlyphCoverage>> SharedCoverages(
    const std::vector<SharedPixels>& shared, bool antialiased) {
    auto& cache = Shared();
    std::vector<std::shared_ptr<const GlyphCoverage>> out(shared.size());
    std::vector<std::pair<std::size_t, SharedKey>> missing;
    std::vector<std::shared_ptr<const GlyphCoverage>> made;
    std::size_t pixels = 0;
    for (std::size_t i = 0; i < shared.size(); ++i) {
        const SharedPixels& s = shared[i];
        SharedKey key{{}, s.clip};
        for (std::size_t k = 0; k < s.glyphs.size(); ++k)
            key.glyphs.emplace_back(Key(s.glyphs[k], antialiased), s.at[k]);
        if (const Coverage* kept = cache.find(key)) {
            out[i] = *kept;
            continue;
        }
        for (std::size_t k = 0; k < s.glyphs.size(); ++k) pixels += AreaOf(s.made[k]->rect);
        missing.emplace_back(i, std::move(key));
    }
    if (missing.empty()) return out;
    MakeInParallel(missing.size(), pixels, [&](std::size_t m) {
        const SharedPixels& s = shared[missing[m].first];
        QPainterPath path, ring;
        path.setFillRule(Qt::WindingFill);
        ring.setFillRule(Qt::WindingFill);
        QRect canvas;
        for (std::size_t k = 0; k < s.glyphs.size(); ++k) {
            const GlyphCoverage& g = *s.made[k];
            path.addPath(g.path.translated(s.at[k]));
            if (!g.ring.isEmpty()) ring.addPath(g.ring.translated(s.at[k]));
            canvas |= g.rect.translated(s.at[k]);
        }
        out[missing[m].first] =
            std::make_shared<GlyphCoverage>(Paint(path, ring, canvas, s.clip, antialiased));
    });
    for (auto& [i, key] : missing) cache.add(std::move(key), out[i]);
    Trim(0, missing.size());
    return out;
}

QRectF GlyphBounds(const GlyphShape& shape) {
    static std::unordered_map<Key, QRectF, HashOf<Key>> bounds;
    const Key key(GlyphRaster{shape, QPoint(), 0, {}, {}}, false);
    if (auto it = bounds.find(key); it != bounds.end()) return it->second;
    if (bounds.size() > 50000) bounds.clear();
    return bounds[key] = shape.path().boundingRect();
}

void ClearGlyphCache() { TrimGlyphCache(0); }

void ReleaseGlyphCanvases() {
    KeptCanvases& kept = Kept();
    const std::lock_guard lock(kept.mutex);
    kept.canvases.clear();
}

std::size_t GlyphCacheBytes() {
    const std::lock_guard lock(FontLayerMutex());
    return Glyphs().weight() + Shared().weight();
}

void TrimGlyphCache(std::size_t bytes) {
    const std::lock_guard lock(FontLayerMutex());
    LevelRings().trim(0, 0);
    Glyphs().trim(bytes - bytes / 4, 0);
    Shared().trim(bytes / 4, 0);
}

}  // namespace rovedaru
