// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextMask.h"

#include "platform/Bitmap.h"
#include "platform/PlatformError.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstring>
#include <list>

#include <sys/mman.h>
#include <unistd.h>

namespace rovedaru {

namespace {

// Anonymous memory that reads as zeros until written, and tells which of its
// pages were written.
class ZeroPages {
public:
    explicit ZeroPages(size_t bytes) : bytes_(bytes) {
        void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) return;
        data_ = static_cast<uchar*>(at);
        // Huge pages would make one write fill two megabytes.
        madvise(data_, bytes_, MADV_NOHUGEPAGE);
    }
    ~ZeroPages() {
        if (data_) munmap(data_, bytes_);
    }
    ZeroPages(const ZeroPages&) = delete;
    ZeroPages& operator=(const ZeroPages&) = delete;

    [[nodiscard]] static size_t PageSize() { return size_t(sysconf(_SC_PAGESIZE)); }
    [[nodiscard]] uchar* data() const { return data_; }
    // A page never touched is not resident; one only read may be, and reads
    // as zeros, so taking it as written costs a scan and nothing else.
    [[nodiscard]] std::vector<bool> written() const {
        const size_t count = (bytes_ + PageSize() - 1) / PageSize();
        std::vector<unsigned char> resident(count, 1);
        if (mincore(data_, bytes_, resident.data()) != 0)
            std::fill(resident.begin(), resident.end(), 1);
        std::vector<bool> out(count);
        for (size_t i = 0; i < count; ++i) out[i] = resident[i] & 1;
        return out;
    }

private:
    size_t bytes_;
    uchar* data_ = nullptr;
};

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
        // than painting into an 8-bit format. The canvas of turned text is
        // mostly empty: its pages start as the system's zero pages, and only
        // those the painter wrote are read back.
        ZeroPages pages(size_t(b.width()) * 4 * size_t(b.height()));
        if (!pages.data()) throw PictureMemoryError(b.size());
        {
            QImage canvas(pages.data(), b.width(), b.height(), qsizetype(b.width()) * 4,
                          QImage::Format_ARGB32_Premultiplied);
            QPainter p(&canvas);
            p.setRenderHint(QPainter::Antialiasing, antialiased);
            p.translate(-b.topLeft());
            p.fillPath(path, Qt::white);
        }
        const std::vector<bool> written = pages.written();
        mask->runs_.resize(size_t(b.height()));
        mask->rowAt_.resize(size_t(b.height()));
        const size_t pixelsPerPage = ZeroPages::PageSize() / 4;
        mask->alpha_.reserve(size_t(std::count(written.begin(), written.end(), true)) *
                             pixelsPerPage);
        for (int y = 0; y < b.height(); ++y) {
            const auto* src =
                reinterpret_cast<const QRgb*>(pages.data()) + size_t(y) * size_t(b.width());
            const size_t rowStart = size_t(y) * size_t(b.width());
            std::vector<Run>& runs = mask->runs_[size_t(y)];
            for (int x = 0; x < b.width();) {
                const size_t page = (rowStart + size_t(x)) / pixelsPerPage;
                const int pageEnd =
                    int(std::min<size_t>((page + 1) * pixelsPerPage - rowStart, size_t(b.width())));
                if (!written[page]) {
                    x = pageEnd;
                    continue;
                }
                for (; x < pageEnd; ++x) {
                    const std::uint8_t a = std::uint8_t(qAlpha(src[x]));
                    if (a == 0) continue;
                    const bool solid = a == 255;
                    if (!runs.empty() && runs.back().x1 == x && runs.back().solid == solid)
                        ++runs.back().x1;
                    else
                        runs.push_back({x, x + 1, solid});
                }
            }
            if (runs.empty()) continue;
            // The row keeps the coverage from its first run to its last.
            const int x0 = runs.front().x0, x1 = runs.back().x1;
            mask->rowAt_[size_t(y)] = std::ptrdiff_t(mask->alpha_.size()) - x0;
            for (int x = x0; x < x1; ++x) mask->alpha_.push_back(std::uint8_t(qAlpha(src[x])));
            mask->ink_ |= QRect(QPoint(x0, y), QPoint(x1 - 1, y)).translated(b.topLeft());
        }
        mask->alpha_.shrink_to_fit();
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
    return sizeof(*this) + alpha_.capacity() + rowAt_.capacity() * sizeof(rowAt_[0]) +
           BytesOf(runs_) + visibleBytes_;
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
