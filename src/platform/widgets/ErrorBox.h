// The application's standard error box, and the guard that routes a
// handler's error to it.
#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

namespace rovedaru {

// An error raised by a platform operation (file, picture, clipboard); its
// message is what the error box shows.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    [[nodiscard]] const QString& message() const { return message_; }

private:
    QString message_;
};

// The message with a "." added when its last character sorts after ".".
[[nodiscard]] QString ErrorBoxText(const QString& message);

// Shows a critical message box captioned "Rovedaru". Tests replace the sink
// to see what would be shown.
using ErrorSink = std::function<void(const QString& caption, const QString& text)>;
void ShowErrorBox(const QString& message);
ErrorSink SetErrorSink(ErrorSink sink);

// Runs a handler; an error it raises ends it there and is shown in the box.
void Guarded(const std::function<void()>& handler);

}  // namespace rovedaru
