// SPDX-License-Identifier: GPL-3.0-or-later
// A command line the program cannot follow: status 2, nothing written.
#pragma once

#include <QString>

#include <stdexcept>

namespace rovedaru::cli {

// Its message names what is wrong and why, as "--slope: 200 is out of range
// (-90..90)"; the program's name goes before it on standard error.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    [[nodiscard]] const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace rovedaru::cli
