// SPDX-License-Identifier: GPL-3.0-or-later
// The lettering written as SVG and PDF, drawn again by programs of other
// makers (rsvg-convert and pdftoppm), lands where the pass draws it: the same
// ink box and the same inked pixels, but for the edges that hinting moves;
// glyphs in colour show in the same colours and cast the same trail.
#include "formats/PdfWriter.h"
#include "formats/SvgWriter.h"
#include "render/LetteringSettings.h"
#include "render/SettingsPass.h"
#include "render/SettingsTable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>

namespace rovedaru {
namespace {

const QSize kPicture(720, 320);

struct Case {
    const char* name;
    std::function<void(LetteringSettings&)> set;
};

const Case kCases[] = {
    {"default", [](LetteringSettings&) {}},
    {"slope 45", [](LetteringSettings& s) { s.slope = 45; }},
    {"trail -100", [](LetteringSettings& s) { s.trail = -100; }},
    {"bold italic underline", [](LetteringSettings& s) { s.bold = s.italic = s.underline = true; }},
    {"every effect",
     [](LetteringSettings& s) {
         s.outline = 6;
         s.outlineColour = RGB(200, 0, 0);
         s.trailEndColour = RGB(0, 90, 200);
         s.fade = 60;
         s.spacing = 10;
     }},
    {"outline around the face",
     [](LetteringSettings& s) {
         s.outline = 4;
         s.outlineAround = OutlineAround::Face;
         s.underline = true;
     }},
    {"soft shadow",
     [](LetteringSettings& s) {
         s.shadowBlur = 14;
         s.shadowColour = RGB(0, 0, 160);
         s.shadowX = 10;
         s.shadowY = 6;
     }},
    {"glow around the face, gradient face",
     [](LetteringSettings& s) {
         s.glow = 8;
         s.glowColour = RGB(255, 40, 0);
         s.glowAround = OutlineAround::Face;
         s.faceColour = RGB(200, 0, 0);
         s.faceGradientColour = RGB(0, 60, 220);
         s.faceGradientAngle = 300;
     }},
    {"every soft effect over every effect",
     [](LetteringSettings& s) {
         s.outline = 4;
         s.outlineColour = RGB(200, 0, 0);
         s.trailEndColour = RGB(0, 90, 200);
         s.fade = 60;
         s.shadowBlur = 10;
         s.glow = 12;
         s.glowSpread = 60;
         s.faceGradientColour = RGB(250, 220, 0);
     }},
    {"arc 180", [](LetteringSettings& s) { s.arc = 180; }},
    {"arc -240 every effect underline slope 30",
     [](LetteringSettings& s) {
         s.arc = -240;
         s.slope = 30;
         s.underline = true;
         s.outline = 6;
         s.outlineColour = RGB(200, 0, 0);
         s.trailEndColour = RGB(0, 90, 200);
         s.fade = 60;
         s.spacing = 10;
     }},
    {"trail scale 50", [](LetteringSettings& s) { s.trailScale = 50; }},
    {"trail scale 30 every effect slope 30",
     [](LetteringSettings& s) {
         s.trailScale = 30;
         s.trail = 100;
         s.slope = 30;
         s.outline = 4;
         s.outlineColour = RGB(200, 0, 0);
         s.trailEndColour = RGB(0, 90, 200);
         s.fade = 60;
         s.underline = true;
     }},
};

LetteringSettings SettingsOf(const Case& c) {
    LetteringSettings s;
    s.text = QStringLiteral("Rovedaru");
    s.face = QStringLiteral("Liberation Sans");
    c.set(s);
    return s;
}

// The file drawn by the other program at `zoom`, over white.
QImage Rasterise(const QByteArray& file, bool pdf, int zoom) {
    QTemporaryDir dir;
    const QString in = dir.filePath(pdf ? "in.pdf" : "in.svg");
    const QString out = dir.filePath("out.png");
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size()) return {};
    f.close();
    QProcess p;
    if (pdf)
        p.start("pdftoppm",
                {"-r", QString::number(96 * zoom), "-png", "-singlefile", in, dir.filePath("out")});
    else
        p.start("rsvg-convert", {"--zoom", QString::number(zoom), "-b", "white", "-o", out, in});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

// What `tool` prints for the PDF `file`, run with `arguments` before the
// file's name (and `after` it).
QString PdfTool(const QString& tool, const QByteArray& file, const QStringList& arguments = {},
                const QStringList& after = {}) {
    QTemporaryDir dir;
    const QString in = dir.filePath("in.pdf");
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size()) return {};
    f.close();
    QProcess p;
    p.start(tool, arguments + QStringList{in} + after);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << ": " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Well-formed XML with an svg root element.
bool WellFormedSvg(const QByteArray& svg) {
    QXmlStreamReader reader(svg);
    bool root = false;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && !root)
            root = reader.name() == QLatin1String("svg");
    return root && !reader.hasError();
}

bool Ink(QRgb p) { return std::max({255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p)}) >= 40; }

