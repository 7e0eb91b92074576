// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Messages.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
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

void ShowProgress(const QString& what, int done, int total, std::optional<double> secondsLeft) {
    constexpr int kWidth = 30;
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    const QString bar = QString(filled, u'#') + QString(kWidth - filled, u'.');
    QString left;
    if (secondsLeft && done != total) {
        const long long seconds = std::llround(std::max(0.0, *secondsLeft));
        left = QStringLiteral(" %1:%2 left")
                   .arg(seconds / 60)
                   .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    // The clearing to the line's end wipes a longer "left" of the last update.
    const QByteArray line = QStringLiteral("\rrovedaru: %1 %2/%3 [%4]%5\033[K%6")
                                .arg(what)
                                .arg(done)
                                .arg(total)
                                .arg(bar, left, done == total ? QStringLiteral("\n") : QString())
                                .toLocal8Bit();
    const std::lock_guard lock(ErrorMutex());
    progressShown = done != total;
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace rovedaru::cli
