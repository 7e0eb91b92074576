// SPDX-License-Identifier: GPL-3.0-or-later
// The window's animation dialog and what it asks of the window: the look, a
// preset's look, frames of the preview in the picture, where to save, and
// frames over the backdrop as it is.
#include "app/AnimationDialog.h"
#include "app/LookFile.h"
#include "app/MainWindow.h"
#include "platform/PlatformError.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/PictureControl.h"
#include "render/SettingsPass.h"

#include <QFileInfo>

namespace rovedaru {

void MainWindow::showAnimation() {
    if (!animationDialog) {
        AnimationDialog::Hooks hooks;
        hooks.currentLook = [this] { return settings(); };
        hooks.presetLook = [this]() -> std::optional<LetteringSettings> {
            const auto path = choosePresetFile();
            if (!path) return std::nullopt;
            try {
                return LoadLook(*path);
            } catch (const PlatformError& e) {
                ShowErrorBox(e.message());
                return std::nullopt;
            }
        };
        // The preview is drawn into the picture as it stands; the window's
        // own pass draws it again at the end.
        hooks.showFrame = [this](const LetteringSettings& look) {
            const Bitmap* backdrop = state.backdrop.get();
            Bitmap& picture = pictureView->pictureAsItIs();
            picture = RenderSettings(
                look, backdrop ? *backdrop : Bitmap(pictureView->width(), pictureView->height()));
            pictureView->changed();
        };
        hooks.endPreview = [this] { Guarded([this] { redraw(); }); };
        hooks.chooseFile = [this](const QString& suffix) -> std::optional<QString> {
            Dialogs::SaveRequest request;
            request.title = tr("Сохранить анимацию");
            request.labels = {tr("Анимация (*.%1)").arg(suffix)};
            request.patterns = {QStringLiteral("*.") + suffix};
            request.fileName = QStringLiteral("lettering.") + suffix;
            const auto answer = dialogs_->savePicture(request);
            if (!answer) return std::nullopt;
            QString path = answer->fileName;
            if (QFileInfo(path).suffix().isEmpty()) path += u'.' + suffix;
            return path;
        };
        hooks.frameDrawer = [this] {
            // Copies: the frames are drawn on another thread while the
            // window goes on.
            const Bitmap backdrop = state.backdrop
                                        ? *state.backdrop
                                        : Bitmap(pictureView->width(), pictureView->height());
            return [backdrop](const LetteringSettings& look, bool transparent, double scale) {
                if (!transparent) return RenderSettings(look, backdrop, scale);
                return RenderSettings(look,
                                      Bitmap(backdrop.size().width(), backdrop.size().height(),
                                             PixelFormat::Transparent),
                                      scale);
            };
        };
        animationDialog = new AnimationDialog(this, std::move(hooks));
    }
    animationDialog->show();
    animationDialog->raise();
}

}  // namespace rovedaru
