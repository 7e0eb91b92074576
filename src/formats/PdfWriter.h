// SPDX-License-Identifier: GPL-3.0-or-later
// Writing lettering as PDF through cairo: the glyph outlines become a font
// of the document's own, written once, and each layer is a line of text in it.
// Glyphs in colour are images: the face paints them, the other layers fill
// their colours through them as masks.
#pragma once

#include "platform/VectorScene.h"

#include <QByteArray>

namespace rovedaru {

// The scene's view as a one-page PDF, the page the view at 96 pixels per
// inch. A picture under the lettering is embedded as an image. A layer group
// is laid down as a transparency group with each layer at its own opacity:
// cairo writes no knockout group, so where layers of a fading trail overlap
// the ones behind show through the ones in front. A failure raises
// PlatformError.
[[nodiscard]] QByteArray EncodePdf(const VectorScene& scene);

}  // namespace rovedaru