struct Agreement {
    QRect passBox, fileBox;
    double inkShared = 0;  // of the pixels inked in either, the part inked in both
    double colourOff = 0;  // the mean difference of a channel where both are inked
};

Agreement Compare(const QImage& pass, const QImage& file) {
    Agreement a;
    long either = 0, both = 0;
    const int w = std::min(pass.width(), file.width()), h = std::min(pass.height(), file.height());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool p = Ink(pass.pixel(x, y)), f = Ink(file.pixel(x, y));
            if (p) a.passBox |= QRect(x, y, 1, 1);
            if (f) a.fileBox |= QRect(x, y, 1, 1);
            either += p || f;
            both += p && f;
            if (p && f) {
                const QRgb a1 = pass.pixel(x, y), b1 = file.pixel(x, y);
                a.colourOff += std::abs(qRed(a1) - qRed(b1)) + std::abs(qGreen(a1) - qGreen(b1)) +
                               std::abs(qBlue(a1) - qBlue(b1));
            }
        }
    }
    a.inkShared = either ? double(both) / double(either) : 1.0;
    a.colourOff = both ? a.colourOff / double(3 * both) : 0.0;
    return a;
}

bool Within(const QRect& a, const QRect& b, int pixels) {
    return std::abs(a.left() - b.left()) <= pixels && std::abs(a.top() - b.top()) <= pixels &&
           std::abs(a.right() - b.right()) <= pixels && std::abs(a.bottom() - b.bottom()) <= pixels;
}

// At 1x the file holds the pass's own layout; at 4x, written with the pass's
// scale of 4 it holds the layout of the pass at that scale. Drawn at their
// own size they agree with the pass to the pixel but for hinting.
TEST(VectorOutput, OtherProgramsDrawTheFilesWhereThePassDrawsTheLettering) {
    for (const char* tool : {"rsvg-convert", "pdftoppm"})
        ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is not installed";
    const Bitmap white(kPicture.width(), kPicture.height());
    for (const Case& c : kCases) {
        const LetteringSettings s = SettingsOf(c);
        for (const int scale : {1, 4}) {
            const QImage pass =
                RenderSettings(s, white, scale).image().convertToFormat(QImage::Format_RGB32);
            const VectorScene scene = VectorSettings(s, white, scale);
            for (const bool pdf : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << (pdf ? " PDF" : " SVG") << " x" << scale);
                const QByteArray file = pdf ? EncodePdf(scene) : EncodeSvg(scene);
                if (!pdf) {
                    EXPECT_TRUE(WellFormedSvg(file));
                }
                const QImage drawn = Rasterise(file, pdf, 1);
                ASSERT_FALSE(drawn.isNull());
                EXPECT_LE(std::abs(drawn.width() - pass.width()), 1);
                EXPECT_LE(std::abs(drawn.height() - pass.height()), 1);
                const Agreement a = Compare(pass, drawn);
                std::cout << c.name << (pdf ? " PDF" : " SVG") << " x" << scale << ": "
                          << file.size() << " bytes, ink shared " << a.inkShared
                          << ", colour off by " << a.colourOff << '\n';
                EXPECT_TRUE(Within(a.passBox, a.fileBox, 1))
                    << a.passBox.left() - a.fileBox.left() << ' '
                    << a.passBox.top() - a.fileBox.top() << ' '
                    << a.passBox.right() - a.fileBox.right() << ' '
                    << a.passBox.bottom() - a.fileBox.bottom();
                EXPECT_GE(a.inkShared, 0.97);
                EXPECT_LE(a.colourOff, pdf ? 8.0 : 3.0);
            }
        }
    }
}

