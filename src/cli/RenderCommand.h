// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing one requested picture and writing it where it was asked to go.
#pragma once

#include "cli/Options.h"
#include "cli/RenderRequest.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace rovedaru::cli {

// What the lettering lies on in a picture of `size`: the background colour
// (or transparency), the backdrop picture stretched over it or at its own
// scale, in two colours when asked.
[[nodiscard]] Bitmap BackdropFor(const RenderRequest& request, QSize size);

// The requested picture: the pass over the backdrop at the requested size,
// or cut to the lettering's ink plus the margin. At a scale other than 1 the
// pass is drawn at that scale (RenderSettings) and the margin scaled with it. Raises PlatformError
// when there is no ink to cut to.
[[nodiscard]] Bitmap DrawRequest(const RenderRequest& request);

// The same picture as shapes: the same size, backdrop and cut, in pixels of
// the picture at the request's scale.
[[nodiscard]] VectorScene ShapeRequest(const RenderRequest& request);

// The requested picture in `format`: drawn, or as shapes for SVG and PDF.
[[nodiscard]] QByteArray EncodeRequest(const RenderRequest& request, PictureFormat format);

// A picture cut to the lettering: its size, and the shift that brings the
// lettering's ink box to the margin's distance from its top left corner.
struct CutPlacement {
    QSize size;
    QPoint shift;
};

// The one placement for all `frames`: their ink boxes together, plus the
// margin on every side. Raises PlatformError when nothing has ink, or when
// the picture would be too large.
[[nodiscard]] CutPlacement PlaceCut(const std::vector<LetteringSettings>& frames, int margin);

// The request's lettering, placed so.
[[nodiscard]] Bitmap DrawPlaced(const RenderRequest& request, const CutPlacement& placement);

// Draws and writes the picture, the file replaced only once complete.
// Raises PlatformError with the reason.
void RunRender(const RenderRequest& request);

// "--face: "X" is drawn with "Y"" when the request names a face no installed
// face answers to, once per name for the whole process; nothing otherwise,
// or when the request is quiet.
[[nodiscard]] std::optional<QString> SubstituteNote(const RenderRequest& request);

}  // namespace rovedaru::cli
