// SPDX-License-Identifier: GPL-3.0-or-later
// Writing lettering as SVG: every glyph outline once in the definitions, the
// text line once as uses of them, and each layer a use of the line. Glyphs in
// colour are embedded once each as PNG: the face shows them as they are, the
// other layers their silhouettes in their own colours.
#pragma once

#include "platform/VectorScene.h"

#include <QByteArray>

namespace rovedaru {

// The scene's view as an SVG document whose width and height are its pixels
// (with a viewBox of the view), UTF-8, nothing outside the view shown. A
// picture under the lettering is embedded as PNG; a layer group is written
// opaque under a luminance mask of the layers' opacities, so that each layer
// replaces what it covers as the scene asks. Everything of the lettering,
// its definitions with it, is one group "rovedaru-lettering" after what lies
// under it, so that it stands alone where it is pasted: its first children
// are the scene's title and, when the scene has them, its settings in the
// metadata (KeptSettings.h).
[[nodiscard]] QByteArray EncodeSvg(const VectorScene& scene);

}  // namespace rovedaru
