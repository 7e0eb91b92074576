// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Bitmap.h"
#include "platform/FontMatcher.h"
#include "render/FaceNames.h"
#include "render/FaceSubstitutes.h"

#include <fontconfig/fontconfig.h>
#include "TestNames.h"

#include <gtest/gtest.h>

#include <ostream>

namespace rovedaru {
namespace {

// Each face choice is run through matching, measuring and drawing, to show that its list name
// leads to the chosen substitute and gives text of the asked size, weight and slant. The
// substitutes are registered once for the suite, then SetUp skips a choice whose substitute is not
// installed. The drawing tests build one description and measure what Draw puts on a bitmap. A
// last test, outside the fixture, checks that the choices cover the list of names.
class FaceList : public testing::TestWithParam<FaceChoice> {
protected:
    static void SetUpTestSuite() { RegisterFaceSubstitutes(); }

    void SetUp() override {
        const FaceChoice& c = GetParam();
        // The match is asked for by the substitute's own name, so an answer without that name
        // means another family stood in for it.
        if (!MatchFont(c.substitute, false, false)
                 .families.contains(QString::fromUtf8(c.substitute)))
            GTEST_SKIP() << c.substitute << " is missing: install " << c.package;
    }

    // The default text in this face, black on white.
    static Bitmap Draw(const LOGFONT& lf) {
        Bitmap b(900, 260);
        b.canvas().setBrushStyle(BrushStyle::Clear);
        b.canvas().setFont(Font::Create(lf));
        b.canvas().setFontColor(clBlack);
        b.canvas().TextOut(20, 40, QStringLiteral("Введите текст"));
        return b;
    }
    // Stem weight: fully inked pixels per pixel of the text's width.
    static double Density(const LOGFONT& lf) {
        // Antialiased edge pixels are not pure black and so do not count. Dividing by the text's
        // width keeps a bold face from scoring higher merely for being wider.
        const Bitmap b = Draw(lf);
        int solid = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) solid += b.pixel(x, y) == clBlack;
        return double(solid) /
               Font::Create(lf)->TextExtent(QStringLiteral("Введите текст")).width();
    }
    static int Ink(const Bitmap& b) {
        int ink = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) ink += 255 - GetGValue(b.pixel(x, y));
        return ink;
    }
    static LOGFONT Describe(const char* name) {
        LOGFONT lf;
        // The cell height and average width that the font builder gives at its defaults: 32 + 70
        // and 25 + 5.
        lf.lfHeight = 102;
        lf.lfWidth = 30;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfPitchAndFamily = 111;
        lf.setFaceName(QString::fromUtf8(name));
        return lf;
    }
};

TEST_P(FaceList, NameResolvesToItsChosenFamily) {
    const FaceChoice& c = GetParam();
    const QStringList families = MatchFont(QString::fromUtf8(c.name), false, false).families;
    EXPECT_TRUE(families.contains(QString::fromUtf8(c.substitute)))
        << c.name << " gave " << families.join(", ").toStdString();
}

TEST_P(FaceList, DrawsTheTextSizedByTheCellHeight) {
    const LOGFONT lf = Describe(GetParam().name);
    const auto font = Font::Create(lf);
    EXPECT_LE(std::abs(font->metrics().tmHeight - lf.lfHeight), 1);
    EXPECT_EQ(font->TextExtent(QStringLiteral("Введите текст")).height(), font->metrics().tmHeight);
    EXPECT_EQ(font->metrics().tmAveCharWidth, lf.lfWidth);
    // As much ink as 500 wholly black pixels, so blank or nearly blank output fails.
    EXPECT_GT(Ink(Draw(lf)), 255 * 500);
}

TEST_P(FaceList, BoldIsHeavierAndItalicSlants) {
    // At the faces' own widths: forcing one average width narrows a bold
    // face, which is the sizing rule, not its weight.
    LOGFONT regular = Describe(GetParam().name);
    regular.lfWidth = 0;
    LOGFONT bold = regular, italic = regular;
    bold.lfWeight = 1000;
    italic.lfItalic = 1;
    const FontMatch plain = MatchFont(regular.faceName(), false, false);
    // A face that is already black or italic has nothing heavier or more slanted.
    if (plain.weight < FC_WEIGHT_BLACK) {
        EXPECT_GT(Density(bold), Density(regular) * 1.05);
    }
    if (!plain.italicFace) {
        // This shows only that the italic drawing differs, not by what angle it leans.
        EXPECT_NE(Draw(italic).image(), Draw(regular).image());
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, FaceList, testing::ValuesIn(FaceChoices()),
                         [](const testing::TestParamInfo<FaceChoice>& info) {
                             return test::TestName(info.param.name);
                         });

TEST(FaceListChoices, CoverEveryNameOfTheList) {
    // The check runs one way: a name without a choice fails, a choice for an unlisted name passes.
    for (const QString& name : FaceNames()) {
        const auto& choices = FaceChoices();
        EXPECT_TRUE(std::any_of(choices.begin(), choices.end(), [&](const FaceChoice& c) {
            return name == QString::fromUtf8(c.name);
        })) << name.toStdString();
    }
}

}  // namespace
}  // namespace rovedaru
