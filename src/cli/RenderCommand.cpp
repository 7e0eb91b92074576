// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RenderCommand.h"

#include "cli/FitPicture.h"
#include "formats/PictureReaders.h"
#include "formats/PictureWriters.h"
#include "formats/SaveFile.h"
#include "picture/Backdrop.h"
#include "platform/Font.h"
#include "platform/FontMatcher.h"
#include "platform/PlatformError.h"
#include "render/Preset.h"
#include "render/RenderPass.h"
#include "render/SettingsPass.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include <unistd.h>

namespace rovedaru::cli {

// Draws a RenderRequest and delivers it as bytes to a file or to standard output. RunRender calls
// EncodeRequest, which goes through DrawRequest for raster formats and ShapeRequest for vector
// ones. Both choose the picture's size in the same order: the requested size, the backdrop's, or
// else a cut around the ink found by PlaceCut. The ground to draw on comes from BackdropFor at the
// size before scaling, and the drawing call receives the scale. SubstituteNote stands apart and
// keeps a process-wide set of font names.
Bitmap BackdropFor(const RenderRequest& r, QSize size) {
    Bitmap backdrop(size.width(), size.height(),
                    r.background ? PixelFormat::Device : PixelFormat::Transparent);
    if (r.background) {
        backdrop.canvas().setBrushColor(*r.background);
        backdrop.canvas().FillRect(QRect(QPoint(0, 0), size));
    }
    if (r.backdrop) {
        if (r.ownScale)
            CopyRect(backdrop, QPoint(0, 0), *r.backdrop, QRect(QPoint(0, 0), r.backdrop->size()));
        else
            StretchDraw(backdrop, QRect(QPoint(0, 0), size), *r.backdrop);
    }
    // Comes last, so that the fill and the backdrop picture are both reduced to two colours.
    if (r.blackAndWhite) backdrop.setPixelFormat(PixelFormat::Mono);
    return backdrop;
}

CutPlacement PlaceCut(const std::vector<LetteringSettings>& frames, int margin) {
    // The frames' places depend on the picture's size (the text is centred in
    // it), so the size is sought until the ink box plus the margin fits it.
    QSize size(0, 0);
    for (int round = 0;; ++round) {
        QRect ink;
        // A text far wider than a picture can be is refused before it is painted.
        for (const LetteringSettings& s : frames) ink |= LetteringInkBox(s, size, 1.0, kMaxSide);
        if (ink.isEmpty()) throw PlatformError(QStringLiteral("There is no lettering to cut out."));
        const QSize wanted = ink.size() + QSize(2 * margin, 2 * margin);
        CheckPictureSize(wanted.width(), wanted.height());
        // Halves rounded differently for texts of odd and even widths can
        // keep two sizes alternating: the larger one ends the search.
        if (wanted == size || (round >= 3 && size.expandedTo(wanted) == size))
            return {size, QPoint(margin, margin) - ink.topLeft()};
        size = round >= 3 ? size.expandedTo(wanted) : wanted;
    }
}

namespace {

// The request's settings with the placement's shift added.
LetteringSettings Placed(const RenderRequest& r, const CutPlacement& placement) {
    // The shift is added, not assigned, because PlaceCut measured the ink with the request's own
    // shift already in it.
    LetteringSettings moved = r.settings;
    moved.shiftX += placement.shift.x();
    moved.shiftY += placement.shift.y();
    return moved;
}

}  // namespace

// Leaves the request's scale aside; DrawRequest sends other scales to DrawPlacedAtScale. Passing
// one placement for several frames gives them the same size and keeps them aligned.
Bitmap DrawPlaced(const RenderRequest& r, const CutPlacement& placement) {
    return RenderSettings(Placed(r, placement), BackdropFor(r, placement.size));
}

namespace {

// The lettering placed as at scale 1, drawn at the request's scale and cut
// to its own ink box there plus the margin at that scale.
Bitmap DrawPlacedAtScale(const RenderRequest& r, const CutPlacement& placement) {
    const LetteringSettings moved = Placed(r, placement);
    const QSize scaled = ScaledSize(placement.size, r.scale);
    CheckPictureSize(scaled.width(), scaled.height());
    const Bitmap drawn = RenderSettings(moved, BackdropFor(r, placement.size), r.scale);
    // Measured again at the scale, since ink meets the pixel grid differently there and
    // multiplying the first box could be off at the edges.
    const QRect ink = LetteringInkBox(moved, placement.size, r.scale);
    // Rounded to whole pixels: a margin of 5 at scale 1.5 is 7.5 and becomes 8.
    const int m = int(std::lround(r.margin * r.scale));
    const QRect cut = ink.adjusted(-m, -m, m, m);
    CheckPictureSize(cut.width(), cut.height());
    if (!r.background) return CutOutLettering(drawn, cut);
    // Filled with the background first, because the cut can reach past the edge of the drawn
    // picture, where there is nothing to copy.
    Bitmap out = BackdropFor(r, cut.size());
    CopyRect(out, QPoint(0, 0), drawn, cut);
    return out;
}

Bitmap DrawAtScale(const RenderRequest& r, QSize picture) {
    const QSize scaled = ScaledSize(picture, r.scale);
    CheckPictureSize(scaled.width(), scaled.height());
    return RenderSettings(r.settings, BackdropFor(r, picture), r.scale);
}

}  // namespace

Bitmap DrawRequest(const RenderRequest& r) {
    if (r.picture) return DrawAtScale(r, *r.picture);
    if (r.backdrop) return DrawAtScale(r, r.backdrop->size());
    const CutPlacement placement = PlaceCut({r.settings}, r.margin);
    if (r.scale != 1.0) return DrawPlacedAtScale(r, placement);
    return DrawPlaced(r, placement);
}

VectorScene ShapeRequest(const RenderRequest& r) {
    // The backdrop is scaled as the raster's is: the same sizes are refused.
    const auto checkScaled = [&](QSize picture) {
        const QSize scaled = ScaledSize(picture, r.scale);
        CheckPictureSize(scaled.width(), scaled.height());
    };
    const auto whole = [&](QSize picture) {
        checkScaled(picture);
        return VectorSettings(r.settings, BackdropFor(r, picture), r.scale);
    };
    if (r.picture) return whole(*r.picture);
    if (r.backdrop) return whole(r.backdrop->size());
    const CutPlacement placement = PlaceCut({r.settings}, r.margin);
    checkScaled(placement.size);
    const LetteringSettings moved = Placed(r, placement);
    VectorScene scene = VectorSettings(moved, BackdropFor(r, placement.size), r.scale);
    // The look as it was asked for: cut again, it is placed again.
    scene.settings = WritePreset(r.settings);
    if (r.scale != 1.0) {
        // Cut as the raster is cut at that scale: its own ink box and margin.
        const int m = int(std::lround(r.margin * r.scale));
        scene.view = LetteringInkBox(moved, placement.size, r.scale).adjusted(-m, -m, m, m);
    }
    return scene;
}

QByteArray EncodeRequest(const RenderRequest& r, PictureFormat format) {
    if (IsVector(format)) return EncodeShapes(format, ShapeRequest(r));
    const QByteArray look = WritePreset(r.settings);
    if (r.fit) return Encode(format, FitPicture(DrawRequest(r), *r.fit), r.quality, look);
    return Encode(format, DrawRequest(r), r.quality, look);
}

namespace {

// Every byte to standard output, or the reason why not.
void WriteStandardOutput(const QByteArray& bytes) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than offered, as with a pipe, so the loop continues from
        // where it stopped. A call interrupted by a signal is repeated.
        const ssize_t n = ::write(STDOUT_FILENO, at, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw PlatformError(QString::fromLocal8Bit(std::strerror(errno)));
        at += n;
        left -= n;
    }
}

}  // namespace

