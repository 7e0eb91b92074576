// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry: with no arguments, or only --lang, the main window, whose
// exit status is 0, or 1 when no display can be reached; with a command, the
// command line, which needs no display.
#include "app/Application.h"
#include "app/DisplayCheck.h"
#include "app/FrameStats.h"
#include "app/Language.h"
#include "app/MainWindow.h"
#include "app/ProcessSignals.h"
#include "cli/CommandLine.h"
#include "cli/CommandLineSignals.h"
#include "render/FaceSubstitutes.h"

#include <QGuiApplication>
#include <QLocale>

#include <cstdio>
#include <memory>

namespace {

// The window's own option: --lang ru|en, as two words or one.
std::optional<QString> LanguageOption(const QStringList& arguments) {
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--lang")) return arguments[1];
    if (arguments.size() == 1 && arguments[0].startsWith(QLatin1String("--lang=")))
        return arguments[0].mid(7);
    return std::nullopt;
}

// Qt's start looks for a sandbox's marker in the runtime folder and warns when
// XDG_RUNTIME_DIR is unset, as under cron or ssh; the command line needs no
// such folder, and its standard error carries its own messages only.
QtMessageHandler qtMessages = nullptr;
void WithoutRuntimeFolderWarnings(QtMsgType type, const QMessageLogContext& context,
                                  const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: "))) return;
    qtMessages(type, context, message);
}

// The command line's application. Text in a WMF or EMF backdrop is drawn with
// Qt's fonts, which need a GUI application; its platform is always the
// offscreen one, so that no display is needed or used whatever QT_QPA_PLATFORM
// or a desktop theme say. Qt gets arguments of its own, so that it takes none
// of the command's words for its options. A command that reads no backdrop
// runs under a core application, whose start is a millisecond shorter: it
// looks for no platform plugin and loads none.
std::unique_ptr<QCoreApplication> CommandLineApplication(char* program,
                                                         const QStringList& arguments) {
    static char platform[] = "-platform", theme[] = "-platformtheme", offscreen[] = "offscreen";
    static char* qtArgv[] = {program, platform, offscreen, theme, offscreen, nullptr};
    static int qtArgc = 5;
    if (!rovedaru::cli::MayReadBackdrop(arguments)) {
        static char* coreArgv[] = {program, nullptr};
        static int coreArgc = 1;
        return std::make_unique<QCoreApplication>(coreArgc, coreArgv);
    }
    qtMessages = qInstallMessageHandler(WithoutRuntimeFolderWarnings);
    auto app = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
    qInstallMessageHandler(qtMessages);
    return app;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(QString::fromLocal8Bit(argv[i]));
    const std::optional<QString> named = LanguageOption(arguments);
    if (!named && rovedaru::cli::WantsCommandLine(arguments)) {
        rovedaru::cli::PrepareCommandLineSignals();
        const auto app = CommandLineApplication(argv[0], arguments);
        return rovedaru::cli::RunCommandLine(arguments);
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
    // Before Qt, whose own failure aborts with advice to reinstall.
    if (const auto missing =
            rovedaru::MissingDisplayMessage(arguments, rovedaru::DisplayEnvironment::OfProcess())) {
        std::fputs(missing->toLocal8Bit().constData(), stderr);
        return 1;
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
