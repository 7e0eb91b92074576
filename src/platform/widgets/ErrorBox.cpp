// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ErrorBox.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>

namespace rovedaru {

namespace {

// Someone reporting a problem wants the exact words.
class CopyableMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // Copies the message alone, without caption or button names; other keys go on to QMessageBox,
    // which needs them for Enter and Escape.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(text());
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
};

void ShowCritical(const QString& caption, const QString& text) {
    MakeErrorBox(caption, text, QApplication::activeWindow())->exec();
}

// Built on first use and returned by reference, so that SetErrorSink can replace it in place.
ErrorSink& Sink() {
    static ErrorSink sink = ShowCritical;
    return sink;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeErrorBox(const QString& caption, const QString& text,
                                          QWidget* parent) {
    auto box = std::make_unique<CopyableMessageBox>(QMessageBox::Critical, caption, text,
                                                    QMessageBox::Ok, parent);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return box;
}

QString ErrorBoxText(const QString& message) {
    // Compares character codes: "Failed" gains a full stop, while "Done!" and "(code 5)" stay as
    // they are. The empty check must come first, as back() needs a character.
    if (!message.isEmpty() && message.back() > QChar('.')) return message + '.';
    return message;
}

void ShowErrorBox(const QString& message) {
    Sink()(QStringLiteral("Rovedaru"), ErrorBoxText(message));
}

// Hands back the old sink so that the caller can restore it. An empty one brings back
// ShowCritical, so ShowErrorBox has a target to call.
ErrorSink SetErrorSink(ErrorSink sink) {
    ErrorSink previous = std::move(Sink());
    Sink() = sink ? std::move(sink) : ErrorSink(ShowCritical);
    return previous;
}

void Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const PlatformError& e) {
        ShowErrorBox(e.message());
    } catch (const PictureMemoryError& e) {
        // The memory errors stand before std::exception, which would otherwise catch
        // std::bad_alloc and show its bare what() text.
        ShowErrorBox(PictureMemoryMessage({}, e.size()));
    } catch (const std::bad_alloc&) {
        ShowErrorBox(PictureMemoryMessage({}, {}));
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace rovedaru
