// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Dialogs.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace rovedaru {

std::optional<TColor> QtDialogs::chooseColor(TColor current) {
    const QColor chosen = QColorDialog::getColor(ToQColor(current), parent_);
    // A cancelled dialog returns an invalid colour, which becomes no answer.
    if (!chosen.isValid()) return std::nullopt;
    return FromQColor(chosen);
}

namespace {

// Qt reads a filter's patterns from its last bracket and splits them at
// blanks; the list's own patterns are joined by ";".
QStringList QtFilters(const QStringList& labels, const QStringList& patterns) {
    // The label is cut at its last bracket and the patterns are put there: "Pictures
    // (*.bmp;*.jpg)" with "*.bmp;*.jpg" becomes "Pictures (*.bmp *.jpg)". A label without a
    // bracket is kept whole.
    QStringList filters;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QString label = labels[i];
        const qsizetype open = label.lastIndexOf('(');
        if (open >= 0) label.truncate(open);
        // A label with no pattern at its index gets empty brackets, as value() returns an empty
        // string there. Both texts go into one arg call, so a "%2" inside a label is not taken for
        // a place to fill.
        filters << QStringLiteral("%1(%2)").arg(label,
                                                QString(patterns.value(i)).replace(';', ' '));
    }
    return filters;
}

// The starting name, relative to the given folder when there is one; a
// folder removed since it was given is passed over.
void StartAt(QFileDialog& dialog, const QString& folder, const QString& fileName) {
    // An absolute file name brings its own folder, so the given one is then ignored.
    if (!folder.isEmpty() && QDir::isRelativePath(fileName) && QDir(folder).exists())
        dialog.setDirectory(folder);
    // Comes after setDirectory, because a relative name is resolved against the dialog's current
    // folder.
    dialog.selectFile(fileName);
}

}  // namespace

std::optional<Dialogs::SaveAnswer> QtDialogs::savePicture(const SaveRequest& request) {
    QFileDialog dialog(parent_, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Leaves the dialog's own question before an existing file is replaced switched on.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    const QStringList filters = QtFilters(request.labels, request.patterns);
    dialog.setNameFilters(filters);
    // filterIndex counts from 1; 0 or a number past the list leaves the dialog's initial filter.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    StartAt(dialog, request.folder, request.fileName);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // The chosen filter goes back counted from 1 as well; one not found in the list gives -1 + 1 =
    // 0.
    return SaveAnswer{dialog.selectedFiles().front(),
                      int(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

std::optional<Dialogs::SaveAnswer> QtDialogs::openPicture(const OpenRequest& request) {
    QFileDialog dialog(parent_);
    // Qt's own dialog, so that a preview can sit beside the file list.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = QtFilters(request.labels, request.patterns);
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    StartAt(dialog, request.folder, request.fileName);

    // The dialog is the label's parent and deletes it.
    auto* preview = new QLabel(&dialog);
    preview->setFixedSize(200, 200);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    // The label takes a new column at the right, from row 1 to the last: in a grid of 3 columns
    // and 4 rows it lies in column 3 and spans rows 1 to 3. The cast gives null for any other
    // layout, and the label is then not placed in it.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 1, grid->columnCount(), grid->rowCount() - 1, 1);
    QObject::connect(
        &dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
            QImageReader reader(path);
            // Asks for the size without decoding the pixels; it is invalid when the file is no
            // readable picture or its format cannot tell. The limit below is on the area, so 8192
            // by 2048 still passes, and the product is taken in 64 bits so that large sides cannot
            // overflow it.
            const QSize size = reader.size();
            // Small pictures only: the preview must not stall on a huge or hostile file.
            if (size.isValid() && qint64(size.width()) * size.height() <= 4096 * 4096) {
                // Must be set before read(), which then returns the picture already scaled: 4000
                // by 3000 comes out as 200 by 150. Pictures smaller than the box are enlarged to
                // it.
                reader.setScaledSize(size.scaled(200, 200, Qt::KeepAspectRatio));
                // A failed read gives a null image, which leaves the label empty.
                preview->setPixmap(QPixmap::fromImage(reader.read()));
            } else {
                preview->clear();
            }
        });

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return SaveAnswer{dialog.selectedFiles().front(),
                      int(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

// The box has its default Yes and No buttons; closing it without choosing counts as No, so only an
// explicit Yes returns true.
bool QtDialogs::confirmReplace(const QString& path) {
    return QMessageBox::question(
               parent_, QStringLiteral("Rovedaru"),
               QCoreApplication::translate("rovedaru::Dialogs", "Файл %1 уже существует. Заменить?")
                   .arg(path)) == QMessageBox::Yes;
}

bool QtDialogs::restoreWork() {
    QMessageBox box(
        QMessageBox::Question, QStringLiteral("Rovedaru"),
        QCoreApplication::translate("rovedaru::Dialogs",
                                    "Восстановить работу, не сохранённую при прошлом закрытии?"),
        QMessageBox::NoButton, parent_);
    QPushButton* restore = box.addButton(
        QCoreApplication::translate("rovedaru::Dialogs", "Восстановить"), QMessageBox::AcceptRole);
    // Qt does not take a button of the destructive role for the escape button, so Escape cannot
    // discard the work.
    box.addButton(QCoreApplication::translate("rovedaru::Dialogs", "Отбросить"),
                  QMessageBox::DestructiveRole);
    // Enter restores; with no escape button the box waits for an answer.
    box.setDefaultButton(restore);
    box.exec();
    // With buttons of its own the box returns no standard button from exec(), so the answer is
    // found by comparing the clicked button; the box owns both, and they live until this function
    // returns.
    return box.clickedButton() == restore;
}

}  // namespace rovedaru
