// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestImages.h"
#include "platform/Bitmap.h"
#include "platform/Font.h"
#include "platform/FontMatcher.h"
#include "platform/GlyphCoverage.h"
#include "platform/TextMask.h"

#include <QFile>
#include <QPainter>
#include <QTextStream>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>

namespace rovedaru {
namespace {

using test::InkBox;

LOGFONT Describe(const QString& face, int height, int width, int escapement = 0) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.setFaceName(face);
    return lf;
}

// One row of text metrics measured under a GDI implementation.
struct GdiRow {
    QString face;
    int lfHeight, lfWidth;
    QString text;
    int cx, cy, tmHeight, tmAscent, tmDescent, tmAveCharWidth;
};

void PrintTo(const GdiRow& r, std::ostream* os) {
    *os << r.face.toStdString() << " " << r.lfHeight << "/" << r.lfWidth << " \""
        << r.text.toStdString() << "\"";
}

std::vector<GdiRow> LoadGdiRows() {
    std::vector<GdiRow> rows;
    QFile file(QStringLiteral(ROVEDARU_TEST_DATA "/gdi-metrics.tsv"));
    if (!file.open(QIODevice::ReadOnly)) return rows;
    QTextStream in(&file);
    in.readLine();  // header
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split('\t');
        if (f.size() != 10) continue;
        rows.push_back({f[0], f[1].toInt(), f[2].toInt(), f[3], f[4].toInt(), f[5].toInt(),
                        f[6].toInt(), f[7].toInt(), f[8].toInt(), f[9].toInt()});
    }
    return rows;
}

class GdiMetrics : public testing::TestWithParam<GdiRow> {};

TEST_P(GdiMetrics, MatchTheReferenceMeasurement) {
    const GdiRow& r = GetParam();
    const auto font = Font::Create(Describe(r.face, r.lfHeight, r.lfWidth));
    ASSERT_EQ(font->family(), r.face) << "the face the setup installs is missing";
    const TextMetric& tm = font->metrics();
    EXPECT_EQ(tm.tmHeight, r.tmHeight);
    EXPECT_EQ(tm.tmAscent, r.tmAscent);
    EXPECT_EQ(tm.tmDescent, r.tmDescent);
    EXPECT_EQ(tm.tmAveCharWidth, r.tmAveCharWidth);
    EXPECT_EQ(font->TextExtent(r.text), QSize(r.cx, r.cy));
}

INSTANTIATE_TEST_SUITE_P(Reference, GdiMetrics, testing::ValuesIn(LoadGdiRows()));

TEST(Font, ReferenceTableIsPresent) { EXPECT_GE(LoadGdiRows().size(), 150u); }

// Extents measured under GDI where a forced width scales an advance to just
// above a whole pixel: the advance is rounded to 1/64 pixel before it is
// rounded up, so a digit a few thousandths of a pixel over 41 advances 41.
struct ForcedWidthCase {
    const char* face;
    int weight;
    int lfHeight, lfWidth;
    const char* text;
    int cx;
};

void PrintTo(const ForcedWidthCase& c, std::ostream* os) {
    *os << c.face << " " << c.weight << " " << c.lfHeight << "/" << c.lfWidth << " \"" << c.text
        << "\"";
}

class ForcedWidthExtent : public testing::TestWithParam<ForcedWidthCase> {};

TEST_P(ForcedWidthExtent, MatchesTheReferenceMeasurement) {
    const ForcedWidthCase& c = GetParam();
    LOGFONT lf = Describe(c.face, c.lfHeight, c.lfWidth);
    lf.lfWeight = c.weight;
    const FontMatch match = MatchFont(lf.faceName(), c.weight > 550, false);
    ASSERT_EQ(match.family, c.face) << "the face the setup installs is missing";
    ASSERT_FALSE(match.syntheticBold) << "the bold style the setup installs is missing";
    EXPECT_EQ(Font::Create(lf)->TextExtent(c.text).width(), c.cx);
}

INSTANTIATE_TEST_SUITE_P(
    Reference, ForcedWidthExtent,
    testing::Values(ForcedWidthCase{"Liberation Serif", 400, 500, 45, "0123456789", 410},
                    ForcedWidthCase{"DejaVu Serif", 700, 333, 13, "0123456789", 160}));

