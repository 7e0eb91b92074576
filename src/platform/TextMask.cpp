// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextMask.h"

#include "platform/GlyphCoverage.h"
#include "platform/OutlineRing.h"
#include "platform/Parallel.h"
#include "platform/PlatformError.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <list>
#include <numbers>

#include <malloc.h>
#include <sys/mman.h>

namespace rovedaru {

namespace {

// Memory for a canvas that reads as zeros, so transparent, until painted.
// Turned large text has bounds of a hundred megabytes and more, and making
// that many fresh pages costs more than the painting: the memory is asked for
// in large pages where the system has them and they pay, and kept for the
// next mask, made zero again where it was painted. Text turned across its
// bounds inks a narrow band of each row, and large pages there would bring in
// every row whole (gigabytes for a long line).
class ZeroMemory {
public:
    explicit ZeroMemory(std::size_t bytes) : bytes_(bytes) {
        constexpr std::size_t kLarge = std::size_t(2) << 20;
        size_ = bytes + kLarge;
        void* at = mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (at == MAP_FAILED) return;
        start_ = static_cast<uchar*>(at);
        data_ = reinterpret_cast<uchar*>((reinterpret_cast<std::uintptr_t>(start_) + kLarge - 1) &
                                         ~std::uintptr_t(kLarge - 1));
    }
    ~ZeroMemory() {
        if (start_) munmap(start_, size_);
    }
    ZeroMemory(const ZeroMemory&) = delete;
    ZeroMemory& operator=(const ZeroMemory&) = delete;

    // Large pages for the first `bytes` or not, for the pages not yet made.
    void useLargePages(std::size_t bytes, bool large) {
        if (data_) madvise(data_, std::min(bytes, bytes_), large ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    }
    [[nodiscard]] uchar* data() const { return data_; }
    [[nodiscard]] std::size_t bytes() const { return bytes_; }

private:
    std::size_t bytes_;
    std::size_t size_ = 0;
    uchar* start_ = nullptr;
    uchar* data_ = nullptr;
};

// Per row of a canvas, columns [first, second) outside which `path` inks
// nothing: between the leftmost and the rightmost of its edges in the row and
// the rows beside it, two pixels wider for antialiasing. A curve is taken as
// the hull of its control points, which holds it.
std::vector<std::pair<int, int>> InkableColumns(const QPainterPath& path, QSize canvas) {
    constexpr std::pair<int, int> kNone{INT_MAX, INT_MIN};
    std::vector<std::pair<int, int>> rows(size_t(canvas.height()), kNone);
    auto edge = [&](QPointF p, QPointF q) {
        if (p.y() > q.y()) std::swap(p, q);
        const int first = std::max(int(std::floor(p.y())), 0);
        const int last = std::min(int(std::floor(q.y())), canvas.height() - 1);
        const double dy = q.y() - p.y();
        for (int y = first; y <= last; ++y) {
            double xa = p.x(), xb = q.x();
            if (dy > 0) {
                xa = p.x() + (q.x() - p.x()) * std::clamp((y - p.y()) / dy, 0.0, 1.0);
                xb = p.x() + (q.x() - p.x()) * std::clamp((y + 1 - p.y()) / dy, 0.0, 1.0);
            }
            auto& [x0, x1] = rows[size_t(y)];
            x0 = std::min(x0, int(std::floor(std::min(xa, xb))));
            x1 = std::max(x1, int(std::ceil(std::max(xa, xb))));
        }
    };
    QPointF start, at;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            edge(at, start);  // a fill closes every subpath
            start = at = e;
        } else if (e.isLineTo()) {
            edge(at, e);
            at = e;
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPointF hull[] = {at, e, path.elementAt(i + 1), path.elementAt(i + 2)};
            for (int m = 0; m < 4; ++m)
                for (int n = m + 1; n < 4; ++n) edge(hull[m], hull[n]);
            at = hull[3];
            i += 2;
        }
    }
    edge(at, start);
    std::vector<std::pair<int, int>> out(rows.size(), {0, 0});
    for (size_t y = 0; y < rows.size(); ++y) {
        std::pair<int, int> r = rows[y];
        for (size_t n : {y - 1, y + 1}) {
            if (n >= rows.size()) continue;
            r.first = std::min(r.first, rows[n].first);
            r.second = std::max(r.second, rows[n].second);
        }
        if (r.first > r.second) continue;
        out[y] = {std::max(r.first - 2, 0), std::min(r.second + 3, canvas.width())};
    }
    return out;
}

// Whether the canvas rows' inkable columns are made faster in large pages:
// a large page is one fault for 512 small ones, but brings in all its bytes.
// Byte for byte, small pages cost about three times what large ones do (a
// fault each; measured on level, upright and turned lines), so large pages
// pay while they bring in less than three times the bytes small pages would.
bool LargePagesPay(const std::vector<std::pair<int, int>>& columns, std::size_t stride) {
    constexpr std::size_t kSmall = 4096, kLarge = std::size_t(2) << 20;
    std::size_t small = 0, large = 0;
    std::size_t lastSmall = SIZE_MAX, lastLarge = SIZE_MAX;
    for (size_t y = 0; y < columns.size(); ++y) {
        const auto [from, to] = columns[y];
        if (from >= to) continue;
        const std::size_t first = y * stride + size_t(from) * 4,
                          last = y * stride + size_t(to) * 4 - 1;
        // Rows come in order, so a page is new unless the row before ended in it.
        small += last / kSmall - first / kSmall + 1 - (first / kSmall == lastSmall);
        large += last / kLarge - first / kLarge + 1 - (first / kLarge == lastLarge);
        lastSmall = last / kSmall;
        lastLarge = last / kLarge;
    }
    return large * kLarge < 3 * small * kSmall;
}

// The kept canvas memory; guarded by the font layer's lock.
std::unique_ptr<ZeroMemory>& Scratch() {
    static std::unique_ptr<ZeroMemory> scratch;
    return scratch;
}

// The same for the 8-bit canvas glyphs are laid together on.
std::unique_ptr<ZeroMemory>& Scratch8() {
    static std::unique_ptr<ZeroMemory> scratch;
    return scratch;
}

// Scratch memory of `bytes` at least, for a canvas of `size`. It grows by
// half as much again: a slider sweeping an angle asks for a little more at
// many steps, and fresh memory is paid for in page faults. Pages never
// touched cost nothing.
void Reserve(std::unique_ptr<ZeroMemory>& memory, std::size_t bytes, QSize size) {
    if (memory && memory->bytes() >= bytes) return;
    memory.reset();
    memory = std::make_unique<ZeroMemory>(bytes + bytes / 2);
    if (!memory->data()) {
        memory.reset();
        throw PictureMemoryError(size);
    }
}

// to[i] + from[i] for i in [0, n), full coverage at the most; sixteen at a
// time, as this is most of laying glyphs together.
void AddSaturated(std::uint8_t* to, const std::uint8_t* from, int n) {
    using Lanes = std::uint8_t __attribute__((vector_size(16)));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        Lanes a, b;
        std::memcpy(&a, to + i, 16);
        std::memcpy(&b, from + i, 16);
        Lanes sum = a + b;
        sum |= reinterpret_cast<Lanes>(sum < a);  // a lane that overflowed
        std::memcpy(to + i, &sum, 16);
    }
    for (; i < n; ++i) to[i] = std::uint8_t(std::min(255, to[i] + from[i]));
}

