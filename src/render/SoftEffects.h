// SPDX-License-Identifier: GPL-3.0-or-later
// The soft shadow and the glow: the lettering's silhouette, blurred, in a
// colour of its own, laid under the lettering (or, for a glow around the
// face alone, over the trail and under the face).
#pragma once

#include "render/RenderPass.h"

#include <QImage>
#include <QPoint>

#include <optional>
#include <vector>

namespace rovedaru {

// A blurred silhouette to lay down: its coverage (QImage::Format_Alpha8),
// where its top-left pixel goes, in what colour and how opaque (0..255).
// And how it was made, for the vector writers: the silhouette moved by
// `offset`, blurred by a Gaussian of `sigma`, spread by `spread` percent.
struct SoftLayer {
    QImage coverage;
    QPoint at;
    TColor colour = clBlack;
    int opacity = 255;
    double sigma = 0;
    QPoint offset;
    int spread = 0;
};

// What lies under the whole lettering, first laid first: the soft shadow,
// then the glow when it goes around the lettering. `canvas` holds the
// picture and the font the plan was made with; nothing is drawn on it.
[[nodiscard]] std::vector<SoftLayer> SoftLayersUnder(const LetteringSettings& settings,
                                                     const LetteringPlan& plan,
                                                     const PassTarget& target, Canvas& canvas,
                                                     PassDrawing drawing);

// The glow around the face alone, when the settings have one.
[[nodiscard]] std::optional<SoftLayer> FaceGlow(const LetteringSettings& settings,
                                                const LetteringPlan& plan, const PassTarget& target,
                                                Canvas& canvas, PassDrawing drawing);

}  // namespace rovedaru
