// The application's standard error box, and the guard that routes a
// handler's error to it.
#pragma once

#include "PlatformError.h"

#include <QString>

#include <functional>

namespace rovedaru {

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