TEST(Font, ExtentIgnoresEscapementAndEmptyTextIsZeroWide) {
    const auto flat = Font::Create(Describe("Liberation Sans", 102, 30));
    const auto turned = Font::Create(Describe("Liberation Sans", 102, 30, 450));
    EXPECT_EQ(flat->TextExtent("Hello"), QSize(120, 101));
    EXPECT_EQ(turned->TextExtent("Hello"), QSize(120, 101));
    EXPECT_EQ(flat->TextExtent("").width(), 0);
    EXPECT_EQ(turned->description().lfEscapement, 450);
}

TEST(Font, UnknownAndEmptyFaceNamesStillGiveAFont) {
    for (const char* name : {"", "No Such Face 12345"}) {
        const auto font = Font::Create(Describe(name, 50, 0));
        EXPECT_FALSE(font->family().isEmpty()) << name;
        EXPECT_GT(font->TextExtent("Hello").width(), 0) << name;
    }
}

// The ink of a drawn text must lie where turning the unrotated outline about
// the reference point puts it.
struct Turn {
    int escapement;
    const char* what;
};

class RotatedText : public testing::TestWithParam<Turn> {};

TEST_P(RotatedText, TurnsAboutTheReferencePoint) {
    const Turn t = GetParam();
    const auto font = Font::Create(Describe("Liberation Sans", 60, 0, t.escapement));
    Bitmap b(500, 500);
    b.canvas().setBrushStyle(BrushStyle::Clear);
    b.canvas().setFont(font);
    b.canvas().setFontColor(clBlack);
    const QPoint ref(250, 250);
    b.canvas().TextOut(ref.x(), ref.y(), "Hello");
    const QRect ink = InkBox(b);
    const QRectF expected = QTransform()
                                .translate(ref.x(), ref.y())
                                .rotate(-t.escapement / 10.0)
                                .map(font->TextPath("Hello"))
                                .boundingRect();
    EXPECT_NEAR(ink.left(), expected.left(), 1.5) << t.what;
    EXPECT_NEAR(ink.top(), expected.top(), 1.5) << t.what;
    EXPECT_NEAR(ink.right() + 1, expected.right(), 1.5) << t.what;
    EXPECT_NEAR(ink.bottom() + 1, expected.bottom(), 1.5) << t.what;

    const QSize cell = font->TextExtent("Hello");
    if (t.escapement == 450) {  // climbs to the right
        EXPECT_GE(ink.left(), ref.x() - 2);
        EXPECT_LT(ink.top(), ref.y() - cell.width() / 3);
    } else if (t.escapement == -900) {  // runs downward, cell left of the point
        EXPECT_LE(ink.right(), ref.x());
        EXPECT_GE(ink.left(), ref.x() - cell.height());
        EXPECT_GE(ink.top(), ref.y());
        EXPECT_LE(ink.bottom(), ref.y() + cell.width());
    }
    if (HasFailure()) test::SaveForInspection(b, QString("rotated_%1").arg(t.escapement));
}

INSTANTIATE_TEST_SUITE_P(Escapements, RotatedText,
                         testing::Values(Turn{0, "flat"}, Turn{450, "45 degrees up"},
                                         Turn{-900, "straight down"}, Turn{900, "straight up"}));

TEST(Font, BoldIsHeavierAndItalicLeans) {
    auto inkOf = [](const LOGFONT& lf) {
        Bitmap b(400, 150);
        b.canvas().setBrushStyle(BrushStyle::Clear);
        b.canvas().setFont(Font::Create(lf));
        b.canvas().setFontColor(clBlack);
        b.canvas().TextOut(10, 10, "lll");
        return std::make_pair(b.width() * b.height() - test::CountPixels(b, clWhite), InkBox(b));
    };
    LOGFONT regular = Describe("DejaVu Sans", 100, 0);
    LOGFONT bold = regular;
    bold.lfWeight = 1000;
    LOGFONT italic = regular;
    italic.lfItalic = 1;
    EXPECT_GT(inkOf(bold).first, inkOf(regular).first * 5 / 4);
    // Upright l's have ink as wide as their stems; slanted ones spread wider.
    EXPECT_GT(inkOf(italic).second.width(), inkOf(regular).second.width());
}

TEST(Font, UnderlineDrawsALineUnderTheWholeText) {
    LOGFONT lf = Describe("Liberation Sans", 100, 0);
    lf.lfUnderline = 1;
    const auto font = Font::Create(lf);
    Bitmap b(400, 150);
    b.canvas().setBrushStyle(BrushStyle::Clear);
    b.canvas().setFont(font);
    b.canvas().setFontColor(clBlack);
    b.canvas().TextOut(0, 0, "i i");
    // Some row below the base line is covered from the first cell's left edge
    // to the end of the text, spaces included.
    const int width = font->TextExtent("i i").width();
    int best = 0;
    for (int y = font->metrics().tmAscent + 1; y < font->metrics().tmHeight; ++y) {
        int covered = 0;
        for (int x = 0; x < width; ++x) covered += b.pixel(x, y) == clBlack;
        best = std::max(best, covered);
    }
    EXPECT_GE(best, width - 2);
}

