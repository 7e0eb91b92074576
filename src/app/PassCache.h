// SPDX-License-Identifier: GPL-3.0-or-later
// The window's last pass, kept so that a pass that would change nothing is
// not run again.
#pragma once

#include "render/RenderPass.h"

#include <QString>

#include <tuple>
#include <utility>

namespace rovedaru {

namespace detail {

// What a pass reads of the state, the backdrop by its identity and version
// (an image's cache key changes with every write access). The bindings name
// every member, so that a new member breaks the build until it is listed.
inline auto StateKeyOf(const RenderState& s) {
    static_assert(sizeof(RenderState) == sizeof(RenderValues) + sizeof(s.backdrop),
                  "a new member of RenderState belongs in the key");
    const auto& [shadowColor, faceColor, layerColor, shadeR, shadeG, shadeB, shiftX, shiftY,
                 slopeDY, slopeDX, direction, trailLength, intensity, layer, halfLayer, fontIndex,
                 italicFlag, underlineFlag, fontWeight, shownText] =
        static_cast<const RenderValues&>(s);
    const Bitmap* b = s.backdrop.get();
    return std::make_tuple(shadowColor, faceColor, layerColor, shadeR, shadeG, shadeB, shiftX,
                           shiftY, slopeDY, slopeDX, direction, trailLength, intensity, layer,
                           halfLayer, fontIndex, italicFlag, underlineFlag, fontWeight, shownText,
                           b, b ? std::as_const(*b).image().cacheKey() : 0);
}
using StateKey = decltype(StateKeyOf(std::declval<const RenderState&>()));

inline auto ControlsKeyOf(const PassControls& c) {
    const auto& [shiftX, shiftY, text, faceOff, imageClient, shade, font, effects, scale] = c;
    const auto& [trailPosition, intensityPosition, slidersTaken] = shade;
    const auto& [size, height, width, slope, faceList] = font;
    return std::make_tuple(shiftX, shiftY, text, faceOff, imageClient, trailPosition,
                           intensityPosition, slidersTaken, size, height, width, slope, faceList,
                           effects, scale);
}
using ControlsKey = decltype(ControlsKeyOf(std::declval<const PassControls&>()));

// The picture as the pass left it: its pixels by version, and its canvas.
inline auto PictureKeyOf(Bitmap& picture) {
    const Canvas& canvas = picture.canvas();
    return std::make_tuple(std::as_const(picture).image().cacheKey(), canvas.brushStyle(),
                           canvas.brushColor(), canvas.fontColor(), canvas.font().get());
}
using PictureKey = decltype(PictureKeyOf(std::declval<Bitmap&>()));

}  // namespace detail

// The last pass. One that left the state as it found it gives the same
// state, picture and caption again from the same controls, backdrop and
// picture, so it is not run again: a key's release repeats the pass of its
// press, and every move over the colour field asks for one.
class PassCache {
    using StateKey = detail::StateKey;
    using ControlsKey = detail::ControlsKey;
    using PictureKey = detail::PictureKey;

public:
    [[nodiscard]] bool repeats(const RenderState& s, const PassControls& c, Bitmap& picture) const {
        return fixedPoint && state == detail::StateKeyOf(s) &&
               controls == detail::ControlsKeyOf(c) &&
               this->picture == detail::PictureKeyOf(picture);
    }
    // A pass is about to run from this state.
    void begin(const RenderState& s) {
        fixedPoint = false;
        before = detail::StateKeyOf(s);
    }
    // The pass that began has run.
    void note(const RenderState& s, const PassControls& c, Bitmap& p, const QString& text) {
        state = detail::StateKeyOf(s);
        fixedPoint = state == before;
        controls = detail::ControlsKeyOf(c);
        picture = detail::PictureKeyOf(p);
        caption = text;
    }

    bool fixedPoint = false;
    StateKey before;
    StateKey state;
    ControlsKey controls;
    PictureKey picture;
    QString caption;
};

}  // namespace rovedaru