void RunRender(const RenderRequest& r) {
    if (r.output == QLatin1String("-")) {
        WriteStandardOutput(EncodeRequest(r, r.format.value_or(PictureFormat::Png)));
        return;
    }
    // The dereference relies on ParseOptions having refused names without a known format. The
    // bytes are complete before WriteFileSafely is called, so a failed drawing does not touch an
    // existing file.
    WriteFileSafely(r.output, EncodeRequest(r, *FormatOfFileName(r.output)));
}

std::optional<QString> SubstituteNote(const RenderRequest& request) {
    const QString& face = request.settings.face;
    if (request.quiet || !request.given.count(QStringLiteral("face")) || face.isEmpty())
        return std::nullopt;
    static std::mutex mutex;
    static std::set<QString> told;
    {
        const std::lock_guard lock(mutex);
        if (told.count(face)) return std::nullopt;
    }
    FontMatch match;
    {
        const std::lock_guard lock(FontLayerMutex());
        match = MatchFont(face, request.settings.bold, request.settings.italic);
    }
    const bool own =
        std::any_of(match.families.begin(), match.families.end(),
                    [&](const QString& f) { return !f.compare(face, Qt::CaseInsensitive); });
    const std::lock_guard lock(mutex);
    if (own || !told.insert(face).second) return std::nullopt;
    if (match.file.isEmpty())
        return QStringLiteral("--face: no outline face is installed: \"%1\" draws nothing")
            .arg(face);
    return QStringLiteral("--face: \"%1\" is drawn with \"%2\"").arg(face, match.family);
}

}  // namespace rovedaru::cli
