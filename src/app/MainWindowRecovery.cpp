// SPDX-License-Identifier: GPL-3.0-or-later
// The work survives a crash: once the passes have settled the window hands a
// snapshot of what it shows to a writer thread, which keeps it as the
// window's recovery copy; the next start after a window that died offers the
// copy back, and a clean exit removes it. Only the present state is kept,
// not the steps of the undo history.
#include "app/MainWindow.h"
#include "app/RecoveryCopy.h"
#include "app/RecoveryFolders.h"
#include "app/RecoveryWriter.h"
#include "app/UserSettings.h"
#include "picture/Backdrop.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/SpeedButton.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <utility>

namespace rovedaru {

namespace {

// How often the window looks whether its copy is behind: at most one write
// every this long, and only once the passes have paused.
constexpr int kKeepEveryMs = 2000;
// How long the picture has to rest, after a pass or a face drawn over it,
// before it counts as settled.
constexpr qint64 kSettledAfterMs = 1000;

const QString kRecoveryKey = QStringLiteral("recovery");

RecoveryState::Source SourceOf(SessionState::BackdropSource::Kind kind) {
    using Kind = SessionState::BackdropSource::Kind;
    switch (kind) {
        case Kind::File: return RecoveryState::Source::File;
        case Kind::Other: return RecoveryState::Source::Other;
        case Kind::Plain: break;
    }
    return RecoveryState::Source::Plain;
}

SessionState::BackdropSource::Kind KindOf(RecoveryState::Source source) {
    using Kind = SessionState::BackdropSource::Kind;
    switch (source) {
        case RecoveryState::Source::File: return Kind::File;
        case RecoveryState::Source::Other: return Kind::Other;
        case RecoveryState::Source::Plain: break;
    }
    return Kind::Plain;
}

}  // namespace

struct MainWindow::Recovery {
    std::optional<HeldFolder> folder;  // made with the first copy
    std::unique_ptr<RecoveryWriter> writer;
    // What was handed last, to skip a write when nothing changed.
    std::optional<RecoveryState> handed;
    qint64 handedBackdropKey = 0;
    QTimer timer;

    ~Recovery() {
        writer.reset();  // the write under way finishes first
        if (folder) folder->remove();
    }
};

void MainWindow::RecoveryEnd::operator()(Recovery* recovery) const { delete recovery; }

MainWindow::~MainWindow() = default;

QString MainWindow::recoveryFolder() const {
    return recovery_ && recovery_->folder ? recovery_->folder->path() : QString();
}

void MainWindow::finishRecovery() { recovery_.reset(); }

void MainWindow::startRecovery() {
    if (recoveryOff_ || !UserSettings().value(kRecoveryKey, true).toBool()) return;
    recovery_.reset(new Recovery);
    offerRecovery();
    recovery_->timer.setInterval(kKeepEveryMs);
    connect(&recovery_->timer, &QTimer::timeout, this,
            [this] { Guarded([this] { keepRecoveryCopy(); }); });
    recovery_->timer.start();
}

void MainWindow::offerRecovery() {
    std::optional<HeldFolder> dead = HeldFolder::newestDead(RecoveryRoot());
    if (!dead) return;
    RecoveredWork work;
    try {
        work = ReadRecoveryCopy(dead->path());
    } catch (const RecoveryError& e) {
        const QString aside = dead->setAside();
        ShowErrorBox(tr("Работа, не сохранённая при прошлом закрытии, не восстанавливается: %1. "
                        "Её копия отложена в %2.")
                         .arg(e.reason(), aside));
        return;
    }
    if (!dialogs_->restoreWork()) {
        dead->remove();
        return;
    }
    // The picture as that window drew it: the same backdrop and settings,
    // the pass from the same carry, then the faces the eyedropper drew.
    const RecoveryState& s = work.state;
    WindowStep step;
    step.settings = s.settings;
    step.backdrop =
        work.backdrop
            ? std::make_shared<const Bitmap>(std::move(*work.backdrop))
            : std::shared_ptr<const Bitmap>(MakeBlankBackdrop(pictureView->size()).release());
    step.source = {KindOf(s.source), s.sourceColour, s.sourcePath, s.ownScale};
    if (!work.backdrop) step.source = {};
    step.blackAndWhite = s.blackAndWhite;
    state.carry = s.carryBefore;
    restoreStep(step);
    for (const TColor face : s.faces) {
        state.faceColour = face;
        drawFaceShown();
    }
    if (!s.faces.empty()) {
        pictureView->changed();
        showShade();
    }
    // The copy is this window's now, and is kept up to date from here on.
    recovery_->folder = std::move(dead);
    if (!work.backdropLost.isEmpty()) ShowErrorBox(work.backdropLost);
}

void MainWindow::keepRecoveryCopy() {
    Recovery& r = *recovery_;
    // Only once the passes and the faces drawn over them have paused, and
    // never in the middle of a drag or a run of steps: the copy holds a
    // picture the window settled on.
    if (session.startBackdrop || !shownPass_.any || shownPass_.drawn.elapsed() < kSettledAfterMs ||
        redrawWaiting_ || putOffPass_.isActive() ||
        QGuiApplication::mouseButtons() != Qt::NoButton || !state.backdrop)
        return;
    RecoveryState s;
    s.settings = shownPass_.settings;
    s.carryBefore = shownPass_.before;
    s.faces = shownPass_.faces;
    s.blackAndWhite = blackAndWhiteButton->down();
    const SessionState::BackdropSource& source = session.backdropSource;
    s.source = SourceOf(source.kind);
    s.sourceColour = source.colour;
    s.ownScale = source.ownScale;
    s.sourcePath = source.path;
    const qint64 key = std::as_const(*state.backdrop).image().cacheKey();
    if (r.handed && *r.handed == s && r.handedBackdropKey == key) return;
    if (!r.folder) {
        r.folder = HeldFolder::create(RecoveryRoot());
        if (!r.folder) return;
    }
    if (!r.writer) r.writer = std::make_unique<RecoveryWriter>(r.folder->path());
    RecoverySnapshot snapshot;
    snapshot.state = s;
    // The last step's copy of the backdrop serves while it is the same one.
    snapshot.backdrop = lastStep_.backdrop && lastStep_.backdropKey == key
                            ? lastStep_.backdrop
                            : std::make_shared<const Bitmap>(*state.backdrop);
    snapshot.area = pictureView->size();
    r.writer->hand(std::move(snapshot));
    r.handed = std::move(s);
    r.handedBackdropKey = key;
}

}  // namespace rovedaru