// Rows [first, second) of a canvas, taken together.
using RowBand = std::pair<int, int>;

// The canvas's rows in bands of about equal work, by the columns each row
// has: one band for a small mask, several to share out for a large one.
std::vector<RowBand> RowBandsOf(const std::vector<std::pair<int, int>>& columns) {
    std::int64_t work = 0;
    for (const auto& [from, to] : columns) work += std::max(to - from, 0);
    constexpr std::int64_t kBand = 250000;  // pixels; less costs more to share than to do
    const int rows = int(columns.size());
    if (work < 2 * kBand) return {{0, rows}};
    const std::int64_t each = std::max(work / 16, kBand / 4);
    std::vector<RowBand> bands;
    std::int64_t done = 0;
    int first = 0;
    for (int y = 0; y < rows; ++y) {
        done += std::max(columns[size_t(y)].second - columns[size_t(y)].first, 0);
        if (done >= each || y + 1 == rows) {
            bands.push_back({first, y + 1});
            first = y + 1;
            done = 0;
        }
    }
    return bands;
}

struct Key {
    LOGFONT lf;
    QString text;
    bool antialiased;
    TextLayout layout;
    int outline;
    bool ownColours;
    double scale;
    bool operator==(const Key& o) const {
        return std::memcmp(&lf, &o.lf, sizeof lf) == 0 && text == o.text &&
               antialiased == o.antialiased && layout == o.layout && outline == o.outline &&
               ownColours == o.ownColours && scale == o.scale;
    }
};

// The font's escapement as a turn about the reference point, after `scale`.
QTransform TurnOf(const Font& font, double scale = 1.0) {
    QTransform turn = QTransform().rotate(-font.escapementDegrees());
    if (scale != 1.0) turn = QTransform::fromScale(scale, scale) * turn;
    return turn;
}

