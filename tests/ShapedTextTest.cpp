// SPDX-License-Identifier: GPL-3.0-or-later
// Text as scripts write it: shaping and direction checked against an
// independent shaper, lines and their alignment, and emoji in colour.
#include "TestImages.h"
#include "platform/Font.h"
#include "platform/FontMatcher.h"
#include "platform/TextMask.h"
#include "render/LetteringSettings.h"
#include "render/SettingsPass.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

namespace rovedaru {
namespace {

using test::SaveForInspection;

std::shared_ptr<const Font> FontOf(const QString& face, int emHeight) {
    LOGFONT lf;
    lf.lfHeight = -emHeight;
    lf.setFaceName(face);
    return Font::Create(lf);
}

// The ink of a picture, cut to its box and drawn into a box of one size:
// coverage of half or more counts as ink.
std::vector<bool> Silhouette(const QImage& ink, QSize box) {
    const QImage scaled = ink.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_Grayscale8);
    std::vector<bool> out;
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x) out.push_back(qGray(scaled.pixel(x, y)) < 128);
    return out;
}

double IntersectionOverUnion(const std::vector<bool>& a, const std::vector<bool>& b) {
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either == 0 ? 0 : double(both) / either;
}

// Black ink on white, cut to its box.
QImage CutToInk(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QRect box;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            if (qGray(grey.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return grey.copy(box);
}

// The font's own text, black on white, from its mask.
QImage OwnText(const Font& font, const QString& text, const TextLayout& layout) {
    const auto mask = TextMask::Get(font, text, true, layout);
    const QRect b = mask->bounds();
    QImage image(b.size(), QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            image.setPixel(x, y,
                           qRgb(255 - mask->coverage(x, y), 255 - mask->coverage(x, y),
                                255 - mask->coverage(x, y)));
    return image;
}

// The text set character by character, each at its own advance: how text
// was set before it was shaped.
QImage CharacterByCharacter(const Font& font, const QString& text) {
    QPainterPath path;
    int pen = 0;
    for (const char32_t ch : text.toUcs4()) {
        const QString alone = QString::fromUcs4(&ch, 1);
        path.addPath(font.TextPath(alone).translated(pen, 0));
        pen += font.TextExtent(alone).width();
    }
    const QRect box = path.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2);
    QImage image(box.size(), QImage::Format_Grayscale8);
    image.fill(255);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path.translated(-box.topLeft()), Qt::black);
    return image;
}

struct ShapingCase {
    const char* name;
    QString face;
    QString text;
    bool kerning;
    // The share in common the shaped text reaches at least, and the share
    // set character by character stays below: a test that it tells them apart.
    double least, apart;
    // What the shaper is given, in visual order, where it differs: it has no
    // bidi algorithm of its own.
    QString visual = {};
};

void PrintTo(const ShapingCase& c, std::ostream* os) { *os << c.name; }

class AgainstAShaper : public testing::TestWithParam<ShapingCase> {};

// The face alone against the same text drawn by HarfBuzz's own viewer at the
// same size in the same face file: both cut to their ink and drawn into one
// box, they cover nearly the same pixels. Hinted advances keep even Latin
// set glyph by glyph from covering exactly what the viewer covers, at about
// 0.9; that is the floor the shaped scripts are held to.
TEST_P(AgainstAShaper, CoversWhatTheShaperCovers) {
    const ShapingCase& c = GetParam();
    const QString viewer = QStandardPaths::findExecutable(QStringLiteral("hb-view"));
    if (viewer.isEmpty()) GTEST_SKIP() << "hb-view is not installed";
    const FontMatch match = MatchFont(c.face, false, false);
    if (!match.families.contains(c.face)) GTEST_SKIP() << c.face.toStdString() << " is missing";

    constexpr int kEm = 64;
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("shaped.png"));
    QStringList args{QStringLiteral("--font-file=") + match.file,
                     QStringLiteral("--face-index=%1").arg(match.index),
                     QStringLiteral("--font-size=%1").arg(kEm),
                     QStringLiteral("--margin=4"),
                     QStringLiteral("--output-format=png"),
                     QStringLiteral("--output-file=") + out,
                     QStringLiteral("--features=") + (c.kerning ? "" : "-kern,-liga")};
    if (!c.visual.isEmpty()) args << QStringLiteral("--direction=ltr");
    // In a file, as UTF-8: the viewer reads its arguments in the locale's
    // character set, which may not have these characters.
    QFile input(dir.filePath(QStringLiteral("text.txt")));
    ASSERT_TRUE(input.open(QIODevice::WriteOnly));
    input.write((c.visual.isEmpty() ? c.text : c.visual).toUtf8());
    input.close();
    args << QStringLiteral("--text-file=") + input.fileName();
    QProcess view;
    view.start(viewer, args);
    ASSERT_TRUE(view.waitForFinished(30000));
    ASSERT_EQ(view.exitCode(), 0) << view.readAllStandardError().toStdString();
    const QImage theirs = CutToInk(QImage(out));
    ASSERT_FALSE(theirs.isNull());

    TextLayout layout;
    layout.kerning = c.kerning;
    const auto font = FontOf(c.face, kEm);
    const QImage ours = CutToInk(OwnText(*font, c.text, layout));
    const QSize box(512, 64);
    const std::vector<bool> reference = Silhouette(theirs, box);
    const double shaped = IntersectionOverUnion(Silhouette(ours, box), reference);
    const double unshaped = IntersectionOverUnion(
        Silhouette(CutToInk(CharacterByCharacter(*font, c.text)), box), reference);
    std::printf("%-16s shaped %.3f  character by character %.3f\n", c.name, shaped, unshaped);
    EXPECT_GE(shaped, c.least)
        << SaveForInspection(ours, QStringLiteral("shaped-%1").arg(c.name)).toStdString();
    EXPECT_LT(unshaped, c.apart);
}

