// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextMask.h"

#include "platform/Bitmap.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <cstring>
#include <list>

namespace rovedaru {

namespace {

struct Key {
    LOGFONT lf;
    QString text;
    bool antialiased;
    bool operator==(const Key& o) const {
        return std::memcmp(&lf, &o.lf, sizeof lf) == 0 && text == o.text &&
               antialiased == o.antialiased;
    }
};

}  // namespace

std::shared_ptr<const TextMask> TextMask::Get(const Font& font, const QString& text,
                                              bool antialiased) {
    static std::list<std::pair<Key, std::shared_ptr<const TextMask>>> cache;
    const std::lock_guard lock(FontLayerMutex());
    const Key key{font.description(), text, antialiased};
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->first == key) {
            cache.splice(cache.begin(), cache, it);
            return cache.front().second;
        }
    }

    auto mask = std::make_shared<TextMask>();
    const QTransform turn = QTransform().rotate(-font.escapementDegrees());
    const QPainterPath path = turn.map(font.TextPath(text));
    if (!path.isEmpty()) {
        // One pixel of margin: antialiasing reaches past the exact bounds.
        mask->bounds_ = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
        const QRect& b = mask->bounds_;
        // Painting into ARGB32 and taking the alpha is several times faster
        // than painting into an 8-bit format.
        QImage canvas = Allocated(QImage(b.size(), QImage::Format_ARGB32_Premultiplied), b.size());
        canvas.fill(Qt::transparent);
        {
            QPainter p(&canvas);
            p.setRenderHint(QPainter::Antialiasing, antialiased);
            p.translate(-b.topLeft());
            p.fillPath(path, Qt::white);
        }
        mask->alpha_.resize(size_t(b.width()) * size_t(b.height()));
        mask->runs_.resize(size_t(b.height()));
        for (int y = 0; y < b.height(); ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
            std::uint8_t* dst = mask->alpha_.data() + size_t(y) * size_t(b.width());
            std::vector<Run>& runs = mask->runs_[size_t(y)];
            for (int x = 0; x < b.width(); ++x) {
                const std::uint8_t a = std::uint8_t(qAlpha(src[x]));
                dst[x] = a;
                if (a == 0) continue;
                const bool solid = a == 255;
                if (!runs.empty() && runs.back().x1 == x && runs.back().solid == solid)
                    ++runs.back().x1;
                else
                    runs.push_back({x, x + 1, solid});
            }
            if (!runs.empty())
                mask->ink_ |= QRect(QPoint(runs.front().x0, y), QPoint(runs.back().x1 - 1, y))
                                  .translated(b.topLeft());
        }
    }
    cache.emplace_front(key, mask);
    // A mask in use elsewhere lives on with its users; the cache only lets go.
    std::size_t held = 0;
    for (const auto& entry : cache) held += entry.second->bytes();
    while (cache.size() > kCacheKept && held > kCacheBytes) {
        held -= cache.back().second->bytes();
        cache.pop_back();
    }
    return mask;
}

namespace {

std::size_t BytesOf(const TextMask::Rows& rows) {
    std::size_t bytes = rows.capacity() * sizeof(rows[0]);
    for (const auto& row : rows) bytes += row.capacity() * sizeof(TextMask::Run);
    return bytes;
}

}  // namespace

std::size_t TextMask::bytes() const {
    const std::lock_guard lock(visibleMutex_);
    return sizeof(*this) + alpha_.capacity() + BytesOf(runs_) + visibleBytes_;
}

const TextMask::Rows& TextMask::visibleUnder(int dx, int dy) const {
    const std::lock_guard lock(visibleMutex_);
    for (const auto& [shift, rows] : visible_)
        if (shift == std::make_pair(dx, dy)) return *rows;
    auto rows = std::make_unique<Rows>(runs_.size());
    for (size_t y = 0; y < runs_.size(); ++y) {
        const long front = long(y) - dy;
        if (front < 0 || front >= long(runs_.size())) {
            (*rows)[y] = runs_[y];
            continue;
        }
        // Subtract the front copy's solid runs, shifted by dx, from this row.
        const std::vector<Run>& cover = runs_[size_t(front)];
        std::vector<Run>& out = (*rows)[y];
        size_t c = 0;
        for (const Run& run : runs_[y]) {
            int at = run.x0;
            while (c < cover.size() && cover[c].x1 + dx <= at) ++c;
            for (size_t k = c; k < cover.size() && cover[k].x0 + dx < run.x1; ++k) {
                if (!cover[k].solid) continue;
                const int x0 = cover[k].x0 + dx, x1 = cover[k].x1 + dx;
                if (x0 > at) out.push_back({at, x0, run.solid});
                at = std::max(at, x1);
            }
            if (at < run.x1) out.push_back({at, run.x1, run.solid});
        }
    }
    visibleBytes_ += BytesOf(*rows);
    visible_.emplace_back(std::make_pair(dx, dy), std::move(rows));
    return *visible_.back().second;
}

}  // namespace rovedaru