// The text's glyphs in colour, turned with it.
std::vector<TextPicture> TurnedPictures(const Font& font, const QString& text,
                                        const TextLayout& layout, const QTransform& turn) {
    std::vector<TextPicture> pictures = font.TextPictures(text, layout);
    for (TextPicture& picture : pictures) picture.place *= turn;
    return pictures;
}

// The masks made last, the most recent first; guarded by the font layer's lock.
std::list<std::pair<Key, std::shared_ptr<const TextMask>>>& Cache() {
    static std::list<std::pair<Key, std::shared_ptr<const TextMask>>> cache;
    return cache;
}

// Per row, the wider of two column spans.
void Widen(std::vector<std::pair<int, int>>& rows, const std::vector<std::pair<int, int>>& more) {
    for (size_t y = 0; y < rows.size(); ++y) WidenSpan(rows[y], more[y].first, more[y].second);
}

// The part of `whole` to paint for a pass that needs `needed`: that with a
// margin, so that a slider's next steps find it made, or the whole when the
// part would be much of it anyway.
QRect PartToPaint(const QRect& whole, const QRect& needed) {
    if (needed.isNull()) return whole;
    const int margin = std::max(needed.width(), needed.height()) / 4;
    const QRect part = needed.adjusted(-margin, -margin, margin, margin) & whole;
    const auto area = [](const QRect& r) { return std::int64_t(r.width()) * r.height(); };
    return area(part) * 2 > area(whole) ? whole : part;
}

// The pictures' alpha as coverage, each grown by `outline` pixels all round.
void DrawSilhouettes(QPainter& p, const std::vector<TextPicture>& pictures, int outline) {
    if (pictures.empty()) return;
    const QTransform base = p.transform();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const std::vector<QPointF> stamps = SilhouetteStamps(outline);
    for (const TextPicture& picture : pictures) {
        for (const QPointF& d : stamps) {
            p.setTransform(picture.place * QTransform::fromTranslate(d.x(), d.y()) * base);
            p.drawImage(0, 0, picture.image);
        }
    }
    p.setTransform(base);
}

}  // namespace

std::vector<QPointF> SilhouetteStamps(int outline) {
    std::vector<QPointF> stamps{{0, 0}};
    if (outline <= 0) return stamps;
    constexpr int kSteps = 24;
    for (const double r : {double(outline), outline / 2.0})
        for (int i = 0; i < kSteps; ++i) {
            const double a = 2 * std::numbers::pi * i / kSteps;
            stamps.emplace_back(r * std::cos(a), r * std::sin(a));
        }
    return stamps;
}

bool TextMask::holds(const QRect& part) const {
    if (bounds_ == whole_) return true;
    const QRect inside = part & whole_;
    return inside.isEmpty() || bounds_.contains(inside);
}

std::shared_ptr<const TextMask> TextMask::Get(const Font& font, const QString& text,
                                              bool antialiased, const TextLayout& layout,
                                              int outline, const QRect& needed, bool ownColours,
                                              double scale) {
    const std::lock_guard lock(FontLayerMutex());
    auto& cache = Cache();
    const QTransform turn = TurnOf(font, scale);
    const std::vector<TextPicture> pictures = TurnedPictures(font, text, layout, turn);
    // Colours of their own need colours to show in, and pictures to show.
    ownColours = ownColours && antialiased && !pictures.empty();
    const Key key{font.description(),   text,       antialiased, layout,
                  std::max(outline, 0), ownColours, scale};
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        const TextMask& m = *it->second;
        if (it->first == key && (needed.isNull() ? m.bounds_ == m.whole_ : m.holds(needed))) {
            cache.splice(cache.begin(), cache, it);
            return cache.front().second;
        }
    }
    // The parts of this text made before give way to the new mask: passes
    // ask for the part they lay now, and old parts would only hold memory.
    cache.remove_if([&](const auto& entry) { return entry.first == key; });

    auto mask = std::make_shared<TextMask>();
    const Request request{font,  text,        antialiased, layout,  turn,
                          scale, key.outline, ownColours,  pictures};
    if (!mask->layGlyphs(request, needed)) mask->paintWhole(request, needed);
    mask->alpha_.shrink_to_fit();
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

std::shared_ptr<const TextMask> TextMask::Painted(const Font& font, const QString& text,
                                                  bool antialiased, const TextLayout& layout,
                                                  int outline) {
    const std::lock_guard lock(FontLayerMutex());
    const QTransform turn = TurnOf(font);
    const std::vector<TextPicture> pictures = TurnedPictures(font, text, layout, turn);
    auto mask = std::make_shared<TextMask>();
    mask->paintWhole(
        {font, text, antialiased, layout, turn, 1.0, std::max(outline, 0), false, pictures},
        QRect());
    return mask;
}

