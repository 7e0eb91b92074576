// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery copy: what a window needs to draw its picture again after a
// crash, kept in a folder of its own. The folder holds a text file `state`
//   rovedaru-recovery 1
//   black-and-white 0|1
//   carry LAYER HALF TRAIL INTENSITY R G B COLOUR   (what the last pass began from)
//   faces N COLOUR...                               (drawn over it with the eyedropper since)
//   source plain|file|other COLOUR OWN-SCALE PATH   (PATH percent-encoded, "-" for none)
//   backdrop file PATH BYTES MODIFIED AREA-W AREA-H W H MONO SHA1
//   backdrop png NAME W H MONO SHA1
//   settings N
//   <N bytes: the settings as a preset>
//   end
// and, for a backdrop that is not an unchanged picture file, that backdrop
// as a PNG beside it. The state names its PNG, which is written first, so
// that whichever state a crash leaves names a complete picture.
#pragma once

#include "platform/Bitmap.h"
#include "render/LetteringSettings.h"
#include "render/RenderState.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace rovedaru {

inline constexpr int kRecoveryVersion = 1;
// A state larger than this is not a state: the settings' preset and a little.
inline constexpr qsizetype kRecoveryStateMaxBytes = (qsizetype(1) << 20) + (qsizetype(1) << 16);
// The largest backdrop PNG read back.
// The most eyedropper faces kept over one pass.
inline constexpr qsizetype kRecoveryMostFaces = 4096;

// A copy that cannot be read; `reason` says why, for the error box.
class RecoveryError : public std::runtime_error {
public:
    explicit RecoveryError(const QString& reason)
        : std::runtime_error(reason.toStdString()), reason_(reason) {}
    [[nodiscard]] const QString& reason() const { return reason_; }

private:
    QString reason_;
};

struct RecoveryState {
    LetteringSettings settings;
    PassCarry carryBefore;      // the carry the pass that drew the picture began from
    std::vector<TColor> faces;  // the faces the eyedropper drew over that pass since, in turn
    bool blackAndWhite = false;
    // Where the backdrop came from, as the window's command line tells it.
    enum class Source { Plain, File, Other } source = Source::Plain;
    TColor sourceColour = 0xFFFFFF;
    bool ownScale = false;
    QString sourcePath;
    // The backdrop itself: the picture file, unchanged since it was read and
    // laid out over the picture area (AREA) as Load lays it, or a PNG.
    struct Backdrop {
        bool fromFile = false;
        QString path;  // the picture file's full path, or the PNG's name in the folder
        qint64 fileBytes = 0;
        qint64 fileModified = 0;  // milliseconds since the epoch
        QSize area;
        QSize size;
        bool mono = false;
        QByteArray sha1;  // 40 hex digits of BackdropDigest

        friend bool operator==(const Backdrop&, const Backdrop&) = default;
    } backdrop;

    friend bool operator==(const RecoveryState&, const RecoveryState&) = default;
};

// The state file's bytes, and back; ParseRecoveryState raises RecoveryError
// for anything but a complete state of this version.
[[nodiscard]] QByteArray WriteRecoveryState(const RecoveryState& state);
[[nodiscard]] RecoveryState ParseRecoveryState(const QByteArray& bytes);

// The backdrop's pixels and size, as 40 hex digits.
[[nodiscard]] QByteArray BackdropDigest(const Bitmap& backdrop);
// The backdrop a picture file gives when Load takes it over a picture area of
// `area`: stretched over it, or at its own scale, in two colours in
// black-and-white mode.
[[nodiscard]] Bitmap FileBackdrop(const Bitmap& decoded, QSize area, bool ownScale, bool mono);

// What the window hands over to be kept.
struct RecoverySnapshot {
    RecoveryState state;  // its backdrop part is filled in by WriteRecoveryCopy
    std::shared_ptr<const Bitmap> backdrop;
    QSize area;  // the picture area's size, over which a loaded file is laid
};

// Keeps the snapshot in `folder` through atomic writes: the PNG when the
// backdrop is not the picture file it came from, then the state; PNGs the new
// state no longer names go. `fileChecked` carries between calls what the last
// comparison of a backdrop with its file found (the digest it was made for,
// and whether the file gives it). Raises PlatformError.
struct FileCheck {
    QByteArray sha1;
    std::optional<RecoveryState::Backdrop> file;  // empty: the file does not give it
};
void WriteRecoveryCopy(const QString& folder, RecoverySnapshot snapshot, FileCheck& fileChecked);

// A copy read back: the state and its backdrop; `backdropLost` tells why the
// backdrop could not be had (its file changed), in which case it is empty.
struct RecoveredWork {
    RecoveryState state;
    std::optional<Bitmap> backdrop;
    QString backdropLost;
};
// Raises RecoveryError for a copy that is damaged or of another version.
[[nodiscard]] RecoveredWork ReadRecoveryCopy(const QString& folder);

}  // namespace rovedaru
