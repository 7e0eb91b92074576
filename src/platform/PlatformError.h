// SPDX-License-Identifier: GPL-3.0-or-later
// The error a platform operation raises (file, picture, clipboard).
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <new>
#include <stdexcept>

namespace rovedaru {

// Its message is what the error box shows; its reason is what the command
// line writes after the file's name: the message itself unless the error box's
// text is a bare code or names the file already.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message, const QString& reason = {})
        : std::runtime_error(message.toStdString()), message_(message), reason_(reason) {}
    [[nodiscard]] const QString& message() const { return message_; }
    [[nodiscard]] const QString& reason() const { return reason_.isEmpty() ? message_ : reason_; }

private:
    QString message_;
    QString reason_;
};

// Raised when the pixels of a picture of `size` cannot be had. Whoever knows
// the picture's name turns it into the message the user reads.
class PictureMemoryError : public std::bad_alloc {
public:
    explicit PictureMemoryError(QSize size) : size_(size) {}
    [[nodiscard]] QSize size() const { return size_; }
    [[nodiscard]] const char* what() const noexcept override {
        return "Not enough memory for the picture.";
    }

private:
    QSize size_;
};

// An image that had to be made, passed through: a null one where pixels were
// asked for means the memory ran out, and raises PictureMemoryError.
inline QImage Allocated(QImage image, QSize wanted) {
    // QImage answers a failed allocation with a null image, which any later
    // write would crash on.
    if (image.isNull() && !wanted.isEmpty()) throw PictureMemoryError(wanted);
    return image;
}

// "Not enough memory for the picture "NAME" (W × H pixels).", or without a
// name when there is none.
// An empty size leaves the sizes out.
[[nodiscard]] inline QString PictureMemoryMessage(const QString& name, QSize size) {
    QString text = QStringLiteral("Not enough memory for the picture");
    if (!name.isEmpty()) text += QStringLiteral(" \"%1\"").arg(name);
    if (!size.isEmpty())
        text += QStringLiteral(" (%1 × %2 pixels)").arg(size.width()).arg(size.height());
    return text + u'.';
}

}  // namespace rovedaru
