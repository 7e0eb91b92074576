// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowEntry.h"

#include "app/Application.h"
#include "app/DisplayCheck.h"
#include "app/FrameStats.h"
#include "app/Language.h"
#include "app/MainWindow.h"
#include "app/ProcessSignals.h"
#include "app/StartFiles.h"
#include "render/FaceSubstitutes.h"

#include <QLocale>

#include <cstdio>
#include <optional>

extern "C" int rovedaru_window(int argc, char** argv, const char* named, const char* const* files) {
    std::optional<rovedaru::Language> language;
    if (named) {
        const QString name = QString::fromUtf8(named);
        language = rovedaru::LanguageNamed(name);
        if (!language) {
            std::fprintf(stderr, "rovedaru: --lang: \"%s\" is not one of ru, en\n",
                         name.toLocal8Bit().constData());
            return 2;
        }
    }
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(QString::fromLocal8Bit(argv[i]));
    // Before Qt, whose own failure aborts with advice to reinstall.
    if (const auto missing =
            rovedaru::MissingDisplayMessage(arguments, rovedaru::DisplayEnvironment::OfProcess())) {
        std::fputs(missing->toLocal8Bit().constData(), stderr);
        return 1;
    }
    // Qt is given none of the words: a file named as one of its options
    // (after "--") is a file to open all the same.
    int qtArgc = 1;
    rovedaru::Application app(qtArgc, argv);
    rovedaru::PrepareWindowSignals();
    rovedaru::UseLanguage(language.value_or(rovedaru::LanguageOf(QLocale::system().uiLanguages())));
    rovedaru::RegisterFaceSubstitutes();
    rovedaru::RenderState state;
    rovedaru::MainWindow window(state);
    if (arguments.contains(QLatin1String("--no-recovery"))) window.turnOffRecovery();
    rovedaru::StartFrameStats(&window.picture());
    window.showMaximized();
    QStringList opened;
    for (const char* const* file = files; file && *file; ++file)
        opened.push_back(QString::fromUtf8(*file));
    rovedaru::OpenStartFiles(window, rovedaru::StartFilesOf(opened));
    app.exec();
    return 0;
}