// Under the lettering: nothing, a rectangle of a plain colour, or the
// picture embedded; on a two-colour picture the layers are black or white.
TEST(VectorOutput, WhatLiesUnderTheLetteringIsWrittenAsItIs) {
    const LetteringSettings s = SettingsOf(kCases[0]);
    const QSize size(kPicture);
    Bitmap clear(size.width(), size.height(), PixelFormat::Transparent);
    Bitmap plain(size.width(), size.height());
    plain.canvas().setBrushColor(RGB(20, 120, 60));
    plain.canvas().FillRect(QRect(QPoint(0, 0), size));
    QImage gradient(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) gradient.setPixel(x, y, qRgb(x / 3, y / 2, 200));
    const Bitmap picture(gradient);
    Bitmap mono = picture;
    mono.setPixelFormat(PixelFormat::Mono);

    const QByteArray none = EncodeSvg(VectorSettings(s, clear));
    EXPECT_FALSE(none.contains("<rect x=\"0\"") || none.contains("<image"));
    const QByteArray colour = EncodeSvg(VectorSettings(s, plain));
    EXPECT_TRUE(
        colour.contains("<rect x=\"0\" y=\"0\" width=\"720\" height=\"320\" fill=\"#14783c\"/>"));
    EXPECT_FALSE(colour.contains("<image"));
    const QByteArray shown = EncodeSvg(VectorSettings(s, picture));
    EXPECT_TRUE(shown.contains("<image x=\"0\" y=\"0\" width=\"720\" height=\"320\""));
    // Drawn again, the picture is the backdrop to the pixel away from the ink.
    const QImage drawn = Rasterise(shown, false, 1);
    const QImage pass = RenderSettings(s, picture).image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(drawn.size(), pass.size());
    EXPECT_EQ(drawn.pixel(5, 5), pass.pixel(5, 5));
    EXPECT_EQ(drawn.pixel(700, 300), pass.pixel(700, 300));

    const VectorScene two = VectorSettings(s, mono);
    for (const VectorScene::Layer& l : two.layers) {
        EXPECT_TRUE(l.colour == clBlack || l.colour == clWhite) << l.colour;
        EXPECT_EQ(l.opacity, 255);
    }
}

// The file grows with the glyphs and the layers, not with their product.
TEST(VectorOutput, EachGlyphOutlineIsWrittenOnce) {
    LetteringSettings s = SettingsOf(kCases[0]);
    s.size = 200;
    s.trail = 100;
    const Bitmap white(2000, 700);
    const VectorScene scene = VectorSettings(s, white);
    const QByteArray svg = EncodeSvg(scene), pdf = EncodePdf(scene);
    std::cout << "size 200, trail 100: SVG " << svg.size() << " bytes, PDF " << pdf.size()
              << " bytes\n";
    EXPECT_EQ(svg.count("<path "), 8);                  // R o v e d a r u
    EXPECT_EQ(svg.count("xlink:href=\"#text\""), 103);  // layers -1..100 and the face
    EXPECT_LT(svg.size(), 200 * 1024);
    EXPECT_LT(pdf.size(), 200 * 1024);
}