// On an arc of 180 degrees the line is half a circle as long as the line
// is wide: each glyph's centre lies on one circle about a centre below the
// line, and each glyph is turned to the tangent at the middle of its
// advance, which lies on the circle of the base line.
TEST(Font, ABentLineSetsItsGlyphsOnTheArcTurnedToItsTangent) {
    const auto font = Font::Create(Describe("Liberation Sans", 100, 0));
    const QString word = QStringLiteral("HOUSE");
    TextLayout bentLayout;
    bentLayout.arc = 180;
    const PlacedShapes straight = font->Shapes(word), bent = font->Shapes(word, bentLayout);
    ASSERT_EQ(straight.glyphs.size(), 5u);
    ASSERT_EQ(bent.glyphs.size(), 5u);
    const double width = font->TextExtent(word).width();
    const double radius = width / std::numbers::pi;
    std::vector<QPointF> centres, middles;
    std::vector<double> turns;
    for (size_t i = 0; i < 5; ++i) {
        const PlacedShapes::Placed &s = straight.glyphs[i], &b = bent.glyphs[i];
        // The bent glyph is the straight one turned: this turn.
        const QTransform turn = s.shape.shape.inverted() * b.shape.shape;
        EXPECT_NEAR(turn.determinant(), 1.0, 1e-9);
        turns.push_back(std::atan2(turn.m12(), turn.m11()));
        centres.push_back(b.at + turn.map(s.shape.path().boundingRect().center()));
        const double middle = (font->TextExtent(word.left(int(i))).width() +
                               font->TextExtent(word.left(int(i) + 1)).width()) /
                              2.0;
        middles.push_back(b.at + turn.map(QPointF(middle - s.at.x(), 0)));
    }
    // The circle through the first, the middle and the last centre.
    const QPointF a = centres[0], m = centres[2], z = centres[4];
    const double d =
        2 * (a.x() * (m.y() - z.y()) + m.x() * (z.y() - a.y()) + z.x() * (a.y() - m.y()));
    ASSERT_GT(std::abs(d), 1e-6);
    const auto sq = [](QPointF p) { return p.x() * p.x() + p.y() * p.y(); };
    const QPointF centre(
        (sq(a) * (m.y() - z.y()) + sq(m) * (z.y() - a.y()) + sq(z) * (a.y() - m.y())) / d,
        (sq(a) * (z.x() - m.x()) + sq(m) * (a.x() - z.x()) + sq(z) * (m.x() - a.x())) / d);
    const double r = std::hypot(a.x() - centre.x(), a.y() - centre.y());
    EXPECT_GT(centre.y(), m.y() + radius);  // below the line's middle
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(testing::Message() << "glyph " << i);
        const QPointF c = centres[i] - centre, at = middles[i] - centre;
        EXPECT_NEAR(std::hypot(c.x(), c.y()), r, 1.0);
        EXPECT_NEAR(std::hypot(at.x(), at.y()), radius, 1.0);
        // y grows downward: the tangent, going along the line, is the
        // radius turned a quarter clockwise on screen.
        EXPECT_NEAR(turns[i], std::atan2(at.x(), -at.y()), 0.01);
    }
    // From a quarter turn up to a quarter turn down across the half circle.
    EXPECT_LT(turns.front(), -1.0);
    EXPECT_GT(turns.back(), 1.0);
}

// A positive arc puts the middle of the line above its ends, a negative
// one below; either way the bent glyphs lie within the text's extent,
// which centres the lettering as it is drawn.
TEST(Font, APositiveArcRaisesTheMiddleAndANegativeOneLowersIt) {
    const auto font = Font::Create(Describe("Liberation Sans", 60, 0));
    const QString word = QStringLiteral("Rounded");
    for (const int arc : {90, -90, 360, -360}) {
        SCOPED_TRACE(arc);
        TextLayout layout;
        layout.arc = arc;
        const PlacedShapes bent = font->Shapes(word, layout);
        ASSERT_EQ(bent.glyphs.size(), 7u);
        const double middle = bent.glyphs[3].at.y();
        const double ends = std::max(bent.glyphs.front().at.y(), bent.glyphs.back().at.y());
        const double lowEnds = std::min(bent.glyphs.front().at.y(), bent.glyphs.back().at.y());
        if (arc > 0) {
            EXPECT_LT(middle, lowEnds - 10);
        } else {
            EXPECT_GT(middle, ends + 10);
        }
        const QSize extent = font->TextExtent(word, layout);
        const QRectF ink = font->TextPath(word, layout).boundingRect();
        EXPECT_TRUE(QRectF(QPointF(), QSizeF(extent)).adjusted(-1, -1, 1, 1).contains(ink))
            << extent.width() << "x" << extent.height();
    }
}

