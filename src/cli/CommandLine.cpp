// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include "cli/AnimateCommand.h"
#include "cli/BatchCommand.h"
#include "cli/Messages.h"
#include "cli/RenderCommand.h"
#include "cli/UsageError.h"
#include "cli/WindowStart.h"
#include "platform/FontMatcher.h"
#include "platform/Parallel.h"
#include "platform/PlatformError.h"
#include "render/FaceSubstitutes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <new>

#include <malloc.h>

#ifndef ROVEDARU_VERSION
// Used when the build defines no ROVEDARU_VERSION. It has to be a string literal, since --version
// joins it to its neighbours at compile time.
#define ROVEDARU_VERSION "unknown"
#endif

namespace rovedaru::cli {

namespace {

// The length is passed along, so nothing depends on a closing zero byte, and the flush puts the
// text out before the exit status is returned.
void Print(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Each keyframe carries its own settings, and so perhaps its own face, which is why the start
// alone is not enough. For render the loop finds no keyframes.
void NoteSubstitutes(const ParsedCommand& parsed) {
    if (auto note = SubstituteNote(parsed.start)) Complain(*note);
    for (const KeyframeRequest& k : parsed.keyframes)
        if (auto note = SubstituteNote(k.request)) Complain(*note);
}

// Runs the work that makes `output`; a failure is told as "OUTPUT: WHY".
// Returns the exit status.
int Write(const QString& output, const std::function<void()>& work) {
    // Only failures of the work itself become status 1 here. A UsageError passes through to
    // RunCommandLine, which returns 2 for it.
    try {
        work();
        return 0;
    } catch (const PlatformError& e) {
        Complain(QStringLiteral("%1: %2").arg(output, e.reason()));
    } catch (const PictureMemoryError& e) {
        Complain(QStringLiteral("%1: %2").arg(output, PictureMemoryMessage({}, e.size())));
    }
    return 1;
}

int Render(const QStringList& words) {
    const ParsedCommand parsed = ParseOptions(Command::Render, words);
    // The options before --batch become the defaults of each line. NoteSubstitutes is not called
    // on this path: EncodeLine tells of substitutes line by line, in order with the failures.
    if (!parsed.batch.isEmpty()) {
        const QStringList lines = ReadBatchLines(parsed.batch);
        // This name only heads the failure messages, as in "standard input:3: WHY".
        const QString source =
            parsed.batch == QLatin1String("-") ? QStringLiteral("standard input") : parsed.batch;
        const bool terminal = ErrorIsTerminal() && !parsed.start.quiet;
        // RunBatch keeps references to both functions while its threads run. That holds because it
        // joins them all before it returns, and the temporaries made here live until then.
        const int failed = RunBatch(lines, source, parsed.start, unsigned(parsed.jobs), Complain,
                                    [terminal](int done, int total) {
                                        if (terminal)
                                            ShowProgress(QStringLiteral("picture"), done, total);
                                    });
        // The count is reduced to 1 rather than returned, since an exit status keeps only its low
        // eight bits: 256 failed lines would read as 0.
        return failed ? 1 : 0;
    }
    // Told before the work starts, so the note comes ahead of any failure message.
    NoteSubstitutes(parsed);
    const QString& output = parsed.start.output;
    return Write(output == QLatin1String("-") ? QStringLiteral("standard output") : output,
                 [&] { RunRender(parsed.start); });
}

int Animate(const QStringList& words) {
    const ParsedCommand parsed = ParseOptions(Command::Animate, words);
    NoteSubstitutes(parsed);
    const bool terminal = ErrorIsTerminal() && !parsed.start.quiet;
    // Taken before the work begins, so the average below also carries the time spent before the
    // first frame.
    const auto start = std::chrono::steady_clock::now();
    return Write(parsed.start.output, [&] {
        RunAnimate(parsed, [terminal, start](int done, int total) {
            if (!terminal) return;
            // The frames to come take as long as those done did, on average.
            const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
            // With 10 of 40 frames done in 5 s, a frame took 0.5 s on average and the 30 to come
            // are put at 15 s.
            ShowProgress(QStringLiteral("frame"), done, total,
                         spent.count() / done * (total - done));
        });
    });
}

}  // namespace

void BoundHeaps() {
    // NOTE: glibc gives each thread that allocates at once a heap of its own,
    // up to eight per core, and a heap keeps what was freed in it for the
    // next allocation there: a batch's drawing threads each kept a picture's
    // worth, about half the peak. One heap per usable processor bounds that
    // at no measured cost in speed; trimming the heaps after each picture
    // instead lowered the peak less and cost an eighth of the time.
    mallopt(M_ARENA_MAX, int(UsableProcessors(256)));
}

// Whatever WindowStartOf does not take as a window start comes here, mistyped words included, so
// that RunCommandLine can say what is wrong with them.
bool WantsCommandLine(const QStringList& arguments) { return !WindowStartOf(arguments); }

// Looks at the raw words, before any parsing, and knows both spellings of a value: "--batch FILE"
// and "--batch=FILE".
bool MayReadBackdrop(const QStringList& arguments) {
    return std::any_of(arguments.begin(), arguments.end(), [](const QString& word) {
        for (const QLatin1String option : {QLatin1String("--backdrop"), QLatin1String("--batch")})
            if (word == option || word.startsWith(option + u'=')) return true;
        return false;
    });
}

// The middle part is built from the option table, so a new row there shows up by itself. -h and
// --version are written out here because RunCommandLine handles them and the table does not hold
// them.
QString HelpText() {
    return QStringLiteral(
               "Usage: rovedaru [--lang ru|en] [FILE]...\n"
               "                        start the window, in Russian or English (without --lang,\n"
               "                        as the desktop's language), the first picture FILE (BMP,\n"
               "                        ICO, JPEG, WMF, EMF, PNG, WebP, GIF) as its backdrop and\n"
               "                        the last preset FILE (.rovedaru) as its look;\n"
               "                        --no-recovery: no copy kept of the work\n"
               "  or:  rovedaru render [OPTION]... -o FILE\n"
               "  or:  rovedaru render [OPTION]... --batch FILE|-\n"
               "  or:  rovedaru animate [OPTION]... --to [--at TIME] [--ease EASING] [OPTION]...\n"
               "                        [--to ...]... --frames N|--duration S [--fps F] -o FILE\n"
               "Draw extruded, shaded lettering into a picture file, without a window.\n"
               "Every setting starts as the window starts; the numbers take the ranges of the\n"
               "window's sliders. Colours are #rrggbb or a colour name.\n\n"
               "Options:\n") +
           OptionsHelp() +
           QStringLiteral(
               "  -h, --help                  show this help and exit\n"
               "  --version                   show the version and exit\n\n"
               "Examples:\n"
               "  rovedaru render --face 'DejaVu Sans' --text '\u0645\u0631\u062d\u0628\u0627 "
               "\u0628\u0627\u0644\u0639\u0627\u0644\u0645' --trail 40 -o arabic.png\n"
               "      Arabic, shaped and right to left, as every complex script is\n"
               "  rovedaru render --text \"$(printf 'Grand\\nOpening')\" --align right "
               "-o opening.png\n"
               "      two lines, aligned right; a real line feed starts a line\n\n"
               "Exit status: 0 when every picture was written, 1 when some could not be,\n"
               "2 when the command line is wrong (nothing is written then).\n");
}

int RunCommandLine(const QStringList& arguments) {
    // value() gives an empty string when there are no arguments, where indexing would be out of
    // bounds. The reference keeps that temporary alive to the end of the function.
    const QString& command = arguments.value(0);
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        Print(HelpText());
        return 0;
    }
    if (command == QLatin1String("--version")) {
        Print(QStringLiteral("rovedaru " ROVEDARU_VERSION "\n"));
        return 0;
    }
    const QStringList words = arguments.mid(1);
    // Checked before the words are parsed, so help appears even beside options that would be
    // refused.
    if (words.contains(QLatin1String("--help")) || words.contains(QLatin1String("-h"))) {
        Print(HelpText());
        return 0;
    }
    try {
        LoadFontConfiguration();
        RegisterFaceSubstitutes();
        if (command == QLatin1String("render")) return Render(words);
        if (command == QLatin1String("animate")) return Animate(words);
        // Words that are not the window's: what is wrong with them.
        (void)ParseWindowStart(arguments);
        // Reached only when ParseWindowStart raised nothing. Its result is dropped because the
        // call is made for its more exact UsageError.
        throw UsageError(
            QStringLiteral("unknown command \"%1\"; see rovedaru --help").arg(command));
    } catch (const UsageError& e) {
        Complain(e.message());
        return 2;
    } catch (const std::bad_alloc&) {
        // Memory that ran out outside Write's handlers ends here. The status is 1, not 2, since
        // the command line was not at fault.
        Complain(PictureMemoryMessage({}, {}));
        return 1;
    }
}

}  // namespace rovedaru::cli
