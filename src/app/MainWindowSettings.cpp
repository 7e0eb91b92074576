// SPDX-License-Identifier: GPL-3.0-or-later
// Looks that travel: the window's settings saved as a preset and loaded
// back, every control following the loaded values, and the command line
// that draws the window's picture.
#include "app/EffectsPanel.h"
#include "app/LineBreakMark.h"
#include "app/LookFile.h"
#include "app/MainWindow.h"
#include "formats/SaveFile.h"
#include "platform/PlatformError.h"
#include "platform/widgets/Clipboard.h"
#include "render/Preset.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace rovedaru {

namespace {

// Carries the window's look in and out: settings() is written to a preset file or turned into a
// command line, and a loaded preset goes back into the controls through applySettings(). Saving
// and loading share presetDialog_, so each opens where the other left off. applySettings() also
// serves undo and redo, and ends in a single pass for all the values it set.
Dialogs::SaveRequest PresetRequest(const QString& title, const QString& fileName,
                                   const QString& folder) {
    Dialogs::SaveRequest r;
    r.title = title;
    r.labels = {MainWindow::tr("Настройки надписи (*.rovedaru)")};
    r.patterns = {QStringLiteral("*.rovedaru")};
    r.fileName = fileName;
    r.folder = folder;
    return r;
}

}  // namespace

void MainWindow::saveSettings() {
    const auto answer = dialogs_->savePicture(
        PresetRequest(tr("Сохранить настройки"), presetDialog_.fileName, presetDialog_.folder));
    if (!answer) return;
    QString path = answer->fileName;
    // A name without a suffix gets one, so "look" becomes "look.rovedaru", while "look.v2" stays
    // as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".rovedaru");
    presetDialog_.fileName = QFileInfo(path).fileName();
    presetDialog_.folder = QFileInfo(path).absolutePath();
    WriteFileSafely(path, WritePreset(settings()));
}

std::optional<QString> MainWindow::choosePresetFile() {
    // A picture this program wrote keeps the look that made it.
    Dialogs::OpenRequest request;
    request.labels = {tr("Настройки и картинки с ними (*.rovedaru;*.png;*.webp;*.svg;*.pdf)"),
                      tr("Настройки надписи (*.rovedaru)"),
                      tr("Картинки с настройками (*.png;*.webp;*.svg;*.pdf)")};
    request.patterns = {QStringLiteral("*.rovedaru;*.png;*.webp;*.svg;*.pdf"),
                        QStringLiteral("*.rovedaru"), QStringLiteral("*.png;*.webp;*.svg;*.pdf")};
    request.fileName = presetDialog_.fileName;
    request.folder = presetDialog_.folder;
    const auto answer = dialogs_->openPicture(request);
    if (!answer) return std::nullopt;
    const QString& path = answer->fileName;
    presetDialog_.fileName = QFileInfo(path).fileName();
    presetDialog_.folder = QFileInfo(path).absolutePath();
    return path;
}

void MainWindow::loadSettings() {
    if (const auto path = choosePresetFile()) openPreset(*path);
}

void MainWindow::openPreset(const QString& path) {
    // The next preset dialog starts at this file.
    presetDialog_.fileName = QFileInfo(path).fileName();
    presetDialog_.folder = QFileInfo(path).absolutePath();
    // A bad preset is told with the file and the line; nothing changes.
    applySettings(LoadLook(path));
}

namespace {

// A word as a POSIX shell reads it back: plain when it has only characters
// no shell treats specially, else in single quotes.
QString ShellQuoted(const QString& word) {
    // Needs at least one character, so an empty word is quoted as '' and still counts as an
    // argument.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=,+%@-]+$"));
    if (plain.match(word).hasMatch()) return word;
    QString quoted = word;
    // A single quote cannot stand inside single quotes, so each one closes the quoting, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

}  // namespace

QString MainWindow::commandLine() const {
    QStringList words{QStringLiteral("rovedaru"), QStringLiteral("render")};
    words << OptionsOf(settings());
    const QSize size = pictureView->picture().size();
    words << QStringLiteral("--picture")
          << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    const auto& backdrop = session.backdropSource;
    using Kind = SessionState::BackdropSource::Kind;
    // The colour is written like #ff0000; the # is outside the plain set, so ShellQuoted() quotes
    // it and the shell does not read a comment.
    if (backdrop.kind == Kind::Plain && backdrop.colour != clWhite)
        words << QStringLiteral("--background") << ToQColor(backdrop.colour).name();
    if (backdrop.kind == Kind::File) {
        // An absolute path, so the command finds the file from any working directory.
        words << QStringLiteral("--backdrop") << QFileInfo(backdrop.path).absoluteFilePath();
        // The scale choice stored when the file was loaded, not the button's present position.
        if (backdrop.ownScale) words << QStringLiteral("--own-scale");
    }
    if (blackAndWhiteButton->down()) words << QStringLiteral("--black-and-white");
    words << QStringLiteral("-o") << QStringLiteral("lettering.png");
    QStringList quoted;
    for (const QString& word : words) quoted << ShellQuoted(word);
    return quoted.join(u' ');
}

void MainWindow::copyCommandLine() { PutTextOnClipboard(commandLine()); }

void MainWindow::applySettings(const LetteringSettings& s) {
    {
        // The controls take their values first; one pass draws them all.
        const QScopedValueRollback hold(redrawHeld_, true);
        const QSignalBlocker text(textEdit);
        textEdit->setText(MarkedLineBreaks(s.text));
        const int face = faceList->findText(s.face, Qt::MatchFixedString);
        {
            const QSignalBlocker list(faceList);
            faceList->setCurrentIndex(face);
            if (face < 0) faceList->setEditText(s.face);
        }
        state.fontIndex = face;
        for (const auto& [slider, setting] : settingSliders_)
            slider->setPosition(NumberIn(s, *setting));
        boldButton->setDown(s.bold);
        italicButton->setDown(s.italic);
        underlineButton->setDown(s.underline);
        faceOffButton->setDown(s.faceOff);
        state.direction = int(s.direction);
        state.shadowColour = s.trailColour;
        state.faceColour = s.faceColour;
        effectsPanel->showValues(s);
    }
    showShade();
    redraw();
}

}  // namespace rovedaru