QPainterPath TextMask::framesOf(const Request& s) {
    // Where the pictures fall, grown as far as the outline reaches.
    QPainterPath frames;
    for (const TextPicture& picture : s.pictures) {
        const QRectF r = QRectF(picture.image.rect()).adjusted(-1, -1, 1, 1);
        const qreal grow =
            s.outline /
            std::max(std::abs(picture.place.m11()) + std::abs(picture.place.m12()), 1e-6);
        frames.addPolygon(picture.place.map(r.adjusted(-grow, -grow, grow, grow)));
    }
    return frames;
}

void TextMask::drawColours(const Request& s, const QPainterPath& frames) {
    if (!s.ownColours || bounds_.isEmpty()) return;
    const QRect at = frames.boundingRect().toAlignedRect() & bounds_;
    if (at.isEmpty()) return;
    coloursAt_ = at.topLeft();
    colours_ = QImage(at.size(), QImage::Format_ARGB32_Premultiplied);
    if (colours_.isNull()) throw PictureMemoryError(at.size());
    colours_.fill(Qt::transparent);
    QPainter p(&colours_);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const TextPicture& picture : s.pictures) {
        p.setTransform(picture.place * QTransform::fromTranslate(-at.x(), -at.y()));
        p.drawImage(0, 0, picture.image);
    }
}

void TextMask::takeRows(std::uint8_t* canvas, std::size_t stride, std::size_t step,
                        const std::vector<std::pair<int, int>>& columns) {
    const QRect& b = bounds_;
    runs_.assign(size_t(b.height()), {});
    rowAt_.assign(size_t(b.height()), 0);
    // Rows are independent: a large mask takes them in bands on several
    // threads, each band packing its coverage into a part of alpha_ as
    // large as its columns, so that no band waits for another.
    const std::vector<RowBand> bands = RowBandsOf(columns);
    std::vector<size_t> start(bands.size() + 1, 0);
    for (size_t band = 0; band < bands.size(); ++band) {
        start[band + 1] = start[band];
        for (int y = bands[band].first; y < bands[band].second; ++y)
            start[band + 1] +=
                size_t(std::max(columns[size_t(y)].second - columns[size_t(y)].first, 0));
    }
    alpha_.resize(start.back());
    std::vector<QRect> inks(bands.size());
    ForEachInParallel(bands.size(), bands.size() > 1 ? UsableProcessors(4) : 1, [&](size_t band) {
        std::uint8_t* const packed = alpha_.data();
        size_t used = start[band];
        for (int y = bands[band].first; y < bands[band].second; ++y) {
            const auto [from, to] = columns[size_t(y)];
            std::uint8_t* src = canvas + size_t(y) * stride;
            std::vector<Run>& runs = runs_[size_t(y)];
            const auto extend = [&](int x0, int x1, bool solid) {
                if (!runs.empty() && runs.back().x1 == x0 && runs.back().solid == solid)
                    runs.back().x1 = x1;
                else
                    runs.push_back({x0, x1, solid});
            };
            for (int x = from; x < to;) {
                // An 8-bit canvas is read eight pixels at a time where they
                // are all empty or all full: most of a large mask's rows.
                if (step == 1 && x + 8 <= to) {
                    std::uint64_t eight;
                    std::memcpy(&eight, src + x, 8);
                    if (eight == 0 || eight == ~std::uint64_t(0)) {
                        if (eight != 0) extend(x, x + 8, true);
                        x += 8;
                        continue;
                    }
                }
                const std::uint8_t a = src[size_t(x) * step];
                if (a != 0) extend(x, x + 1, a == 255);
                ++x;
            }
            if (!runs.empty()) {
                // The row keeps the coverage from its first run to its last.
                const int x0 = runs.front().x0, x1 = runs.back().x1;
                rowAt_[size_t(y)] = std::ptrdiff_t(used) - x0;
                if (step == 1) {
                    std::memcpy(packed + used, src + x0, size_t(x1 - x0));
                    used += size_t(x1 - x0);
                } else {
                    for (int x = x0; x < x1; ++x) packed[used++] = src[size_t(x) * step];
                }
                inks[band] |= QRect(QPoint(x0, y), QPoint(x1 - 1, y)).translated(b.topLeft());
            }
            // Zero again for the next mask, each pixel's bytes up to its coverage.
            if (from < to)
                std::memset(src + size_t(from) * step - (step - 1), 0, size_t(to - from) * step);
        }
    });
    for (const QRect& ink : inks) ink_ |= ink;
}