// The files of the 1x picture drawn four times as large: the SVG and the
// PDF agree with each other, and stay where the pass at a scale of 4 draws,
// but for that pass's own layout of a font four times as high (its sizes and
// advances rounded anew): up to 4 pixels of the 1x picture.
TEST(VectorOutput, FilesDrawnLargerStayWhereTheScaledPassDraws) {
    const Bitmap white(kPicture.width(), kPicture.height());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const LetteringSettings s = SettingsOf(c);
        const QImage pass =
            RenderSettings(s, white, 4).image().convertToFormat(QImage::Format_RGB32);
        const VectorScene scene = VectorSettings(s, white);
        const QImage svg = Rasterise(EncodeSvg(scene), false, 4);
        const QImage pdf = Rasterise(EncodePdf(scene), true, 4);
        ASSERT_FALSE(svg.isNull() || pdf.isNull());
        const Agreement files = Compare(svg, pdf);
        EXPECT_TRUE(Within(files.passBox, files.fileBox, 4));
        EXPECT_GE(files.inkShared, 0.97);
        const Agreement a = Compare(pass, svg);
        std::cout << c.name << ": the 1x files at 4x share " << files.inkShared
                  << " of their ink, and " << a.inkShared << " with the pass at 4x\n";
        EXPECT_TRUE(Within(a.passBox, a.fileBox, 4 * 4));
        EXPECT_GE(a.inkShared, 0.8);
    }
}

// The SVG file at `svg` as a headless Chromium draws it in a window of `size`.
QImage ChromiumShot(const QString& svg, QSize size) {
    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty()) {
        ADD_FAILURE() << "chromium is not installed";
        return {};
    }
    QTemporaryDir dir;
    const QString shot = dir.filePath("shot.png");
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    p.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                       "--no-first-run", "--user-data-dir=" + dir.filePath("profile"),
                       QStringLiteral("--window-size=%1,%2").arg(size.width()).arg(size.height()),
                       "--screenshot=" + shot, QUrl::fromLocalFile(svg).toString()});
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << "chromium did not finish";
        return {};
    }
    return QImage(shot).convertToFormat(QImage::Format_RGB32);
}

// A web browser draws the SVG the program writes as the pass draws the
// lettering.
TEST(VectorOutput, ChromiumDrawsTheSvgTheProgramWrites) {
    const Bitmap white(kPicture.width(), kPicture.height());
    LetteringSettings s = SettingsOf(kCases[0]);
    s.outline = 3;
    s.fade = 50;
    QTemporaryDir dir;
    const QString svg = dir.filePath("lettering.svg");
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(
        ROVEDARU_PROGRAM,
        {"render", "--text", s.text, "--face", s.face, "--outline", "3", "--fade", "50",
         "--picture", QStringLiteral("%1x%2").arg(kPicture.width()).arg(kPicture.height()), "-o",
         svg});
    ASSERT_TRUE(program.waitForFinished(60000) && program.exitCode() == 0);
    const QImage drawn = ChromiumShot(svg, kPicture);
    ASSERT_FALSE(drawn.isNull());
    const Agreement a =
        Compare(RenderSettings(s, white).image().convertToFormat(QImage::Format_RGB32), drawn);
    std::cout << "Chromium: ink shared " << a.inkShared << ", colour off by " << a.colourOff
              << '\n';
    EXPECT_TRUE(Within(a.passBox, a.fileBox, 1));
    EXPECT_GE(a.inkShared, 0.97);
    EXPECT_LE(a.colourOff, 3.0);
}

bool Yellow(QRgb p) { return qRed(p) >= 200 && qGreen(p) >= 150 && qBlue(p) <= 100; }
bool Bluish(QRgb p) { return qBlue(p) - qRed(p) >= 50 && qBlue(p) - qGreen(p) >= 30; }
bool Red(QRgb p) { return qRed(p) >= 180 && qGreen(p) <= 80 && qBlue(p) <= 80; }

int Count(const QImage& image, const QRect& area, bool (*kind)(QRgb)) {
    int n = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += kind(image.pixel(x, y));
    return n;
}

// Of a lettering "A" and an emoji: the emoji's own yellow where the face
// shows it, the trail's blue beside it to the right (which only the
// emoji's trail reaches), and the outline's red around its right half.
struct EmojiPixels {
    int face = 0, trail = 0, ring = 0;
};

