// SPDX-License-Identifier: GPL-3.0-or-later
// The window's last pass, kept so that a pass that would change nothing is
// not run again.
#pragma once

#include "render/LetteringSettings.h"
#include "render/RenderPass.h"

#include <QString>

#include <tuple>
#include <utility>

namespace rovedaru {

namespace detail {

// What a pass reads: the settings, the carry, the target, and the backdrop by
// its identity and version (an image's cache key changes with every write
// access).
struct PassKey {
    LetteringSettings settings;
    PassCarry carry;
    PassTarget target;
    const Bitmap* backdrop = nullptr;
    qint64 backdropVersion = 0;

    friend bool operator==(const PassKey&, const PassKey&) = default;
};

inline PassKey PassKeyOf(const LetteringSettings& s, const PassCarry& c, const PassTarget& t,
                         const Bitmap* backdrop) {
    return {s, c, t, backdrop, backdrop ? std::as_const(*backdrop).image().cacheKey() : 0};
}

// The picture as the pass left it: its pixels by version, and its canvas.
inline auto PictureKeyOf(Bitmap& picture) {
    const Canvas& canvas = picture.canvas();
    return std::make_tuple(std::as_const(picture).image().cacheKey(), canvas.brushStyle(),
                           canvas.brushColor(), canvas.fontColor(), canvas.font().get());
}
using PictureKey = decltype(PictureKeyOf(std::declval<Bitmap&>()));

}  // namespace detail

// The last pass. One that left the carry as it found it gives the same
// carry, picture and caption again from the same settings, target, backdrop
// and picture, so it is not run again: a key's release repeats the pass of
// its press, and every move over the colour field asks for one.
class PassCache {
    using PictureKey = detail::PictureKey;

public:
    [[nodiscard]] bool repeats(const LetteringSettings& s, const PassCarry& c, const PassTarget& t,
                               const Bitmap* backdrop, Bitmap& picture) const {
        return fixedPoint && key == detail::PassKeyOf(s, c, t, backdrop) &&
               this->picture == detail::PictureKeyOf(picture);
    }
    // A pass is about to run from this carry.
    void begin(const PassCarry& c) {
        fixedPoint = false;
        before = c;
    }
    // The pass that began has run.
    void note(const LetteringSettings& s, const PassCarry& c, const PassTarget& t,
              const Bitmap* backdrop, Bitmap& p, const QString& text) {
        key = detail::PassKeyOf(s, c, t, backdrop);
        fixedPoint = c == before;
        picture = detail::PictureKeyOf(p);
        caption = text;
    }

    bool fixedPoint = false;
    PassCarry before;
    detail::PassKey key;
    PictureKey picture;
    QString caption;
};

}  // namespace rovedaru
