// SPDX-License-Identifier: GPL-3.0-or-later
// The command line draws what the window shows: the same settings in a
// picture of the window's size give the window's picture, pixel for pixel.
#include "ImageCompare.h"
#include "RenderCommand.h"
#include "StartedForm.h"
#include "TestNames.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

namespace rovedaru {
namespace {

using test::Click;

struct WindowCase {
    const char* what;
    std::function<void(TForm1&, RenderState&)> set;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.what; }

const WindowCase kCases[] = {
    {"start", [](TForm1&, RenderState&) {}},
    {"sliders",
     [](TForm1& f, RenderState&) {
         f.TrackBar2->setPosition(-64);
         f.TrackBar3->setPosition(12);
         f.TrackBar5->setPosition(-20);
         f.TrackBar9->setPosition(60);
         f.TrackBar8->setPosition(120);
         f.TrackBar1->setPosition(30);
         f.TrackBar6->setPosition(-150);
         f.TrackBar4->setPosition(40);
     }},
    {"styles and direction",
     [](TForm1& f, RenderState&) {
         Click(f.SpeedButton9);
         Click(f.SpeedButton10);
         Click(f.SpeedButton11);
         Click(f.SpeedButton7);
         f.TrackBar2->setPosition(90);
     }},
    {"down, no face, colours, another face",
     [](TForm1& f, RenderState& s) {
         Click(f.SpeedButton8);
         Click(f.SpeedButton12);
         s.ShadowColor = RGB(200, 30, 60);
         f.ComboBox1->setCurrentIndex(9);
         f.ComboBox1Change();
         f.Edit1->setText(QStringLiteral("Другой текст"));
     }},
    {"face colour and a steep slope",
     [](TForm1& f, RenderState& s) {
         s.FaceColor = RGB(20, 120, 220);
         f.TrackBar5->setPosition(75);
         f.TrackBar2->setPosition(100);
         f.TrackBar3->setPosition(50);
     }},
};

class CliMatchesTheWindow : public test::StartedForm,
                            public testing::WithParamInterface<WindowCase> {};

TEST_P(CliMatchesTheWindow, PixelForPixel) {
    GetParam().set(*form, state);
    // A second pass settles the half-layer offset on the trail as it stands.
    form->SpeedButton5Click();
    form->SpeedButton5Click();

    cli::RenderRequest request;
    request.settings = form->settings();
    request.picture = form->Image1->size();
    const Bitmap drawn = cli::DrawRequest(request);
    EXPECT_TRUE(
        test::ImagesMatch(drawn, picture().image(),
                          {.name = QString::fromStdString(test::TestName(GetParam().what))}));
}

INSTANTIATE_TEST_SUITE_P(Cli, CliMatchesTheWindow, testing::ValuesIn(kCases));

}  // namespace
}  // namespace rovedaru