struct EmojiAreas {
    QRect face, beside, ring;
    double pictureArea = 0;  // of the emoji's picture, in pixels
};

EmojiAreas AreasOf(const VectorScene& scene) {
    const TextPicture& emoji = scene.text.pictures.at(0);
    const VectorScene::Layer& face = scene.layers.back();
    EmojiAreas a;
    const QTransform turned = emoji.place * QTransform().rotate(-scene.turn);
    a.face = turned.mapRect(QRectF(emoji.image.rect())).toAlignedRect().translated(face.at);
    a.pictureArea =
        std::abs(emoji.place.determinant()) * emoji.image.width() * emoji.image.height();
    // The layer farthest from the face: the trail's far end.
    QPoint far = face.at;
    for (const auto* layers : {&scene.group, &scene.layers})
        for (const VectorScene::Layer& l : *layers)
            if ((l.at - face.at).manhattanLength() > (far - face.at).manhattanLength()) far = l.at;
    const QRect end = a.face.translated(far - face.at);
    a.beside = QRect(QPoint(a.face.right() + 1, a.face.top()), end.bottomRight());
    const int m = scene.outline + 2;
    a.ring = QRect(QPoint(a.face.center().x(), a.face.top() - m),
                   QPoint(end.right() + m, end.bottom() + m));
    return a;
}

EmojiPixels CountPixels(const QImage& image, const EmojiAreas& a) {
    return {Count(image, a.face, Yellow), Count(image, a.beside, Bluish),
            Count(image, a.ring, Red)};
}

// A glyph in colour is a picture in the files as in the pass: the face shows
// it in its own colours, every other layer its silhouette in the layer's
// colour (the outline's grown), in a plain trail as in a fading one, as
// rsvg-convert, Chromium and pdftoppm draw them.
TEST(VectorOutput, GlyphsInColourKeepTheirColoursInTheFaceAndTheTrailTakesTheirSilhouettes) {
    const Bitmap white(kPicture.width(), kPicture.height());
    const struct {
        const char* name;
        std::function<void(LetteringSettings&)> set;
    } cases[] = {
        {"trail", [](LetteringSettings&) {}},
        {"outline",
         [](LetteringSettings& s) {
             s.outline = 3;
             s.outlineColour = RGB(220, 0, 0);
         }},
        {"slope", [](LetteringSettings& s) { s.slope = 30; }},
        {"fading trail with an outline",
         [](LetteringSettings& s) {
             s.fade = 60;
             s.outline = 3;
             s.outlineColour = RGB(220, 0, 0);
         }},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LetteringSettings s;
        s.text = QString::fromUcs4(U"A\U0001F600");
        s.face = QStringLiteral("DejaVu Sans");
        s.trail = 80;
        s.trailColour = RGB(30, 60, 200);
        c.set(s);
        const VectorScene scene = VectorSettings(s, white);
        ASSERT_EQ(scene.text.pictures.size(), 1u) << "no face in colour has the emoji";
        EXPECT_TRUE(scene.layers.back().ownColours);
        const EmojiAreas areas = AreasOf(scene);
        ASSERT_GE(areas.beside.width(), 10);

        const EmojiPixels pass = CountPixels(
            RenderSettings(s, white).image().convertToFormat(QImage::Format_RGB32), areas);
        // The pass itself: the emoji in its colours over a trail of its blue
        // silhouettes, and with an outline, red around them.
        EXPECT_GE(pass.face, areas.pictureArea / 3);
        EXPECT_GE(pass.trail, 400);
        if (s.outline > 0) {
            EXPECT_GE(pass.ring, 150);
        }

        const QByteArray svg = EncodeSvg(scene), pdf = EncodePdf(scene);
        EXPECT_TRUE(WellFormedSvg(svg));
        const QString svgPath = dir.filePath(QStringLiteral("emoji-%1.svg").arg(s.fade));
        QFile f(svgPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(svg) == svg.size());
        f.close();
        const struct {
            const char* by;
            QImage drawn;
        } drawings[] = {
            {"rsvg-convert", Rasterise(svg, false, 1)},
            {"Chromium", ChromiumShot(svgPath, kPicture)},
            {"pdftoppm", Rasterise(pdf, true, 1)},
        };
        for (const auto& d : drawings) {
            SCOPED_TRACE(d.by);
            ASSERT_FALSE(d.drawn.isNull());
            const EmojiPixels got = CountPixels(d.drawn, areas);
            std::cout << c.name << ", " << d.by << ": yellow " << got.face << " (pass " << pass.face
                      << "), blue beside " << got.trail << " (" << pass.trail << "), red around "
                      << got.ring << " (" << pass.ring << ")\n";
            EXPECT_NEAR(got.face, pass.face, pass.face * 0.03);
            EXPECT_NEAR(got.trail, pass.trail, pass.trail * 0.05);
            EXPECT_NEAR(got.ring, pass.ring, pass.ring * 0.1 + 10);
        }
    }
}

