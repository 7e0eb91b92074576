// SPDX-License-Identifier: GPL-3.0-or-later
// One picture the command line is asked for: the lettering, what it lies on,
// and where it goes.
#pragma once

#include "formats/PictureWriters.h"
#include "picture/LetteringCut.h"
#include "platform/Bitmap.h"
#include "render/LetteringSettings.h"
#include "render/SettingsTable.h"

#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <set>

namespace rovedaru::cli {

struct RenderRequest {
    LetteringSettings settings;
    // The keys of the settings given on the line: a substitute for a face
    // given there is told.
    std::set<QString> given;
    // Without a size the picture is the lettering's ink box plus the margin,
    // or the backdrop's own size when a backdrop file is given.
    std::optional<QSize> picture;
    int margin = kLetteringMargin;
    // Output pixels per pixel of the picture as the window has it: the pass
    // drawn at that scale, as a screen of that device pixel ratio shows it.
    double scale = 1.0;
    // The picture shrunk to fit within this size, as a thumbnail; none: as drawn.
    std::optional<QSize> fit;
    std::optional<TColor> background = clWhite;  // none: transparent
    QString backdropFile;
    std::shared_ptr<const Bitmap> backdrop;  // read and decoded when the option is parsed
    bool ownScale = false;
    bool blackAndWhite = false;
    QString output;  // "-": standard output, in `format`
    std::optional<PictureFormat> format;
    std::optional<int> quality;  // JPEG 85 and lossless WebP without it
    // No notices on standard error (a face drawn with another, the
    // progress); errors are told all the same.
    bool quiet = false;
};

}  // namespace rovedaru::cli