TEST(TextMask, TheCacheKeepsItsBoundInBytesAndTheTwoNewestMasks) {
    // Small masks stay cached: asking again gives the same one.
    const auto small = Font::Create(Describe("Liberation Sans", 20, 0));
    const auto first = TextMask::Get(*small, QStringLiteral("cached"), true);
    EXPECT_EQ(TextMask::Get(*small, QStringLiteral("cached"), true), first);

    // Large turned masks, each several megabytes: the oldest go once the
    // cache holds more than its bound, the two newest stay whatever they weigh.
    const auto large = Font::Create(Describe("Liberation Sans", 600, 300, 450));
    std::vector<std::weak_ptr<const TextMask>> made;
    std::size_t total = 0;
    for (int i = 0; total <= 2 * TextMask::kCacheBytes; ++i) {
        const auto mask = TextMask::Get(*large, QStringLiteral("Mask %1 of many").arg(i), true);
        ASSERT_GT(mask->bytes(), std::size_t(1) << 20);
        total += mask->bytes();
        made.push_back(mask);
    }
    EXPECT_TRUE(made.front().expired());
    EXPECT_FALSE(made[made.size() - 1].expired());
    EXPECT_FALSE(made[made.size() - 2].expired());
    std::size_t held = 0;
    for (const auto& m : made)
        if (const auto mask = m.lock()) held += mask->bytes();
    EXPECT_LE(held, TextMask::kCacheBytes + made.back().lock()->bytes());
}

// An outline under a trail keeps rows for each of its layers, a new set for
// each trail: a mask lets them go past its bound, and rows in use stay.
TEST(TextMask, VisibleRowsStayWithinTheirBound) {
    const auto font = Font::Create(Describe("Liberation Sans", 200, 0));
    const auto mask = TextMask::Get(*font, QStringLiteral("Rows"), true);
    const std::size_t bare = mask->bytes();
    const auto first = mask->visibleUnder(1, 1);
    const TextMask::Rows rows = first->rows;
    for (int i = 0; i < 20000; ++i) {
        (void)mask->visibleUnder(1 + i % 100, 1 + i / 100);
        ASSERT_LE(mask->bytes(), bare + TextMask::kVisibleBytes);
    }
    EXPECT_NE(mask->visibleUnder(1, 1), first);  // let go, and made again
    EXPECT_EQ(first->rows, rows);                // while the one in use stayed
}