const QString kDejaVu = QStringLiteral("DejaVu Sans");

INSTANTIATE_TEST_SUITE_P(
    Scripts, AgainstAShaper,
    testing::Values(
        ShapingCase{"arabic", kDejaVu, QStringLiteral("مرحبا بالعالم"), false, 0.85, 0.6},
        ShapingCase{"hebrew", kDejaVu, QStringLiteral("שלום עולם"), false, 0.85, 0.6},
        ShapingCase{"mixed", kDejaVu, QStringLiteral("abc שלום 123"), false, 0.85, 0.6,
                    QStringLiteral("abc 123 םולש")},
        ShapingCase{"devanagari", QStringLiteral("Lohit Devanagari"), QStringLiteral("नमस्ते क्षत्रिय"),
                    false, 0.85, 0.6},
        ShapingCase{"thai", QStringLiteral("Loma"), QStringLiteral("สวัสดีครับ"), false, 0.85, 1.0},
        ShapingCase{"latin_kerning", kDejaVu, QStringLiteral("AVATAR office"), true, 0.85, 0.6},
        ShapingCase{"latin", kDejaVu, QStringLiteral("AVATAR office"), false, 0.85, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLines, EachAlignmentLinesUpItsStartMiddleOrEnd) {
    const auto font = FontOf(kDejaVu, 40);
    for (const QString& text :
         {QStringLiteral("Wide first line\nshort"), QStringLiteral("mid\nthe longest line\nend")}) {
        const QStringList lines = text.split('\n');
        for (const TextAlign align : {TextAlign::Left, TextAlign::Centre, TextAlign::Right}) {
            SCOPED_TRACE(text.toStdString() + " aligned " + std::to_string(int(align)));
            TextLayout layout;
            layout.align = align;
            const TextGlyphs glyphs = font->Glyphs(text, layout);
            const QSize extent = font->TextExtent(text, layout);
            EXPECT_EQ(extent.height(), font->metrics().tmHeight * int(lines.size()));
            // Each line's start is its first glyph's origin; its end that
            // plus the line's own width.
            std::vector<std::pair<double, double>> spans;
            size_t next = 0;
            for (const QString& line : lines) {
                const double start = glyphs.glyphs[next].at.x();
                spans.emplace_back(start, start + font->TextExtent(line).width());
                next += size_t(line.size());
            }
            for (const auto& [start, end] : spans) {
                if (align == TextAlign::Left) {
                    EXPECT_NEAR(start, 0, 1);
                } else if (align == TextAlign::Right) {
                    EXPECT_NEAR(end, extent.width(), 1);
                } else {
                    EXPECT_NEAR(start + end, extent.width(), 1);
                }
                EXPECT_GE(start, 0);
                EXPECT_LE(end, extent.width());
            }
        }
    }
}

TEST(TextLines, SpacingSetsTheDistanceOfBaseLines) {
    const auto font = FontOf(kDejaVu, 40);
    const QString text = QStringLiteral("Ab\nAb\nAb");
    auto baselines = [&](int spacing) {
        TextLayout layout;
        layout.lineSpacing = spacing;
        std::vector<double> ys;
        for (const TextGlyphs::Placed& g : font->Glyphs(text, layout).glyphs)
            if (ys.empty() || g.at.y() != ys.back()) ys.push_back(g.at.y());
        return ys;
    };
    const std::vector<double> single = baselines(100), twice = baselines(200);
    ASSERT_EQ(single.size(), 3u);
    ASSERT_EQ(twice.size(), 3u);
    EXPECT_EQ(single[1] - single[0], font->metrics().tmHeight);
    EXPECT_EQ(twice[1] - twice[0], 2 * (single[1] - single[0]));
    EXPECT_EQ(twice[2] - twice[1], twice[1] - twice[0]);

    // One line measures as it always has, whatever the block's settings.
    TextLayout right;
    right.align = TextAlign::Right;
    right.lineSpacing = 300;
    EXPECT_EQ(font->TextExtent(QStringLiteral("Ab"), right),
              font->TextExtent(QStringLiteral("Ab")));
}

TEST(TextDirection, RightToLeftRunsReadFromTheRight) {
    const auto font = FontOf(kDejaVu, 40);
    // Hebrew within a left-to-right line: the word's first letter is its
    // rightmost; the number after it joins the right-to-left run, to the
    // word's left, and keeps its own order.
    const QString text = QStringLiteral("abc שלום 123");
    const TextGlyphs glyphs = font->Glyphs(text);
    ASSERT_EQ(glyphs.glyphs.size(), size_t(text.size()));
    auto xOf = [&](QChar ch) {
        const QString alone(ch);
        const TextGlyphs one = font->Glyphs(alone);
        // The glyph whose outline is the character's own.
        for (const TextGlyphs::Placed& g : glyphs.glyphs)
            if (glyphs.shapes[size_t(g.shape)] == one.shapes[0]) return g.at.x();
        return -1.0;
    };
    EXPECT_LT(xOf(u'c'), xOf(u'ם'));
    EXPECT_LT(xOf(u'ם'), xOf(u'ש'));
    EXPECT_LT(xOf(u'c'), xOf(u'1'));
    EXPECT_LT(xOf(u'1'), xOf(u'3'));
    EXPECT_LT(xOf(u'3'), xOf(u'ם'));
}

// The strongly coloured pixels of a picture: well away from grey.
int Colourful(const Bitmap& picture, QRect part) {
    int n = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) {
            const QRgb p = picture.image().pixel(x, y);
            const int hi = std::max({qRed(p), qGreen(p), qBlue(p)});
            const int lo = std::min({qRed(p), qGreen(p), qBlue(p)});
            n += hi - lo > 120;
        }
    return n;
}

TEST(ColourGlyphs, TheFaceKeepsItsColoursAndTheTrailItsSilhouette) {
    if (MatchFontFor(U'😀', kDejaVu, false, false, true).file.isEmpty())
        GTEST_SKIP() << "no face of colour emoji is installed";
    LetteringSettings s;
    s.face = kDejaVu;
    s.text = QStringLiteral("😀");
    s.faceColour = RGB(0, 0, 0);
    // The trail lightens towards the back: an end colour keeps it blue.
    s.trailColour = RGB(0, 0, 255);
    s.trailEndColour = RGB(0, 0, 230);
    s.trail = 30;
    const Bitmap backdrop(400, 300);
    const Bitmap picture = RenderSettings(s, backdrop, 1.0);
    s.trail = 0;
    const Bitmap face = RenderSettings(s, backdrop, 1.0);
    const QRect whole = picture.image().rect();
    // The face copy: yellow and the rest of the emoji's own colours, where
    // black would be without them.
    const int own = Colourful(face, whole);
    EXPECT_GT(own, 2000) << SaveForInspection(face, "emoji-face").toStdString();
    EXPECT_EQ(test::CountPixels(face, RGB(0, 0, 0)), 0);
    // Behind it, the trail: the silhouette in the trail's blues.
    int blue = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const TColor c = picture.pixel(x, y);
            blue += GetBValue(c) > 200 && GetRValue(c) < 80 && GetGValue(c) < 80;
        }
    EXPECT_GT(blue, 1000) << SaveForInspection(picture, "emoji-trail").toStdString();
    EXPECT_GE(Colourful(picture, whole), own - own / 10);
}