void TextMask::paintWhole(const Request& s, const QRect& needed) {
    const QPainterPath path = s.turn.map(s.font.TextPath(s.text, s.layout));
    // The outline's ring, laid over the text itself, which fills the inside.
    QPainterPath ring;
    if (s.outline > 0 && !path.isEmpty()) ring = OutlineRing(path, s.outline);
    const QPainterPath frames = framesOf(s);
    if (!path.isEmpty() || !frames.isEmpty()) {
        // One pixel of margin: antialiasing reaches past the exact bounds.
        QRectF reach = path.boundingRect() | ring.boundingRect();
        if (!frames.isEmpty())
            reach = reach.isEmpty() ? frames.boundingRect() : reach | frames.boundingRect();
        whole_ = reach.toAlignedRect().adjusted(-1, -1, 1, 1);
        bounds_ = PartToPaint(whole_, needed);
    }
    drawColours(s, frames);
    if (bounds_.isEmpty()) return;
    const QRect& b = bounds_;
    // Painting into ARGB32 and taking the alpha is several times faster
    // than painting into an 8-bit format. Of the canvas only the columns
    // the outline can reach are read.
    std::vector<std::pair<int, int>> columns =
        InkableColumns(path.translated(-b.topLeft()), b.size());
    if (!ring.isEmpty()) Widen(columns, InkableColumns(ring.translated(-b.topLeft()), b.size()));
    if (!s.ownColours && !frames.isEmpty())
        Widen(columns, InkableColumns(frames.translated(-b.topLeft()), b.size()));
    // The silhouettes too: what is painted and not read stays in the canvas
    // memory and shows in the next mask.
    if (!s.ownColours)
        for (const TextPicture& picture : s.pictures) {
            const double grown = s.outline + 2;  // the stamps, and smoothing's reach
            QPainterPath reach;
            reach.addRect(picture.place.mapRect(QRectF(picture.image.rect()))
                              .adjusted(-grown, -grown, grown, grown));
            Widen(columns, InkableColumns(reach.translated(-b.topLeft()), b.size()));
        }
    const size_t stride = size_t(b.width()) * 4;
    std::unique_ptr<ZeroMemory>& memory = Scratch();
    Reserve(memory, stride * size_t(b.height()), b.size());
    memory->useLargePages(stride * size_t(b.height()), LargePagesPay(columns, stride));
    QImage canvas(memory->data(), b.width(), b.height(), qsizetype(stride),
                  QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing, s.antialiased);
        p.translate(-b.topLeft());
        p.fillPath(path, Qt::white);
        if (!ring.isEmpty()) p.fillPath(ring, Qt::white);
        if (!s.ownColours) DrawSilhouettes(p, s.pictures, s.outline);
    }
    try {
        // The alpha is the last byte of each little-endian pixel.
        takeRows(memory->data() + 3, stride, 4, columns);
    } catch (...) {
        memory.reset();  // painted, and not made zero again
        throw;
    }
}

