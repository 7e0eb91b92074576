#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

namespace rovedaru {

namespace {

void ShowCritical(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

ErrorSink& Sink() {
    static ErrorSink sink = ShowCritical;
    return sink;
}

}  // namespace

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QChar('.')) return message + '.';
    return message;
}

void ShowErrorBox(const QString& message) {
    Sink()(QStringLiteral("Rovedaru"), ErrorBoxText(message));
}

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
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace rovedaru
