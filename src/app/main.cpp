// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry: create the main window, run the message loop, exit with 0.
#include "Application.h"
#include "FaceSubstitutes.h"
#include "Form1.h"
#include "FrameStats.h"

int main(int argc, char** argv) {
    // The program reads no command line of its own.
    rovedaru::Application app(argc, argv);
    rovedaru::RegisterFaceSubstitutes();
    rovedaru::RenderState state;
    rovedaru::TForm1 form(state);
    rovedaru::StartFrameStats(form.Image1);
    form.showMaximized();
    app.exec();
    return 0;
}
