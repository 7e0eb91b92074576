// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchCommand.h"

#include "cli/Options.h"
#include "cli/RenderCommand.h"
#include "cli/ShellWords.h"
#include "cli/UsageError.h"
#include "platform/PlatformError.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <new>
#include <optional>
#include <thread>

namespace rovedaru::cli {

QStringList ReadBatchLines(const QString& file) {
    QFile in;
    const bool opened = file == QLatin1String("-")
                            ? in.open(stdin, QIODevice::ReadOnly)
                            : (in.setFileName(file), in.open(QIODevice::ReadOnly));
    if (!opened)
        throw UsageError(QStringLiteral("--batch: Cannot open file \"%1\". %2")
                             .arg(QFileInfo(file).absoluteFilePath(), in.errorString()));
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw UsageError(
            QStringLiteral("--batch: Cannot read file \"%1\". %2").arg(file, in.errorString()));
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
}

namespace {

// Draws and writes one line's picture; the reason when it fails.
std::optional<QString> RunLine(const QString& line, const RenderRequest& common,
                               const std::function<void(const QString&)>& complain) {
    try {
        const ParsedCommand parsed =
            ParseOptions(Command::BatchLine, SplitShellWords(line), common);
        if (auto note = SubstituteNote(parsed.start)) complain(*note);
        RunRender(parsed.start);
        return std::nullopt;
    } catch (const UsageError& e) {
        return e.message();
    } catch (const PlatformError& e) {
        return e.reason();
    } catch (const PictureMemoryError& e) {
        return PictureMemoryMessage({}, e.size());
    } catch (const std::bad_alloc&) {
        return PictureMemoryMessage({}, {});
    }
}

}  // namespace

int RunBatch(const QStringList& lines, const QString& source, const RenderRequest& common,
             const std::function<void(const QString&)>& complain,
             const std::function<void(int, int)>& progress) {
    std::atomic<qsizetype> next = 0;
    std::atomic<int> failed = 0, done = 0;
    auto work = [&] {
        for (qsizetype i = next++; i < lines.size(); i = next++) {
            const QString line = lines[i].trimmed();
            if (!line.isEmpty() && !line.startsWith(u'#')) {
                if (const std::optional<QString> why = RunLine(line, common, complain)) {
                    ++failed;
                    complain(QStringLiteral("%1:%2: %3").arg(source).arg(i + 1).arg(*why));
                }
            }
            const int now = ++done;
            if (progress) progress(now, int(lines.size()));
        }
    };
    // Every file is flushed to the disk before it replaces its name, which
    // takes about twice as long as drawing and encoding it: with four workers
    // a core, some draw while the others wait for the disk.
    const unsigned workers = 4 * std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> helpers;
    for (unsigned k = 1; k < workers; ++k) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
    return failed;
}

}  // namespace rovedaru::cli