// A mask is laid together from its glyphs, each rasterised once. Level
// text gets exactly the coverage of one painting of the whole line, where
// glyphs share pixels too (tight pairs, negative spacing, a narrow width,
// italics, bold), grown by an outline or not, smooth and aliased, small
// and large. Turned text, whose
// glyphs fall between pixels, may differ by the rounding of their places
// and where glyphs overlap: ink boxes within a pixel, the inked pixels
// nearly all the same, and a small mean difference over the ink.
TEST(TextMask, GlyphsLaidTogetherGiveTheCoverageOfTheWholeText) {
    struct Case {
        const char* face;
        int height, width, escapement, extra;
        bool bold, italic, antialiased;
        const char* text;
        int outline = 0;
        int arc = 0;
    };
    const Case cases[] = {
        {"Liberation Sans", 12, 0, 0, 0, false, false, true, "AVAWATe fiffl rnm Wave"},
        {"Liberation Serif", 17, 0, 0, -2, false, true, true, "Съешь же ещё этих булок"},
        {"DejaVu Sans", 40, 9, 0, -3, true, false, true, "WAVY ffi Ящик"},
        {"Liberation Sans", 200, 80, 0, 0, false, false, true, "Tower & Жук"},
        {"Liberation Sans", 30, 0, 0, -1, false, false, false, "AVAW rnm Ящик"},
        {"MS Sans Serif", 8, 0, 0, 0, false, false, true, "Text by default 123"},
        {"Liberation Sans", 600, 300, 450, 0, false, false, true, "Wave & Ящик"},
        {"Liberation Sans", 120, 0, -613, 2, false, true, true, "Turned, tight: AVA"},
        {"DejaVu Sans", 24, 0, 1800, 0, false, false, true, "Upside down"},
        {"Liberation Sans", 600, 300, -613, 0, false, false, false, "Wave & Ящик"},
        // Grown by an outline, neighbours share many pixels.
        {"Liberation Sans", 12, 0, 0, 0, false, false, true, "AVAWATe fiffl", 2},
        {"DejaVu Sans", 200, 0, 0, 4, true, false, true, "Tower & Жук", 6},
        {"Liberation Serif", 40, 0, 0, -2, false, true, false, "Italic, tight", 3},
        {"Liberation Sans", 120, 0, 300, 0, false, false, true, "Turned & grown", 6},
        // Bent, each glyph turned its own way.
        {"Liberation Sans", 80, 0, 0, 0, false, false, true, "Bent round: AVA", 0, 180},
        {"DejaVu Sans", 60, 0, 250, 0, false, false, true, "Bent, turned & grown", 4, -240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.face << " " << c.height << "/" << c.width << " at "
                                        << c.escapement << " arc " << c.arc << ": " << c.text);
        LOGFONT lf = Describe(QString::fromLatin1(c.face), c.height, c.width, c.escapement);
        lf.lfWeight = c.bold ? 700 : 400;
        lf.lfItalic = c.italic;
        const auto font = Font::Create(lf);
        TextLayout layout;
        layout.extra = c.extra;
        layout.arc = c.arc;
        const QString text = QString::fromUtf8(c.text);
        TextMask::ClearCache();
        const auto laid = TextMask::Get(*font, text, c.antialiased, layout, c.outline);
        const auto painted = TextMask::Painted(*font, text, c.antialiased, layout, c.outline);
        const QRect& w = painted->bounds();
        ASSERT_TRUE(laid->bounds().contains(w));
        // Ink as coverage: what both masks hold of the most either holds.
        long differing = 0, inked = 0, difference = 0, both = 0, either = 0;
        for (int y = 0; y < w.height(); ++y) {
            for (int x = 0; x < w.width(); ++x) {
                const QPoint at = QPoint(x, y) + w.topLeft() - laid->bounds().topLeft();
                const int a = laid->coverage(at.x(), at.y()), b = painted->coverage(x, y);
                differing += a != b;
                inked += a != 0 || b != 0;
                difference += std::abs(a - b);
                both += std::min(a, b);
                either += std::max(a, b);
            }
        }
        ASSERT_GT(inked, 200);
        if (c.arc == 0 && (c.escapement == 0 || c.escapement == 1800)) {
            EXPECT_EQ(differing, 0);
            EXPECT_EQ(laid->inkBox(), painted->inkBox());
        } else {
            const QRect a = laid->inkBox(), b = painted->inkBox();
            EXPECT_LE(std::abs(a.left() - b.left()), 1);
            EXPECT_LE(std::abs(a.right() - b.right()), 1);
            EXPECT_LE(std::abs(a.top() - b.top()), 1);
            EXPECT_LE(std::abs(a.bottom() - b.bottom()), 1);
            EXPECT_GE(double(both) / double(either), 0.99);
            EXPECT_LE(double(difference) / double(inked), 4.0);
        }
    }
}

// Glyphs are kept within a bound in bytes however many a held slider makes,
// and a program gone idle keeps fewer still.
TEST(TextMask, KeptGlyphsStayWithinTheirBound) {
    TextMask::ClearCache();
    for (int angle = 0; angle < 40; ++angle) {
        const auto font = Font::Create(Describe("Liberation Sans", 400, 0, 300 + angle * 7));
        (void)TextMask::Get(*font, QStringLiteral("Glyphs kept"), true);
        EXPECT_LE(GlyphCacheBytes(), kGlyphCacheBytes + (std::size_t(8) << 20));
    }
    EXPECT_GT(GlyphCacheBytes(), kGlyphCacheBytes / 2);
    TextMask::ReleaseCanvas();
    EXPECT_LE(GlyphCacheBytes(), TextMask::kIdleGlyphBytes);
}

