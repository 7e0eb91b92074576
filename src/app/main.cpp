// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry: with no arguments, or only --lang, --no-recovery and files
// to open, the main window, whose exit status is 0, or 1 when no display can be reached;
// with a command, the command line, which needs no display.
#include "app/WindowEntry.h"
#include "cli/CommandLine.h"
#include "cli/CommandLineSignals.h"
#include "cli/WindowStart.h"

#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <dlfcn.h>

namespace {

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

// The window, from its module, which lies where it is installed relative to
// the program (in the build folder too): ROVEDARU_WINDOW_MODULE.
int StartWindow(int argc, char** argv, const rovedaru::cli::WindowStart& start) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::fprintf(stderr, "rovedaru: the window cannot start: %s\n", error.message().c_str());
        return 1;
    }
    const std::filesystem::path file = program.parent_path() / ROVEDARU_WINDOW_MODULE;
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto entry =
        module ? reinterpret_cast<rovedaru::WindowEntry>(dlsym(module, rovedaru::kWindowEntry))
               : nullptr;
    if (!entry) {
        std::fprintf(stderr, "rovedaru: the window cannot start: %s\n", dlerror());
        return 1;
    }
    const QByteArray name = start.language.value_or(QString()).toUtf8();
    std::vector<QByteArray> files;
    for (const QString& file : start.files) files.push_back(file.toUtf8());
    std::vector<const char*> names;
    for (const QByteArray& file : files) names.push_back(file.constData());
    names.push_back(nullptr);
    return entry(argc, argv, start.language ? name.constData() : nullptr, names.data(),
                 start.recovery ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(QString::fromLocal8Bit(argv[i]));
    const std::optional<rovedaru::cli::WindowStart> window =
        rovedaru::cli::WindowStartOf(arguments);
    if (!window) {
        rovedaru::cli::BoundHeaps();
        rovedaru::cli::PrepareCommandLineSignals();
        const auto app = CommandLineApplication(argv[0], arguments);
        return rovedaru::cli::RunCommandLine(arguments);
    }
    return StartWindow(argc, argv, *window);
}
