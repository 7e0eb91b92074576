// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry: with no arguments the main window, whose exit status is 0;
// with a command, the command line, which needs no display.
#include "Application.h"
#include "CommandLine.h"
#include "FaceSubstitutes.h"
#include "Form1.h"
#include "FrameStats.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(QString::fromLocal8Bit(argv[i]));
    if (rovedaru::cli::WantsCommandLine(arguments)) {
        const QCoreApplication app(argc, argv);
        return rovedaru::cli::RunCommandLine(QCoreApplication::arguments().mid(1));
    }
    rovedaru::Application app(argc, argv);
    rovedaru::RegisterFaceSubstitutes();
    rovedaru::RenderState state;
    rovedaru::TForm1 form(state);
    rovedaru::StartFrameStats(form.Image1);
    form.showMaximized();
    app.exec();
    return 0;
}
