#include "Compositor.h"

#include <algorithm>

namespace rovedaru {

namespace {

struct Span {
    int x0, x1;
};

struct Piece {
    int layer;
    int x0, x1;
    bool solid;
};

// Columns of the row already decided by a fully covering later layer, as
// sorted, disjoint, non-touching spans.
class Covered {
public:
    void clear() { spans_.clear(); }

    // Calls report for each part of [x0, x1) not covered yet.
    template <typename Report>
    void visible(int x0, int x1, Report report) const {
        auto it = std::upper_bound(spans_.begin(), spans_.end(), x0,
                                   [](int x, const Span& s) { return x < s.x1; });
        int at = x0;
        for (; it != spans_.end() && it->x0 < x1; ++it) {
            if (it->x0 > at) report(at, it->x0);
            at = std::max(at, it->x1);
        }
        if (at < x1) report(at, x1);
    }

    void add(int x0, int x1) {
        auto first = std::lower_bound(spans_.begin(), spans_.end(), x0,
                                      [](const Span& s, int x) { return s.x1 < x; });
        auto last = first;
        while (last != spans_.end() && last->x0 <= x1) {
            x0 = std::min(x0, last->x0);
            x1 = std::max(x1, last->x1);
            ++last;
        }
        first = spans_.erase(first, last);
        spans_.insert(first, Span{x0, x1});
    }

private:
    std::vector<Span> spans_;
};

}  // namespace

void CompositeLayers(QImage& image, const TextMask& mask, const std::vector<CompositeLayer>& layers) {
    const QRect& b = mask.bounds();
    if (layers.empty() || b.isEmpty() || image.isNull()) return;
    const int width = image.width(), height = image.height();

    // The rows any layer reaches, within the picture.
    int top = height, bottom = 0;
    for (const CompositeLayer& l : layers) {
        top = std::min(top, l.origin.y());
        bottom = std::max(bottom, l.origin.y() + b.height());
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, height);

    Covered covered;
    std::vector<Piece> pieces;
    for (int y = top; y < bottom; ++y) {
        covered.clear();
        pieces.clear();
        // Front to back: what each layer can still show on this row.
        for (int i = int(layers.size()) - 1; i >= 0; --i) {
            const CompositeLayer& l = layers[size_t(i)];
            const int my = y - l.origin.y();
            if (my < 0 || my >= b.height()) continue;
            if (l.origin.x() >= width || l.origin.x() + b.width() <= 0) continue;
            for (const TextMask::Run& run : mask.runs(my)) {
                const int x0 = std::max(run.x0 + l.origin.x(), 0);
                const int x1 = std::min(run.x1 + l.origin.x(), width);
                if (x0 >= x1) continue;
                covered.visible(x0, x1, [&](int a, int z) { pieces.push_back({i, a, z, run.solid}); });
                if (run.solid) covered.add(x0, x1);
            }
        }
        // Back to front: lay the visible pieces down.
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
            const CompositeLayer& l = layers[size_t(it->layer)];
            if (it->solid) {
                std::fill(line + it->x0, line + it->x1, l.rgb);
                continue;
            }
            const std::uint8_t* cover = mask.row(y - l.origin.y()) - l.origin.x();
            for (int x = it->x0; x < it->x1; ++x) line[x] = BlendPixel(line[x], l.rgb, cover[x]);
        }
    }
}

}  // namespace rovedaru
