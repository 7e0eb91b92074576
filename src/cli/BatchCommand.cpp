// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchCommand.h"

#include "cli/Options.h"
#include "cli/RenderCommand.h"
#include "cli/ShellWords.h"
#include "cli/UsageError.h"
#include "formats/PictureWriters.h"
#include "formats/SaveFile.h"
#include "platform/Parallel.h"
#include "platform/PlatformError.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

namespace rovedaru::cli {

// Reads a batch into lines and renders each on a pool of threads. RunBatch's workers, the calling
// thread among them, take line indexes from one shared counter until it passes the end. RunLine
// parses a line over the common request, draws it and turns a failure into a text, so the other
// lines go on. `complain` and `progress` are called from several threads at once and must allow
// that.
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
    // A closing newline leaves an empty last piece: "a\nb\n" splits into three, and dropping the
    // last keeps the total at 2. An empty file ends as an empty list.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
}

namespace {

// One line's picture, encoded and waiting for the disk.
struct Encoded {
    qsizetype line;
    QString output;
    QByteArray bytes;
};

// Draws and encodes one line's picture; the reason when it fails.
std::variant<Encoded, QString> EncodeLine(qsizetype i, const QString& line,
                                          const RenderRequest& common,
                                          const std::function<void(const QString&)>& note) {
    try {
        const ParsedCommand parsed =
            ParseOptions(Command::BatchLine, SplitShellWords(line), common);
        if (auto told = SubstituteNote(parsed.start)) note(*told);
        const RenderRequest& r = parsed.start;
        return Encoded{i, r.output, EncodeRequest(r, *FormatOfFileName(r.output))};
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

// Encoded pictures handed from the drawing workers to the writers, at most
// `bound` waiting: a drawer that gets that far ahead of the disk waits.
class WriteQueue {
public:
    explicit WriteQueue(std::size_t bound) : bound_(bound) {}

    void push(Encoded picture) {
        std::unique_lock lock(mutex_);
        roomy_.wait(lock, [&] { return waiting_.size() < bound_; });
        waiting_.push_back(std::move(picture));
        filled_.notify_one();
    }

    // The next picture; none once closed and empty.
    std::optional<Encoded> pop() {
        std::unique_lock lock(mutex_);
        filled_.wait(lock, [&] { return closed_ || !waiting_.empty(); });
        if (waiting_.empty()) return std::nullopt;
        Encoded picture = std::move(waiting_.front());
        waiting_.pop_front();
        roomy_.notify_one();
        return picture;
    }

    void close() {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        filled_.notify_all();
    }

private:
    const std::size_t bound_;
    std::mutex mutex_;
    std::condition_variable roomy_, filled_;
    std::deque<Encoded> waiting_;
    bool closed_ = false;
};

// Each line's messages, told in the lines' order whichever worker finishes
// first, so that a batch tells the same whatever the number of workers.
class OrderedMessages {
public:
    OrderedMessages(qsizetype lines, const std::function<void(const QString&)>& complain,
                    const std::function<void(int, int)>& progress)
        : held_(std::size_t(lines)),
          finished_(std::size_t(lines)),
          complain_(complain),
          progress_(progress) {}

    void add(qsizetype line, const QString& message) {
        const std::lock_guard lock(mutex_);
        held_[std::size_t(line)].push_back(message);
    }

    // The line is done: its messages, and those of the lines after it that
    // waited for it, are told.
    void finish(qsizetype line) {
        const std::lock_guard lock(mutex_);
        finished_[std::size_t(line)] = true;
        for (; told_ < finished_.size() && finished_[told_]; ++told_) {
            for (const QString& m : held_[told_]) complain_(m);
            held_[told_].clear();
        }
        if (progress_) progress_(++done_, int(finished_.size()));
    }

private:
    std::mutex mutex_;
    std::vector<QStringList> held_;
    std::vector<bool> finished_;
    std::size_t told_ = 0;
    int done_ = 0;
    const std::function<void(const QString&)>& complain_;
    const std::function<void(int, int)>& progress_;
};

}  // namespace

int RunBatch(const QStringList& lines, const QString& source, const RenderRequest& common,
             unsigned jobs, const std::function<void(const QString&)>& complain,
             const std::function<void(int, int)>& progress) {
    const unsigned drawers = jobs ? jobs : UsableProcessors(256);
    // NOTE: every file is flushed to the disk before it replaces its name,
    // which takes about twice as long as drawing and encoding it. Threads
    // that only wait for the disk cost no processor and hold no more than an
    // encoded picture, so twice as many writers as drawers keep the drawers
    // busy; more drawers than processors would only add pictures in memory.
    const unsigned writers = 2 * drawers;
    WriteQueue queue(drawers);
    OrderedMessages messages(lines.size(), complain, progress);
    std::atomic<qsizetype> next = 0;
    std::atomic<int> failed = 0;
    const auto fail = [&](qsizetype i, const QString& why) {
        ++failed;
        messages.add(i, QStringLiteral("%1:%2: %3").arg(source).arg(i + 1).arg(why));
        messages.finish(i);
    };
    const auto draw = [&] {
        for (qsizetype i = next++; i < lines.size(); i = next++) {
            const QString line = lines[i].trimmed();
            if (line.isEmpty() || line.startsWith(u'#')) {
                messages.finish(i);
                continue;
            }
            auto encoded =
                EncodeLine(i, line, common, [&](const QString& note) { messages.add(i, note); });
            if (auto* why = std::get_if<QString>(&encoded))
                fail(i, *why);
            else
                queue.push(std::move(std::get<Encoded>(encoded)));
        }
    };
    const auto write = [&] {
        while (std::optional<Encoded> picture = queue.pop()) {
            try {
                WriteFileSafely(picture->output, picture->bytes);
            } catch (const PlatformError& e) {
                fail(picture->line, e.reason());
                continue;
            }
            messages.finish(picture->line);
        }
    };
    std::vector<std::thread> writing, drawing;
    for (unsigned k = 0; k < writers; ++k) writing.emplace_back(write);
    for (unsigned k = 1; k < drawers; ++k) drawing.emplace_back(draw);
    draw();
    for (std::thread& t : drawing) t.join();
    queue.close();
    for (std::thread& t : writing) t.join();
    return failed;
}

}  // namespace rovedaru::cli
