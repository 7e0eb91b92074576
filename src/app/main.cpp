// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry: with no arguments, or only --lang, the main window, whose
// exit status is 0; with a command, the command line, which needs no display.
#include "app/Application.h"
#include "app/FrameStats.h"
#include "app/Language.h"
#include "app/MainWindow.h"
#include "app/ProcessSignals.h"
#include "cli/CommandLine.h"
#include "cli/CommandLineSignals.h"
#include "render/FaceSubstitutes.h"

#include <QCoreApplication>
#include <QLocale>

#include <cstdio>

namespace {

// The window's own option: --lang ru|en, as two words or one.
std::optional<QString> LanguageOption(const QStringList& arguments) {
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--lang")) return arguments[1];
    if (arguments.size() == 1 && arguments[0].startsWith(QLatin1String("--lang=")))
        return arguments[0].mid(7);
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(QString::fromLocal8Bit(argv[i]));
    const std::optional<QString> named = LanguageOption(arguments);
    if (!named && rovedaru::cli::WantsCommandLine(arguments)) {
        rovedaru::cli::PrepareCommandLineSignals();
        const QCoreApplication app(argc, argv);
        return rovedaru::cli::RunCommandLine(QCoreApplication::arguments().mid(1));
    }
    std::optional<rovedaru::Language> language;
    if (named) {
        language = rovedaru::LanguageNamed(*named);
        if (!language) {
            std::fprintf(stderr, "rovedaru: --lang: \"%s\" is not one of ru, en\n",
                         named->toLocal8Bit().constData());
            return 2;
        }
    }
    rovedaru::Application app(argc, argv);
    rovedaru::PrepareWindowSignals();
    rovedaru::UseLanguage(language.value_or(rovedaru::LanguageOf(QLocale::system().uiLanguages())));
    rovedaru::RegisterFaceSubstitutes();
    rovedaru::RenderState state;
    rovedaru::MainWindow window(state);
    rovedaru::StartFrameStats(&window.picture());
    window.showMaximized();
    app.exec();
    return 0;
}