// The same emoji twice is one image in the file; another is one more. Text
// without glyphs in colour has neither images nor masks.
TEST(VectorOutput, EachPictureIsEmbeddedOnce) {
    const Bitmap white(kPicture.width(), kPicture.height());
    const auto scene = [&](const char32_t* text, int outline) {
        LetteringSettings s;
        s.text = QString::fromUcs4(text);
        s.face = QStringLiteral("DejaVu Sans");
        s.outline = outline;
        return VectorSettings(s, white);
    };
    const auto pdfImages = [](const VectorScene& sc) {
        return EncodePdf(sc).count("/Subtype /Image");
    };
    for (const int outline : {0, 3}) {
        SCOPED_TRACE(outline);
        const VectorScene one = scene(U"A\U0001F600", outline);
        const VectorScene twice = scene(U"A\U0001F600\U0001F600", outline);
        const VectorScene two = scene(U"\U0001F600A\U0001F60E\U0001F600", outline);
        ASSERT_EQ(twice.text.pictures.size(), 2u);
        ASSERT_EQ(two.text.pictures.size(), 3u);
        for (const auto& [sc, images] :
             {std::pair{&one, 1}, std::pair{&twice, 1}, std::pair{&two, 2}}) {
            const QByteArray svg = EncodeSvg(*sc);
            EXPECT_EQ(svg.count("<image "), images);
            EXPECT_EQ(svg.count("data:image/png;base64,"), images);
        }
        // In the PDF an image and its alpha, and with an outline its grown
        // silhouette (and cairo's alpha of that).
        const qsizetype each = pdfImages(one);
        EXPECT_EQ(each, outline > 0 ? 4 : 2);
        EXPECT_EQ(pdfImages(twice), each);
        EXPECT_EQ(pdfImages(two), 2 * each);
    }
    const QByteArray plain = EncodeSvg(scene(U"AB", 3));
    EXPECT_FALSE(plain.contains("<image") || plain.contains("<mask"));
    EXPECT_EQ(EncodePdf(scene(U"AB", 3)).count("/Subtype /Image"), 0);
}