bool TextMask::layGlyphs(const Request& s, const QRect& needed) {
    // Underlines and the silhouettes of pictures are drawn over the whole text.
    if (!s.pictures.empty() && !s.ownColours) return false;
    const PlacedShapes shapes = s.font.Shapes(s.text, s.layout);
    if (!shapes.underlines.empty() || !shapes.bentUnderlines.isEmpty()) return false;
    // Glyphs on whole pixels get the coverage a whole line gets; elsewhere
    // each is made at the nearest of a few phases. Level text off whole
    // pixels (shaped marks and joins) keeps the line's coverage as it is;
    // a bent line's glyphs are turned, as a turned line's are.
    struct Place {
        GlyphRaster raster;
        QPoint at;    // the whole-pixel place, relative to the reference point
        QRect reach;  // where the glyph may draw, from its bounds
    };
    std::vector<Place> places;
    places.reserve(shapes.glyphs.size());
    bool whole = true;
    const QTransform turnOnly(s.turn.m11(), s.turn.m12(), s.turn.m21(), s.turn.m22(), 0, 0);
    // A ring is made about the glyph scaled and turned from there, so that
    // the outline keeps its width in pixels at every scale.
    const QTransform scaleOnly = QTransform::fromScale(s.scale, s.scale);
    const QTransform rotateOnly = scaleOnly.inverted() * turnOnly;
    for (const PlacedShapes::Placed& g : shapes.glyphs) {
        const QPointF at = s.turn.map(g.at);
        const GlyphShape shape{g.shape.face, g.shape.glyph, g.shape.embolden,
                               g.shape.shape * turnOnly};
        const QRectF bounds = GlyphBounds(shape);
        if (bounds.isEmpty()) continue;  // a space
        constexpr int n = GlyphRaster::kPhases;
        const QPoint phases(int(std::lround(at.x() * n)), int(std::lround(at.y() * n)));
        const QPoint pixel(int(std::floor(double(phases.x()) / n)),
                           int(std::floor(double(phases.y()) / n)));
        whole = whole && at == QPointF(pixel);
        const int grow = s.outline + 2;
        const QRect reach =
            bounds.translated(at).toAlignedRect().adjusted(-grow, -grow, grow, grow);
        // The ring is made level, at the text's scale, and turned by the
        // arc's turn and the text's.
        places.push_back(
            {{shape, phases - pixel * n, s.outline, g.bend * rotateOnly, g.level * scaleOnly},
             pixel,
             reach});
    }
    // A bent or scaled text puts its glyphs off whole pixels as a turned one
    // does, and takes the phases too: painting it whole would cost a pass
    // per size.
    if (!whole && s.font.escapementDegrees() == 0 && s.layout.arc == 0 && s.scale == 1.0)
        return false;
    const QPainterPath frames = framesOf(s);
    for (const Place& p : places) whole_ |= p.reach;
    if (!frames.isEmpty()) whole_ |= frames.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    if (whole_.isEmpty()) return true;
    bounds_ = PartToPaint(whole_, needed);
    drawColours(s, frames);
    const QRect& b = bounds_;

    // Only the glyphs that reach the part are made.
    std::vector<GlyphRaster> wanted;
    std::vector<const Place*> used;
    for (const Place& p : places) {
        if (!p.reach.intersects(b)) continue;
        wanted.push_back(p.raster);
        used.push_back(&p);
    }
    const auto coverages = GlyphCoverages(wanted, s.antialiased);

    std::vector<QPoint> at(used.size());  // each glyph's place relative to b
    for (size_t i = 0; i < used.size(); ++i) at[i] = used[i]->at - b.topLeft();
    // Where the edges of glyphs on whole pixels, or of glyphs grown by an
    // outline, reach the same pixels, those pixels are painted again from
    // every glyph that reaches them.
    std::vector<SharedPixels> shared;
    std::vector<QPoint> firstAt;
    if (s.antialiased && (whole || s.outline > 0)) {
        // A glyph's edges reach no further than its bounds out to whole pixels.
        std::vector<QRect> edges(used.size());
        for (size_t i = 0; i < used.size(); ++i)
            edges[i] = coverages[i]->rect.adjusted(1, 1, -1, -1).translated(at[i]);
        std::vector<size_t> order(used.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](size_t i, size_t j) { return edges[i].left() < edges[j].left(); });
        // Glyphs heaped on each other (thousands of marks on one letter)
        // share pixels with too many others to paint them again by pairs:
        // such a text is painted whole.
        const size_t most = 6 * used.size() + 16;
        std::size_t checks = 0;
        for (size_t a = 0; a < order.size(); ++a) {
            const QRect& ea = edges[order[a]];
            for (size_t z = a + 1; z < order.size() && edges[order[z]].left() <= ea.right(); ++z) {
                const QRect clip = ea & edges[order[z]] & QRect(QPoint(), b.size());
                if (clip.isEmpty()) continue;
                checks += used.size();
                if (shared.size() >= most || checks > 4000000) {
                    whole_ = bounds_ = QRect();
                    colours_ = QImage();
                    return false;
                }
                SharedPixels pixels;
                QPoint first;
                for (size_t k = 0; k < used.size(); ++k) {
                    if (!edges[k].intersects(clip)) continue;
                    if (pixels.glyphs.empty()) first = at[k];
                    pixels.glyphs.push_back(used[k]->raster);
                    pixels.made.push_back(coverages[k]);
                    pixels.at.push_back(at[k] - first);
                }
                pixels.clip = clip.translated(-first);
                shared.push_back(std::move(pixels));
                firstAt.push_back(first);
            }
        }
    }
    const auto exact = SharedCoverages(shared, true);

    const size_t stride = size_t(b.width());
    std::unique_ptr<ZeroMemory>& memory = Scratch8();
    Reserve(memory, stride * size_t(b.height()), b.size());
    std::uint8_t* canvas = memory->data();
    std::vector<std::pair<int, int>> columns(size_t(b.height()), {0, 0});
    // Lays `c`, whose place is `at` relative to b, over the canvas: added
    // to what is there, to full coverage at the most, or in place of it;
    // two-colour coverage is all in or all out.
    enum class Lay { Add, Replace };
    const auto lay = [&](const GlyphCoverage& c, QPoint at, Lay how) {
        const QRect rect = c.rect.translated(at);
        const QRect laid = rect & QRect(QPoint(), b.size());
        for (int y = laid.top(); y <= laid.bottom(); ++y) {
            const std::uint8_t* from = c.row(y - rect.top()) - rect.left();
            std::uint8_t* to = canvas + size_t(y) * stride;
            if (how == Lay::Replace) {
                std::copy(from + laid.left(), from + laid.right() + 1, to + laid.left());
            } else if (s.antialiased) {
                AddSaturated(to + laid.left(), from + laid.left(), laid.width());
            } else {
                for (int x = laid.left(); x <= laid.right(); ++x) to[x] = std::max(to[x], from[x]);
            }
            WidenSpan(columns[size_t(y)], laid.left(), laid.right() + 1);
        }
    };
    // Laid on one thread: bands on several, each bringing in pages of a
    // fresh canvas, made turned text slower.
    for (size_t g = 0; g < used.size(); ++g) lay(*coverages[g], at[g], Lay::Add);
    for (size_t e = 0; e < exact.size(); ++e) lay(*exact[e], firstAt[e], Lay::Replace);
    try {
        takeRows(canvas, stride, 1, columns);
    } catch (...) {
        memory.reset();  // painted, and not made zero again
        throw;
    }
    return true;
}

