// SPDX-License-Identifier: GPL-3.0-or-later
// The application's standard error box, and the guard that routes a
// handler's error to it.
#pragma once

#include "platform/PlatformError.h"

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace rovedaru {

// The message with a "." added when its last character sorts after ".".
[[nodiscard]] QString ErrorBoxText(const QString& message);

// The critical message box, not yet shown. Its text can be selected with
// the mouse, and Ctrl+C with nothing selected copies the whole message.
[[nodiscard]] std::unique_ptr<QMessageBox> MakeErrorBox(const QString& caption, const QString& text,
                                                        QWidget* parent);

// Shows a critical message box captioned "Rovedaru". Tests replace the sink
// to see what would be shown.
using ErrorSink = std::function<void(const QString& caption, const QString& text)>;
void ShowErrorBox(const QString& message);
ErrorSink SetErrorSink(ErrorSink sink);

// Runs a handler; an error it raises ends it there and is shown in the box.
void Guarded(const std::function<void()>& handler);

}  // namespace rovedaru
