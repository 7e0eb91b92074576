// SPDX-License-Identifier: GPL-3.0-or-later
// A layer group laid down a few rows at a time against the group drawn whole
// on a transparent picture of its own and then laid over.
#include "TestNames.h"
#include "platform/Compositor.h"
#include "platform/Font.h"
#include "platform/TextMask.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace rovedaru {
namespace {

// Checks that CompositeGroup, drawing straight onto a backdrop, gives the same pixels as drawing
// the layers on a transparent picture and laying that over. Each case sets the backdrop's format
// and size and a line of places; from these the test builds a group of rings and a group of text
// copies, both listed back to front. The same layers then go through both routes onto copies of
// one backdrop, and the results must match exactly.
struct GroupCase {
    const char* what;
    QImage::Format format;
    QSize picture;
    QPoint at;    // the back layer's reference point
    QPoint step;  // from one place to the next, in front of it
    int perPlace;
    int places;
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.what; }

class CompositeGroupTest : public testing::TestWithParam<GroupCase> {};

std::shared_ptr<const Font> TestFont() {
    LOGFONT lf;
    lf.lfHeight = 60;
    // LOGFONT counts the escapement in tenths of a degree, so the text is turned by 20 degrees.
    lf.lfEscapement = 200;
    lf.setFaceName("Liberation Sans");
    return Font::Create(lf);
}

TEST_P(CompositeGroupTest, GivesTheWholeGroupLaidOver) {
    const GroupCase& k = GetParam();
    const auto font = TestFont();
    const QString text = QStringLiteral("Group");
    const auto text0 = TextMask::Get(*font, text, true);
    const auto ring = TextMask::Get(*font, text, true, {}, 4);
    // Rings under every layer, then the trail, each fainter toward the back;
    // the rings skip what the trail's copies cover, as an outline does.
    std::vector<QPoint> places;
    // Several layers at a place follow one another directly: 12 places of 3 give 36 layers.
    for (int p = 0; p < k.places; ++p)
        for (int i = 0; i < k.perPlace; ++i) places.push_back(k.at + k.step * p);
    const int n = int(places.size());
    const auto colour = [&](int i, std::uint32_t rgb) {
        // With 40 layers the backmost gets 60 + 195 / 40 = 64 and the front one 60 + 195 = 255.
        const int opacity = 60 + 195 * (i + 1) / n;
        return qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), opacity));
    };
    const auto sweep = text0->solidUnion(places);
    GroupLayers rings{ring, {}, nullptr}, trail{text0, {}, nullptr};
    for (int i = 0; i < n; ++i) {
        // Each mask has bounds of its own, so its top left is added to the place. The sweep was
        // built from the same places and is set from the first of them.
        rings.layers.push_back({places[size_t(i)] + ring->bounds().topLeft(),
                                colour(i, 0xFF204080u),
                                places.front() + sweep->bounds().topLeft()});
        // The colour changes from one layer to the next, so layers laid in the wrong order show.
        trail.layers.push_back({places[size_t(i)] + text0->bounds().topLeft(),
                                colour(i, qRgb(200 - i % 7 * 20, 30 + i * 3 % 200, 90)),
                                std::nullopt});
    }
    rings.cover = sweep;

    QImage backdrop(k.picture, k.format);
    // Uneven moduli keep the pattern from repeating in step, and the second format also varies the
    // alpha from 0 to 255.
    for (int y = 0; y < backdrop.height(); ++y)
        for (int x = 0; x < backdrop.width(); ++x)
            backdrop.setPixel(x, y,
                              k.format == QImage::Format_RGB32
                                  ? qRgb(x % 251, y % 241, (x + y) % 239)
                                  : qPremultiply(qRgba(x % 251, y % 241, 90, (x * y) % 256)));

    QImage ours = backdrop.copy();
    CompositeGroup(ours, {rings, trail});

    QImage whole(k.picture, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    whole.fill(Qt::transparent);
    CompositeLayers(whole, *ring, rings.layers, sweep.get());
    CompositeLayers(whole, *text0, trail.layers);
    QImage reference = backdrop.copy();
    // One span for each row, from 0 to the full width, lays the whole picture over.
    OverlayGroup(
        reference, whole,
        std::vector<std::pair<int, int>>(size_t(k.picture.height()), {0, k.picture.width()}));
    // Without this, two routes that both drew nothing would pass.
    EXPECT_NE(ours, backdrop);
    EXPECT_EQ(ours, reference);
}

// "off every edge" starts left of its picture at (-40, 60) and after 29 steps of (2, -1) ends at
// (18, 31).
INSTANTIATE_TEST_SUITE_P(
    Cases, CompositeGroupTest,
    testing::Values(
        GroupCase{"opaque", QImage::Format_RGB32, {500, 300}, {60, 200}, {1, -1}, 1, 40},
        GroupCase{"transparent",
                  QImage::Format_ARGB32_Premultiplied,
                  {500, 300},
                  {60, 200},
                  {1, -1},
                  1,
                  40},
        GroupCase{
            "several at each place", QImage::Format_RGB32, {500, 300}, {60, 200}, {1, 1}, 3, 12},
        GroupCase{"off every edge", QImage::Format_RGB32, {150, 70}, {-40, 60}, {2, -1}, 2, 30},
        GroupCase{
            "long, on many threads", QImage::Format_RGB32, {900, 700}, {40, 600}, {2, -2}, 1, 200}),
    [](const testing::TestParamInfo<GroupCase>& info) { return test::TestName(info.param.what); });

}  // namespace
}  // namespace rovedaru
