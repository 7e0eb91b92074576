// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Messages.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace rovedaru::cli {

namespace {

// Writes messages and a progress bar to standard error so that lines from several threads do not
// mix. Complain and ShowProgress each hold one mutex while they write and while they use
// `progressShown`, which tells Complain that an unended bar must be erased first.
std::mutex& ErrorMutex() {
    static std::mutex mutex;
    return mutex;
}

bool progressShown = false;  // a progress line waits on the terminal, unended

}  // namespace

void Complain(const QString& message) {
    QByteArray line = (QStringLiteral("rovedaru: ") + message + u'\n').toLocal8Bit();
    const std::lock_guard lock(ErrorMutex());
    // A message takes the progress line's place; the next update draws it again.
    if (progressShown) line.prepend("\r\033[K");
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

bool ErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void ShowProgress(const QString& what, int done, int total) {
    constexpr int kWidth = 30;
    // The division rounds down: 1 of 4 gives 7 marks and 23 dots, and the bar is full only when
    // all is done. A total of 0 counts as full instead of dividing by zero.
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    const QString bar = QString(filled, u'#') + QString(kWidth - filled, u'.');
    const QByteArray line = QStringLiteral("\rrovedaru: %1 %2/%3 [%4]%5")
                                .arg(what)
                                .arg(done)
                                .arg(total)
                                .arg(bar, done == total ? QStringLiteral("\n") : QString())
                                .toLocal8Bit();
    const std::lock_guard lock(ErrorMutex());
    // The last update ends with a newline, so a later message must not erase it.
    progressShown = done != total;
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace rovedaru::cli
