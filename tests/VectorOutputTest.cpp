// SPDX-License-Identifier: GPL-3.0-or-later
// The lettering written as SVG and PDF, drawn again by programs of other
// makers (rsvg-convert and pdftoppm), lands where the pass draws it: the same
// ink box and the same inked pixels, but for the edges that hinting moves.
#include "formats/PdfWriter.h"
#include "formats/SvgWriter.h"
#include "render/LetteringSettings.h"
#include "render/SettingsPass.h"
#include "render/SettingsTable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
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
                // The SVG's fading trail is exact; the PDF's shows its own
                // layers through one another (cairo has no knockout group).
                if (!pdf || s.fade == 0) {
                    EXPECT_LE(a.colourOff, pdf ? 8.0 : 3.0);
                }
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

// A web browser draws the SVG the program writes as the pass draws the
// lettering.
TEST(VectorOutput, ChromiumDrawsTheSvgTheProgramWrites) {
    const QString chromium = QStandardPaths::findExecutable("chromium");
    ASSERT_FALSE(chromium.isEmpty()) << "chromium is not installed";
    const Bitmap white(kPicture.width(), kPicture.height());
    LetteringSettings s = SettingsOf(kCases[0]);
    s.outline = 3;
    s.fade = 50;
    QTemporaryDir dir;
    const QString svg = dir.filePath("lettering.svg"), shot = dir.filePath("shot.png");
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(
        ROVEDARU_PROGRAM,
        {"render", "--text", s.text, "--face", s.face, "--outline", "3", "--fade", "50",
         "--picture", QStringLiteral("%1x%2").arg(kPicture.width()).arg(kPicture.height()), "-o",
         svg});
    ASSERT_TRUE(program.waitForFinished(60000) && program.exitCode() == 0);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    p.start(chromium,
            {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--no-first-run",
             "--user-data-dir=" + dir.filePath("profile"),
             QStringLiteral("--window-size=%1,%2").arg(kPicture.width()).arg(kPicture.height()),
             "--screenshot=" + shot, QUrl::fromLocalFile(svg).toString()});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QImage drawn(shot);
    ASSERT_FALSE(drawn.isNull());
    const Agreement a =
        Compare(RenderSettings(s, white).image().convertToFormat(QImage::Format_RGB32),
                drawn.convertToFormat(QImage::Format_RGB32));
    std::cout << "Chromium: ink shared " << a.inkShared << ", colour off by " << a.colourOff
              << '\n';
    EXPECT_TRUE(Within(a.passBox, a.fileBox, 1));
    EXPECT_GE(a.inkShared, 0.97);
    EXPECT_LE(a.colourOff, 3.0);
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
