// SPDX-License-Identifier: GPL-3.0-or-later
// The render pass onto a transparent backdrop: the lettering alone, which laid
// over a picture gives what the pass draws on that picture.
#include "ImageCompare.h"
#include "TestImages.h"
#include "TestNames.h"
#include "formats/PictureReaders.h"
#include "platform/TextMask.h"
#include "render/RenderPass.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace rovedaru {
namespace {

const QString kText = QStringLiteral("Введите текст");
const QSize kImage(821, 349);

enum class Backdrop { White, Plain, Photo };

Bitmap MakeBackdrop(Backdrop kind) {
    Bitmap b(kImage.width(), kImage.height());
    if (kind == Backdrop::Plain) {
        b.canvas().setBrushColor(RGB(40, 160, 90));
        b.canvas().FillRect(QRect(QPoint(0, 0), kImage));
    } else if (kind == Backdrop::Photo) {
        QFile file(QStringLiteral(ROVEDARU_TEST_DATA "/jpeg/testorig.jpg"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const Bitmap photo = DecodeJpeg(file.readAll());
        QPainter p(&b.image());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), kImage), photo.image());
    }
    return b;
}

struct PassCase {
    const char* what;
    int trail, intensity, slope;
    TColor shadow;
    bool faceOff;
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.what; }

// clang-format off
const PassCase kCases[] = {
    {"trail 0", 0, 5, 0, clGray, false},
    {"trail 33", 33, 5, 0, clGray, false},
    {"trail -33", -33, 5, 0, clGray, false},
    {"trail 100", 100, 5, 0, clGray, false},
    {"trail -100", -100, 5, 0, clGray, false},
    {"slope 28", 33, 5, 28, clGray, false},
    {"slope -45", 100, 5, -45, clGray, false},
    {"slope 90", -100, 5, 90, clGray, false},
    {"intensity 0", 33, 0, 0, RGB(0, 0, 128), false},
    {"intensity 50", 100, 50, 0, RGB(128, 0, 0), false},
    {"face off", 33, 5, 0, clGray, true},
    {"black trail", 100, 5, 0, clBlack, false},
};
// clang-format on

// Two passes with these settings over `backdrop`, as the window runs them
// (the second takes its half-layer offset from the first).
struct Passes {
    Passes(const PassCase& k, const Bitmap& backdrop, PassDrawing drawing = PassDrawing::Batched) {
        s.direction = TrailDirection::Right;
        s.trailColour = k.shadow;
        s.faceColour = kFace;
        s.slope = k.slope;
        s.text = kText;
        s.faceOff = k.faceOff;
        s.trail = k.trail;
        s.intensity = k.intensity;
        for (int pass = 0; pass < 2; ++pass) {
            trace.clear();
            (void)RenderPass(s, carry, {kImage}, &backdrop, picture, &trace, drawing);
        }
    }

    // Where the face stood: the carry is left at the layer after the trail.
    QPoint face() { return TextPosition(s, carry, kImage, picture.canvas().TextExtent(kText)); }

    static constexpr TColor kFace = RGB(200, 30, 60);
    LetteringSettings s;
    PassCarry carry;
    Bitmap picture;
    std::vector<LayerTrace> trace;
};

Bitmap Transparent() { return Bitmap(kImage.width(), kImage.height(), PixelFormat::Transparent); }

// The lettering laid over the backdrop as the toolkit lays a premultiplied
// image "over" another.
QImage LaidOver(const Bitmap& lettering, const Bitmap& backdrop) {
    QImage out = backdrop.image().copy();
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(QPoint(0, 0), lettering.image());
    return out;
}

class TransparentPass : public testing::TestWithParam<PassCase> {};

// How the layers of a pass reach each pixel.
enum Reach : uchar {
    kUntouched,
    kFullyCovered,  // by some layer: opaque from then on in both pictures
    kOneEdge,       // by one layer, partly
    kSeveralEdges,  // by several layers, each partly
};

QImage ReachOf(Passes& passes, bool faceOff) {
    const auto mask = TextMask::Get(*passes.picture.canvas().font(), kText, true);
    const QRect b = mask->bounds();
    std::vector<QPoint> places;
    for (const LayerTrace& t : passes.trace) places.push_back(t.position);
    if (!faceOff) places.push_back(passes.face());
    QImage reach(kImage, QImage::Format_Grayscale8);
    reach.fill(kUntouched);
    for (const QPoint& at : places)
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                const QPoint p = at + b.topLeft() + QPoint(x, y);
                const int cover = mask->coverage(x, y);
                if (cover == 0 || !reach.valid(p)) continue;
                uchar& r = reach.scanLine(p.y())[p.x()];
                if (cover == 255 || r == kFullyCovered)
                    r = kFullyCovered;
                else
                    r = r == kUntouched ? kOneEdge : kSeveralEdges;
            }
    return reach;
}