// A pass that lays a long line over a small picture asks for that part of
// its mask alone: the part has the whole mask's coverage to the pixel, outline
// and all, serves the next steps of a slider nearby, and a part elsewhere is
// made anew.
TEST(TextMask, APartOfALongLineHasTheWholeMasksCoverage) {
    const QString text = QStringLiteral("Длинная строка текста, повёрнутая");
    const auto font = Font::Create(Describe("Liberation Sans", 160, 60, 300));
    for (const int outline : {0, 12}) {
        SCOPED_TRACE(outline);
        // The middle of the line, which runs up to the right.
        const QRect needed(620, -530, 400, 300);
        const auto part = TextMask::Get(*font, text, true, {}, outline, needed);
        const QRect& b = part->bounds();
        EXPECT_TRUE(b.contains(needed));
        EXPECT_EQ(TextMask::Get(*font, text, true, {}, outline, needed.translated(40, -30)), part);
        const auto far =
            TextMask::Get(*font, text, true, {}, outline, needed.translated(-800, 400));
        EXPECT_NE(far, part);
        EXPECT_TRUE(far->holds(needed.translated(-800, 400)));

        const auto whole = TextMask::Get(*font, text, true, {}, outline);
        const QRect& w = whole->bounds();
        EXPECT_TRUE(w.contains(b));
        EXPECT_LT(std::int64_t(b.width()) * b.height() * 4, std::int64_t(w.width()) * w.height());
        long differing = 0, inked = 0;
        for (int y = 0; y < b.height(); ++y) {
            for (int x = 0; x < b.width(); ++x) {
                const QPoint at = QPoint(x, y) + b.topLeft() - w.topLeft();
                differing += part->coverage(x, y) != whole->coverage(at.x(), at.y());
                inked += part->coverage(x, y) != 0;
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(inked, 10000);
        EXPECT_TRUE(part->inkBox().isValid() && whole->inkBox().contains(part->inkBox()));
        // The whole mask serves every part.
        EXPECT_EQ(TextMask::Get(*font, text, true, {}, outline, needed), whole);
    }
}

// A small picture of a long line is drawn from the part of its masks that
// falls on it: the same pixels as that part of a picture large enough to
// take the whole masks, trail, outline and faded layers in a group alike.
TEST(TextMask, ASmallPictureOfALongLineIsThatPartOfALargeOne) {
    const QString text = QStringLiteral("Длинная строка текста, повёрнутая");
    const auto font = Font::Create(Describe("Liberation Sans", 160, 60, 300));
    const QPoint offset(900, 1100);  // where the small picture lies in the large one
    auto draw = [&](Bitmap& b, QPoint shift) {
        b.canvas().setBrushStyle(BrushStyle::Clear);
        b.canvas().setFont(font);
        b.canvas().TextOutLayers(text, {{QPoint(-700, 550) + shift, RGB(0, 0, 255)}}, 12);
        std::vector<Canvas::TextLayer> trail;
        for (int i = 0; i < 5; ++i)
            trail.push_back({QPoint(-720 + 4 * i, 550 - 3 * i) + shift, RGB(40 * i, 90, 10), 255});
        trail[1].opacity = 128;
        b.canvas().beginLayerGroup();
        b.canvas().TextOutLayers(text, trail);
        b.canvas().endLayerGroup();
    };
    Bitmap large(2600, 2000);
    draw(large, offset);
    Bitmap small(360, 240);
    draw(small, QPoint(0, 0));
    const QImage crop = large.image().copy(QRect(offset, small.image().size()));
    ASSERT_GT(InkBox(small).width(), 300) << "the line crosses the small picture";
    EXPECT_EQ(small.image().convertToFormat(crop.format()), crop);
}

// The canvas of a long line turned across its bounds is over a gigabyte, of which
// the text inks a narrow band of each row: painting it brings in little more
// memory than that band (in large pages it brought in the rows whole).
TEST(TextMask, ALongTurnedLineBringsInLittleMoreThanItsBand) {
    auto resident = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return -1L;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ')[0].toLong() >> 10;
        return -1L;
    };
    const auto font = Font::Create(Describe("Liberation Sans", 600, 600, 300));
    TextMask::ReleaseCanvas();
    const long before = resident();
    ASSERT_GE(before, 0);
    const auto mask = TextMask::Get(
        *font, QStringLiteral("Длинная строка текста для проверки длинных надписей"), true);
    ASSERT_GT(std::int64_t(mask->bounds().width()) * mask->bounds().height() * 4, 1LL << 30);
    EXPECT_LT(resident() - before, 400) << "MB";
    TextMask::ReleaseCanvas();
}

}  // namespace
}  // namespace rovedaru