namespace {

std::size_t BytesOf(const TextMask::Rows& rows) {
    std::size_t bytes = rows.capacity() * sizeof(rows[0]);
    for (const auto& row : rows) bytes += row.capacity() * sizeof(TextMask::Run);
    return bytes;
}

}  // namespace

void TextMask::ReleaseCanvas() {
    const std::lock_guard lock(FontLayerMutex());
    Scratch().reset();
    Scratch8().reset();
    auto& cache = Cache();
    while (cache.size() > kCacheKept) cache.pop_back();
    TrimGlyphCache(kIdleGlyphBytes);
    ReleaseGlyphCanvases();
    // What was freed in small blocks stays with the process until asked for.
    malloc_trim(0);
}

void TextMask::ClearCache() {
    const std::lock_guard lock(FontLayerMutex());
    Cache().clear();
    ClearGlyphCache();
}

std::size_t TextMask::bytes() const {
    const std::lock_guard lock(visibleMutex_);
    return sizeof(*this) + alpha_.capacity() + rowAt_.capacity() * sizeof(rowAt_[0]) +
           BytesOf(runs_) + visibleBytes_ + std::size_t(colours_.sizeInBytes());
}

std::uint64_t TextMask::NextSerial() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

namespace {

// Appends to `out` the parts of `runs` that the solid runs of `cover`,
// shifted by dx, leave.
void AppendUncovered(const std::vector<TextMask::Run>& runs,
                     const std::vector<TextMask::Run>& cover, int dx,
                     std::vector<TextMask::Run>& out) {
    size_t c = 0;
    for (const TextMask::Run& run : runs) {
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

}  // namespace

void TextMask::keepWithin(std::size_t bytes) const {
    if (visibleBytes_ + bytes <= kVisibleBytes) return;
    visible_.clear();
    unions_.clear();
    visibleBytes_ = 0;
}

std::shared_ptr<const TextMask::Visible> TextMask::visibleUnder(int dx, int dy,
                                                                const TextMask* cover,
                                                                QPoint coverAt,
                                                                bool underSame) const {
    const std::lock_guard lock(visibleMutex_);
    return visibleLocked(dx, dy, cover, coverAt, underSame);
}

std::shared_ptr<const TextMask::Visible> TextMask::visibleLocked(int dx, int dy,
                                                                 const TextMask* cover,
                                                                 QPoint coverAt,
                                                                 bool underSame) const {
    const VisibleKey key{
        dx,       dy, cover ? cover->serial_ : 0, cover ? coverAt.x() : 0, cover ? coverAt.y() : 0,
        underSame};
    if (const auto found = visible_.find(key); found != visible_.end()) return found->second;
    auto visible = std::make_shared<Visible>();
    Rows* const rows = &visible->rows;
    rows->resize(runs_.size());
    if (cover) {
        // What the front copy leaves is the same under every cover: an
        // outline's layers each have a cover of their own.
        const auto left = visibleLocked(dx, dy, nullptr, {}, underSame);
        for (size_t y = 0; y < runs_.size(); ++y) {
            const std::vector<Run>& runs = left->rows[y];
            const long other = long(y) - coverAt.y();
            if (runs.empty()) continue;
            if (other < 0 || other >= long(cover->runs_.size()))
                (*rows)[y] = runs;
            else
                AppendUncovered(runs, cover->runs_[size_t(other)], coverAt.x(), (*rows)[y]);
        }
    } else {
        std::vector<Run> partial;
        for (size_t y = 0; y < runs_.size(); ++y) {
            // Under a copy at this same place only the partly covered runs show.
            const std::vector<Run>* own = &runs_[y];
            if (underSame) {
                partial.clear();
                for (const Run& run : runs_[y])
                    if (!run.solid) partial.push_back(run);
                own = &partial;
            }
            // The front copy's solid runs, shifted by dx, come off this row.
            const long front = long(y) - dy;
            if (front >= 0 && front < long(runs_.size()))
                AppendUncovered(*own, runs_[size_t(front)], dx, (*rows)[y]);
            else
                (*rows)[y] = *own;
        }
    }
    for (size_t y = 0; y < rows->size(); ++y)
        if (!(*rows)[y].empty()) visible->drawn.push_back(int(y));
    visible->drawn.shrink_to_fit();
    const std::size_t bytes = BytesOf(*rows) + visible->drawn.capacity() * sizeof(int);
    keepWithin(bytes);
    visibleBytes_ += bytes;
    return visible_.emplace(key, std::move(visible)).first->second;
}

namespace {

// A union's key: its places relative to the first.
std::vector<QPoint> RelativeToFirst(const std::vector<QPoint>& places) {
    std::vector<QPoint> key;
    key.reserve(places.size());
    for (const QPoint& p : places) key.push_back(p - places.front());
    return key;
}

}  // namespace

std::shared_ptr<const TextMask> TextMask::solidUnionAskedAgain(
    const std::vector<QPoint>& places) const {
    const std::lock_guard lock(visibleMutex_);
    std::vector<QPoint> key = RelativeToFirst(places);
    if (auto kept = keptUnion(key)) return kept;
    const auto a =
        std::find_if(asked_.begin(), asked_.end(), [&](const auto& k) { return k.first == key; });
    if (a == asked_.end()) {
        if (asked_.size() == 8) asked_.erase(asked_.begin());
        asked_.emplace_back(std::move(key), 1);
        return nullptr;
    }
    if (++a->second < 3) return nullptr;
    asked_.erase(a);
    return unite(std::move(key));
}

std::shared_ptr<const TextMask> TextMask::solidUnion(const std::vector<QPoint>& places) const {
    const std::lock_guard lock(visibleMutex_);
    std::vector<QPoint> key = RelativeToFirst(places);
    if (auto kept = keptUnion(key)) return kept;
    return unite(std::move(key));
}

std::shared_ptr<const TextMask> TextMask::keptUnion(const std::vector<QPoint>& key) const {
    for (const auto& [k, mask] : unions_)
        if (k == key) return mask;
    return nullptr;
}

std::shared_ptr<const TextMask> TextMask::unite(std::vector<QPoint> key) const {
    auto u = std::make_shared<TextMask>();
    for (const QPoint& q : key) u->bounds_ |= bounds_.translated(q);
    u->whole_ = u->bounds_;
    u->runs_.resize(size_t(std::max(u->bounds_.height(), 0)));
    // Per row, how many copies begin and end a solid run at each column;
    // the union is where the count of those open stays above 0.
    std::vector<int> opens(size_t(std::max(u->bounds_.width(), 0)) + 1);
    for (int r = 0; r < u->bounds_.height(); ++r) {
        const int y = u->bounds_.top() + r;
        int first = int(opens.size()), last = -1;
        for (const QPoint& q : key) {
            const int my = y - q.y() - bounds_.top();
            if (my < 0 || my >= int(runs_.size())) continue;
            const int dx = bounds_.left() + q.x() - u->bounds_.left();
            for (const Run& run : runs_[size_t(my)]) {
                if (!run.solid) continue;
                ++opens[size_t(run.x0 + dx)];
                --opens[size_t(run.x1 + dx)];
                first = std::min(first, run.x0 + dx);
                last = std::max(last, run.x1 + dx);
            }
        }
        std::vector<Run>& out = u->runs_[size_t(r)];
        for (int x = first, open = 0, from = 0; x <= last; ++x) {
            const int before = open;
            open += opens[size_t(x)];
            opens[size_t(x)] = 0;
            if (before == 0 && open > 0) from = x;
            if (before > 0 && open == 0) out.push_back({from, x, true});
        }
        out.shrink_to_fit();
    }
    const std::size_t bytes = BytesOf(u->runs_) + key.size() * sizeof(QPoint);
    keepWithin(bytes);
    visibleBytes_ += bytes;
    unions_.emplace_back(std::move(key), u);
    return u;
}

}  // namespace rovedaru