// `image` where `reach` is `which`, and `other` everywhere else.
QImage Only(const QImage& image, const QImage& reach, Reach which, const QImage& other) {
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    const QImage rest = other.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (reach.constScanLine(y)[x] != which) out.setPixel(x, y, rest.pixel(x, y));
    return out;
}

// A pixel some layer covers fully is opaque from then on, and the premultiplied
// blend of an opaque pixel is the opaque blend: exactly the same picture. One
// partly covering layer rounds twice, once here and once when laid over: at
// most one level apart. Where several partly covering layers meet, no
// transparent picture can follow the opaque pass: there each layer moves a
// pixel only when |colour - pixel| * coverage / 255 rounds to at least one, so
// a pixel covered thinly over and over stops short of the layer colour by an
// amount that depends on the backdrop, while laying over is linear in the
// backdrop. Those few pixels are held to a ceiling instead.
TEST_P(TransparentPass, LaidOverABackdropGivesThePassOverIt) {
    const PassCase& k = GetParam();
    Passes lettering(k, Transparent());
    ASSERT_EQ(lettering.picture.pixelFormat(), PixelFormat::Transparent);
    ASSERT_TRUE(lettering.picture.image().hasAlphaChannel());
    const QImage reach = ReachOf(lettering, k.faceOff);
    qint64 several = 0;
    for (int y = 0; y < kImage.height(); ++y)
        for (int x = 0; x < kImage.width(); ++x)
            several += reach.constScanLine(y)[x] == kSeveralEdges;

    const char* names[] = {"white", "plain", "photo"};
    for (const Backdrop kind : {Backdrop::White, Backdrop::Plain, Backdrop::Photo}) {
        const QString name = names[int(kind)];
        const Bitmap backdrop = MakeBackdrop(kind);
        const QImage expected = Passes(k, backdrop).picture.image();
        const QImage over = LaidOver(lettering.picture, backdrop);
        for (const Reach exact : {kUntouched, kFullyCovered})
            EXPECT_TRUE(test::ImagesMatch(Only(over, reach, exact, expected), expected,
                                          {.name = name + "-exact"}))
                << name.toStdString() << ", reach " << int(exact);
        EXPECT_TRUE(test::ImagesMatch(Only(over, reach, kOneEdge, expected), expected,
                                      {.tolerance = 1, .name = name + "-one"}))
            << name.toStdString();
        EXPECT_TRUE(test::ImagesMatch(
            over, expected,
            {.tolerance = 1, .allowedPixels = several / 3, .ceiling = 16, .name = name}))
            << name.toStdString();
    }
}

TEST_P(TransparentPass, LeavesUntouchedPixelsClearAndTheFaceOpaque) {
    const PassCase& k = GetParam();
    Passes lettering(k, Transparent());
    const QImage reach = ReachOf(lettering, k.faceOff);
    const auto mask = TextMask::Get(*lettering.picture.canvas().font(), kText, true);
    const QPoint face = lettering.face() + mask->bounds().topLeft();

    const QImage& image = lettering.picture.image();
    qint64 untouched = 0, notClear = 0, touchedClear = 0, faceInside = 0, faceWrong = 0;
    for (int y = 0; y < kImage.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < kImage.width(); ++x) {
            if (reach.constScanLine(y)[x] == kUntouched) {
                ++untouched;
                notClear += line[x] != 0;
            } else {
                touchedClear += qAlpha(line[x]) == 0;
            }
            const QPoint m = QPoint(x, y) - face;
            if (k.faceOff || !QRect(QPoint(0, 0), mask->bounds().size()).contains(m) ||
                mask->coverage(m.x(), m.y()) != 255)
                continue;
            ++faceInside;
            faceWrong += line[x] != ToQColor(Passes::kFace).rgb();
            faceWrong += lettering.picture.pixel(x, y) != Passes::kFace;
        }
    }
    EXPECT_GT(untouched, kImage.width() * kImage.height() / 2);
    EXPECT_EQ(notClear, 0);
    EXPECT_EQ(touchedClear, 0);
    EXPECT_EQ(faceWrong, 0);
    if (!k.faceOff) {
        EXPECT_GT(faceInside, 1000);
    }
}

// The batched pass against drawing one layer after the other, as for an
// opaque backdrop: the same picture, alpha included.
TEST_P(TransparentPass, BatchedGivesTheLayerByLayerPicture) {
    const PassCase& k = GetParam();
    const Passes batched(k, Transparent());
    const Passes layered(k, Transparent(), PassDrawing::LayerByLayer);
    EXPECT_EQ(batched.picture.image(), layered.picture.image());
    if (HasFailure()) {
        test::SaveForInspection(
            batched.picture, test::TestName(std::string("transparent_batched_") + k.what).c_str());
        test::SaveForInspection(
            layered.picture, test::TestName(std::string("transparent_layered_") + k.what).c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(TransparentBackdrop, TransparentPass, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PassCase>& info) {
                             return test::TestName(info.param.what);
                         });

}  // namespace
}  // namespace rovedaru