// A reader finds the text in the PDF, once, however many layers draw it:
// plain, in a style the face is made to take, shaped, on two lines, and
// with every effect. The face's glyphs are written as the face's own font.
TEST(VectorOutput, ReadersFindTheTextInThePdf) {
    ASSERT_FALSE(QStandardPaths::findExecutable("pdftotext").isEmpty());
    const Bitmap white(kPicture.width(), kPicture.height());
    const struct {
        const char* name;
        const char* face;
        QString text;
        std::function<void(LetteringSettings&)> set;
    } cases[] = {
        {"Latin", "Liberation Sans", QStringLiteral("Rovedaru"), [](LetteringSettings&) {}},
        {"Latin, every effect", "Liberation Sans", QStringLiteral("Rovedaru"), kCases[4].set},
        {"Cyrillic, bold italic, outline", "Liberation Serif", QStringLiteral("Привет, мир"),
         [](LetteringSettings& s) {
             s.bold = s.italic = true;
             s.outline = 3;
         }},
        {"Arabic", "DejaVu Sans", QStringLiteral("مرحبا بالعالم"), [](LetteringSettings&) {}},
        {"Arabic with marks", "DejaVu Sans", QStringLiteral("مَرْحَبًا"), [](LetteringSettings&) {}},
        {"Latin with marks", "DejaVu Sans", QString::fromUcs4(U"Cafe\u0301 nai\u0308ve"),
         [](LetteringSettings&) {}},
        {"two lines", "Liberation Sans", QStringLiteral("Две\nstrokes"), [](LetteringSettings&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LetteringSettings s;
        s.text = c.text;
        s.face = QString::fromLatin1(c.face);
        s.trail = 40;
        c.set(s);
        const QByteArray pdf = EncodePdf(VectorSettings(s, white));
        QString read = PdfTool("pdftotext", pdf, {"-nopgbrk"}, {"-"});
        // Bidi embedding marks around a right-to-left line are the reader's own.
        read.remove(QChar(0x202B)).remove(QChar(0x202C));
        const QString text = QString(c.text).replace('\n', ' ').simplified();
        if (std::string(c.name) != "Arabic with marks") {
            EXPECT_EQ(read.simplified(), text);
        } else {
            // pdftotext sets the marks, which the face places above and
            // below their letters, as words of their own: every character
            // is read, in an order of its own.
            const auto characters = [](QString t) {
                t.remove(' ').remove('\n');
                std::sort(t.begin(), t.end());
                return t;
            };
            EXPECT_EQ(characters(read), characters(text));
        }
        EXPECT_TRUE(PdfTool("pdffonts", pdf).contains("TrueType"));
    }
}

// A face cairo cannot open is written as the shapes' own font, which draws
// the same and reads the same letters.
TEST(VectorOutput, AFaceCairoCannotOpenIsWrittenAsShapes) {
    const Bitmap white(kPicture.width(), kPicture.height());
    const LetteringSettings s = SettingsOf(kCases[0]);
    VectorScene scene = VectorSettings(s, white);
    const QImage own = Rasterise(EncodePdf(scene), true, 1);
    for (TextGlyphs::Source& source : scene.text.sources)
        source.file = QStringLiteral("/nonexistent/face.ttf");
    const QByteArray pdf = EncodePdf(scene);
    const QString fonts = PdfTool("pdffonts", pdf);
    EXPECT_FALSE(fonts.contains("TrueType"));
    EXPECT_TRUE(fonts.contains("Type 3"));
    // The shapes' glyphs advance by nothing, each placed on its own: a
    // reader sets them apart.
    EXPECT_EQ(PdfTool("pdftotext", pdf, {"-nopgbrk"}, {"-"}).simplified().remove(' '), s.text);
    const Agreement a = Compare(own, Rasterise(pdf, true, 1));
    EXPECT_GE(a.inkShared, 0.97);
    EXPECT_LE(a.colourOff, 4.0);
}

// Drawn by pdftoppm, a fading trail fades as the pass fades it.
TEST(VectorOutput, TheFadingTrailFadesAsInThePass) {
    const Bitmap white(kPicture.width(), kPicture.height());
    for (const int fade : {30, 60, 100}) {
        SCOPED_TRACE(fade);
        LetteringSettings s = SettingsOf(kCases[0]);
        s.trail = 100;
        s.fade = fade;
        const QImage pass = RenderSettings(s, white).image().convertToFormat(QImage::Format_RGB32);
        const QImage drawn = Rasterise(EncodePdf(VectorSettings(s, white)), true, 1);
        ASSERT_FALSE(drawn.isNull());
        const Agreement a = Compare(pass, drawn);
        std::cout << "fade " << fade << ": ink shared " << a.inkShared << ", colour off by "
                  << a.colourOff << '\n';
        EXPECT_GE(a.inkShared, 0.97);
        EXPECT_LE(a.colourOff, 3.0);
    }
}

// The document's title is the text, its lines run together, and its creator
// the program.
TEST(VectorOutput, ThePdfIsTitledWithTheText) {
    LetteringSettings s = SettingsOf(kCases[0]);
    s.text = QStringLiteral("Две\nстроки");
    const QString info = PdfTool("pdfinfo", EncodePdf(VectorSettings(s, Bitmap(400, 200))));
    EXPECT_TRUE(info.contains(QRegularExpression("Title: +Две строки\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Creator: +Rovedaru\n"))) << info.toStdString();
}

// The look set in the finished document changes nothing else of it: it
// draws the same, keeps cairo's title, creator and fonts, and reads the
// same text.
TEST(VectorOutput, TheKeptLookChangesNothingDrawn) {
    LetteringSettings s = SettingsOf(kCases[0]);
    s.text = QStringLiteral("Две\nстроки");
    VectorScene scene = VectorSettings(s, Bitmap(400, 200));
    ASSERT_FALSE(scene.settings.isEmpty());
    const QByteArray kept = EncodePdf(scene);
    scene.settings.clear();
    const QByteArray plain = EncodePdf(scene);
    EXPECT_NE(kept, plain);
    const QImage drawn = Rasterise(kept, true, 1);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_TRUE(drawn == Rasterise(plain, true, 1));
    const QString info = PdfTool("pdfinfo", kept);
    EXPECT_TRUE(info.contains(QRegularExpression("Title: +Две строки\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Creator: +Rovedaru\n"))) << info.toStdString();
    // The fonts but for their objects' numbers, which change when it is written again.
    const auto fonts = [](const QByteArray& pdf) {
        return PdfTool("pdffonts", pdf)
            .remove(QRegularExpression(" +\\d+ +\\d+$", QRegularExpression::MultilineOption));
    };
    EXPECT_TRUE(fonts(kept).contains("TrueType"));
    EXPECT_EQ(fonts(kept), fonts(plain));
    EXPECT_EQ(PdfTool("pdftotext", kept, {"-nopgbrk"}, {"-"}),
              PdfTool("pdftotext", plain, {"-nopgbrk"}, {"-"}));
}

// A picture under the lettering is marked to be drawn pixel for pixel, not
// smoothed, as pdfimages reads its dictionary. (pdftoppm draws a picture
// of single pixels at its own size a little blurred either way.)
TEST(VectorOutput, ThePictureUnderTheLetteringIsNotSmoothed) {
    QImage checker(QSize(240, 120), QImage::Format_RGB32);
    for (int y = 0; y < checker.height(); ++y)
        for (int x = 0; x < checker.width(); ++x)
            checker.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 90));
    const QByteArray pdf = EncodePdf(VectorSettings(SettingsOf(kCases[0]), Bitmap(checker)));
    EXPECT_FALSE(pdf.contains("/Interpolate true"));
    // page num type width height color comp bpc enc interp ...
    const QStringList rows = PdfTool("pdfimages", pdf, {"-list"}).split('\n').mid(2);
    int images = 0;
    for (const QString& row : rows) {
        const QStringList cells = row.simplified().split(' ');
        if (cells.size() < 10 || cells[3] != "240" || cells[4] != "120") continue;
        ++images;
        EXPECT_EQ(cells[9], "no") << row.toStdString();
    }
    EXPECT_GE(images, 1);
}

TEST(VectorOutput, OddTextIsWrittenAndReadBack) {
    const Bitmap white(400, 120);
    const struct {
        const char* name;
        QString text;
    } texts[] = {
        {"a character no face has", QString::fromUcs4(U"A\U0010FFFDB")},
        {"2,000 characters", QString(2000, QChar('W'))},
        {"right to left", QStringLiteral("שלום עולם مرحبا")},
        {"nothing", QString()},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        LetteringSettings s;
        s.text = t.text;
        s.size = 20;
        const VectorScene scene = VectorSettings(s, white);
        EXPECT_TRUE(WellFormedSvg(EncodeSvg(scene)));
        for (const bool pdf : {false, true}) {
            const QImage drawn = Rasterise(pdf ? EncodePdf(scene) : EncodeSvg(scene), pdf, 1);
            EXPECT_EQ(drawn.size(), white.size());
        }
    }
}

}  // namespace
}  // namespace rovedaru