// Texts no one types but anyone may paste: each is laid out, measured,
// outlined and masked. (The options fuzzer holds them to a time.)
TEST(HostileText, IsSetWhateverItHolds) {
    QString random;
    std::uint32_t seed = 2027;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const char32_t ch = (seed >> 8) % 0x30000;
        random += QString::fromUcs4(&ch, 1);
    }
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"random characters", random},
        {"lone surrogates", QString(QChar(0xD800)) + "a" + QChar(0xDC00) + QChar(0xDBFF)},
        {"bidi controls",
         QString::fromUtf8("\u202E\u2067abc \u05E9\u202C\u2069\u202B\u200F1\u2066\u202A")},
        {"combining marks", "a" + QString(10000, QChar(0x0301))},
        {"arabic marks", QString::fromUtf8("\u0628") + QString(10000, QChar(0x064B))},
        {"line feeds", QString(3000, u'\n') + "x"},
    };
    const auto font = FontOf(kDejaVu, 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool kerning : {false, true}) {
            TextLayout layout;
            layout.kerning = kerning;
            layout.align = TextAlign::Right;
            const QSize extent = font->TextExtent(c.text, layout);
            (void)font->Glyphs(c.text, layout);
            (void)TextMask::Get(*font, c.text, true, layout, 2, QRect(0, 0, 300, 200));
            EXPECT_GE(extent.width(), 0);
            EXPECT_GE(extent.height(), font->metrics().tmHeight);
        }
    }
}

}  // namespace
}  // namespace rovedaru
