// SPDX-License-Identifier: GPL-3.0-or-later
// The command line draws what the window shows: the same settings in a
// picture of the window's size give the window's picture, pixel for pixel.
#include "ImageCompare.h"
#include "StartedWindow.h"
#include "TestNames.h"
#include "cli/RenderCommand.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

namespace rovedaru {
namespace {

using test::Click;

struct WindowCase {
    const char* what;
    std::function<void(MainWindow&, RenderState&)> set;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.what; }

const WindowCase kCases[] = {
    {"start", [](MainWindow&, RenderState&) {}},
    {"sliders",
     [](MainWindow& f, RenderState&) {
         f.trailSlider->setPosition(-64);
         f.intensitySlider->setPosition(12);
         f.slopeSlider->setPosition(-20);
         f.sizeSlider->setPosition(60);
         f.heightSlider->setPosition(120);
         f.widthSlider->setPosition(30);
         f.shiftXSlider->setPosition(-150);
         f.shiftYSlider->setPosition(40);
     }},
    {"styles and direction",
     [](MainWindow& f, RenderState&) {
         Click(f.italicButton);
         Click(f.underlineButton);
         Click(f.boldButton);
         Click(f.flipTrailButton);
         f.trailSlider->setPosition(90);
     }},
    {"down, no face, colours, another face",
     [](MainWindow& f, RenderState& s) {
         Click(f.trailDownButton);
         Click(f.faceOffButton);
         s.shadowColour = RGB(200, 30, 60);
         f.faceList->setCurrentIndex(9);
         f.faceChosen();
         f.textEdit->setText(QStringLiteral("Другой текст"));
     }},
    {"face colour and a steep slope",
     [](MainWindow& f, RenderState& s) {
         s.faceColour = RGB(20, 120, 220);
         f.slopeSlider->setPosition(75);
         f.trailSlider->setPosition(100);
         f.intensitySlider->setPosition(50);
     }},
};

class CliMatchesTheWindow : public test::StartedForm,
                            public testing::WithParamInterface<WindowCase> {};

TEST_P(CliMatchesTheWindow, PixelForPixel) {
    GetParam().set(*form, state);
    // A second pass settles the half-layer offset on the trail as it stands.
    form->redraw();
    form->redraw();

    cli::RenderRequest request;
    request.settings = form->settings();
    request.picture = form->pictureView->size();
    const Bitmap drawn = cli::DrawRequest(request);
    EXPECT_TRUE(
        test::ImagesMatch(drawn, picture().image(),
                          {.name = QString::fromStdString(test::TestName(GetParam().what))}));
}

INSTANTIATE_TEST_SUITE_P(Cli, CliMatchesTheWindow, testing::ValuesIn(kCases));

}  // namespace
}  // namespace rovedaru
