// SPDX-License-Identifier: GPL-3.0-or-later
// The error a platform operation raises (file, picture, clipboard).
#pragma once

#include <QString>

#include <stdexcept>

namespace rovedaru {

// Its message is what the error box shows.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    [[nodiscard]] const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace rovedaru
