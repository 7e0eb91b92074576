// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowEntry.h"

#include "app/Application.h"
#include "app/DisplayCheck.h"
#include "app/FrameStats.h"
#include "app/HeapReport.h"
#include "app/Language.h"
#include "app/MainWindow.h"
#include "app/ProcessSignals.h"
#include "app/StartFiles.h"
#include "platform/Parallel.h"
#include "render/FaceSubstitutes.h"

#include <QLocale>

#include <cstdio>
#include <optional>

#include <malloc.h>

namespace {

// The window runs for hours, its passes making and freeing pictures of many
// sizes. glibc raises its mmap threshold to the largest block freed (up to
// 32 MB), after which pictures come from the heaps: a small block kept after
// one holds its pages, and a thread's heap keeps its top, which the idle
// trim does not reach. In a long soak the settled window grew from 130 to
// over 260 MB that way while what it held stayed between 40 and 70 MB. A fixed
// threshold keeps every large block in a mapping of its own, given back when
// freed; one heap per usable processor bounds what the drawing threads keep.
constexpr int kMmapThreshold = 256 << 10;

void BoundWindowHeaps() {
    mallopt(M_ARENA_MAX, int(rovedaru::UsableProcessors(256)));
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
}

}  // namespace

extern "C" int rovedaru_window(int argc, char** argv, const char* named, const char* const* files,
                               int recovery) {
    BoundWindowHeaps();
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
    if (!recovery) window.turnOffRecovery();
    rovedaru::StartFrameStats(&window.picture());
    rovedaru::StartHeapReport();
    window.showMaximized();
    QStringList opened;
    for (const char* const* file = files; file && *file; ++file)
        opened.push_back(QString::fromUtf8(*file));
    rovedaru::OpenStartFiles(window, rovedaru::StartFilesOf(opened));
    app.exec();
    return 0;
}
