// SPDX-License-Identifier: GPL-3.0-or-later
// The command line draws what the window shows: the same settings in a
// picture of the window's size give the window's picture, pixel for pixel.
#include "ImageCompare.h"
#include "StartedWindow.h"
#include "TestNames.h"
#include "WindowParts.h"
#include "cli/RenderCommand.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

namespace rovedaru {
namespace {

using test::Click;

// Each case pairs a label with a function that changes a started window through its controls, or
// through the render state where a colour is set. The test body applies the change, redraws, then
// hands the window's settings and view size to the command line's drawing function and compares
// the two images. Settings are read only after the redraws, so both images describe the same
// state.
struct WindowCase {
    const char* what;
    std::function<void(MainWindow&, RenderState&)> set;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WindowCase. Failure output then shows the label instead of the raw bytes of the struct.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.what; }

const WindowCase kCases[] = {
    {"start", [](MainWindow&, RenderState&) {}},
    {"sliders",
     [](MainWindow& f, RenderState&) {
         test::Part<TrackBar>(f, "trailSlider")->setPosition(-64);
         test::Part<TrackBar>(f, "intensitySlider")->setPosition(12);
         test::Part<TrackBar>(f, "slopeSlider")->setPosition(-20);
         test::Part<TrackBar>(f, "sizeSlider")->setPosition(60);
         test::Part<TrackBar>(f, "heightSlider")->setPosition(120);
         test::Part<TrackBar>(f, "widthSlider")->setPosition(30);
         test::Part<TrackBar>(f, "shiftXSlider")->setPosition(-150);
         test::Part<TrackBar>(f, "shiftYSlider")->setPosition(40);
     }},
    {"styles and direction",
     [](MainWindow& f, RenderState&) {
         Click(test::Part<SpeedButton>(f, "italicButton"));
         Click(test::Part<SpeedButton>(f, "underlineButton"));
         Click(test::Part<SpeedButton>(f, "boldButton"));
         Click(test::Part<SpeedButton>(f, "flipTrailButton"));
         test::Part<TrackBar>(f, "trailSlider")->setPosition(90);
     }},
    {"down, no face, colours, another face",
     [](MainWindow& f, RenderState& s) {
         Click(test::Part<SpeedButton>(f, "trailDownButton"));
         Click(test::Part<SpeedButton>(f, "faceOffButton"));
         // The colour goes straight into the state with no control involved, so it relies on the
         // redraws in the test body to reach the picture.
         s.shadowColour = RGB(200, 30, 60);
         // Index 9 is the tenth row, so the list needs at least ten faces. Setting the index from
         // code does not emit QComboBox's activated signal as a user's pick does; the handler is
         // called explicitly after the row is set.
         test::Part<QComboBox>(f, "faceList")->setCurrentIndex(9);
         f.faceChosen();
         test::Part<QLineEdit>(f, "textEdit")->setText(QStringLiteral("Другой текст"));
     }},
    {"face colour and a steep slope",
     [](MainWindow& f, RenderState& s) {
         s.faceColour = RGB(20, 120, 220);
         test::Part<TrackBar>(f, "slopeSlider")->setPosition(75);
         test::Part<TrackBar>(f, "trailSlider")->setPosition(100);
         test::Part<TrackBar>(f, "intensitySlider")->setPosition(50);
     }},
    {"every effect",
     [](MainWindow& f, RenderState&) {
         test::Part<TrackBar>(f, "trailSlider")->setPosition(70);
         test::Part<TrackBar>(f, "outlineSlider")->setPosition(6);
         // click() toggles the box, so the result depends on its state at start.
         test::Part<QCheckBox>(f, "trailEndCheck")->click();
         test::Part<TrackBar>(f, "fadeSlider")->setPosition(60);
         test::Part<TrackBar>(f, "spacingSlider")->setPosition(10);
     }},
    {"outline around the face, tight spacing",
     [](MainWindow& f, RenderState&) {
         test::Part<TrackBar>(f, "outlineSlider")->setPosition(3);
         test::Part<QComboBox>(f, "outlineAroundChoice")->setCurrentIndex(1);
         test::Part<TrackBar>(f, "spacingSlider")->setPosition(-5);
         test::Part<TrackBar>(f, "slopeSlider")->setPosition(30);
     }},
};

class CliMatchesTheWindow : public test::StartedWindow,
                            public testing::WithParamInterface<WindowCase> {};

TEST_P(CliMatchesTheWindow, PixelForPixel) {
    GetParam().set(*window, state);
    // A second pass settles the half-layer offset on the trail as it stands.
    window->redraw();
    window->redraw();

    cli::RenderRequest request;
    request.settings = window->settings();
    // Taking the size from the view keeps both images the same size, which a pixel comparison
    // needs.
    request.picture = view().size();
    const Bitmap drawn = cli::DrawRequest(request);
    EXPECT_TRUE(
        test::ImagesMatch(drawn, picture().image(),
                          {.name = QString::fromStdString(test::TestName(GetParam().what))}));
}

// Without a name generator, tests are numbered by position in the array: "start" is
// PixelForPixel/0 and "every effect" is PixelForPixel/5. Inserting a case in the middle renumbers
// those after it, which matters to test filters.
INSTANTIATE_TEST_SUITE_P(Cli, CliMatchesTheWindow, testing::ValuesIn(kCases));

}  // namespace
}  // namespace rovedaru
