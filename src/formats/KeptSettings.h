// SPDX-License-Identifier: GPL-3.0-or-later
// The look a picture keeps: the preset's text of the settings that made it,
// which every PNG, WebP, SVG and PDF of lettering carries, and its reading
// back, and its setting in a PDF cairo wrote. Where each format keeps it:
//   PNG   an iTXt chunk of keyword kPngSettingsKeyword, compressed or not;
//   WebP  an XMP chunk whose packet holds the property "settings" of
//         kSettingsNamespace as an element's text;
//   SVG   the element "settings" of kSettingsNamespace in the metadata of
//         the lettering's group (SvgWriter.h);
//   PDF   the Info dictionary's key kPdfSettingsKey.
#pragma once

#include "platform/PlatformError.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace rovedaru {

constexpr char kSettingsNamespace[] = "https://rovedaru.org/ns/settings/1.0/";
constexpr char kPngSettingsKeyword[] = "rovedaru-settings";
constexpr char kPdfSettingsKey[] = "RovedaruSettings";

// As large as a preset can be (kPresetMaxBytes, which the front ends check it
// against): a kept text is cut one byte past it, for the preset's parser to
// refuse.
constexpr qsizetype kKeptSettingsMaxBytes = 1 << 20;

// The kept text of a PNG, WebP, SVG or PDF, the format told by the bytes
// themselves; nothing for any other file, for a picture that keeps none, and
// for one too damaged to read. Any bytes are safe to give it.
[[nodiscard]] std::optional<QByteArray> SettingsInPicture(const QByteArray& file);

// The PDF cairo wrote, `pdf`, keeping `settings` under its Info dictionary's
// key: cairo before 1.18 writes no key of its own. The document is otherwise
// as it was, its streams' bytes unchanged. Raises PlatformError when the
// PDF module cannot be loaded or the PDF cannot be read.
[[nodiscard]] QByteArray PdfWithSettings(const QByteArray& pdf, const QByteArray& settings);

// Whether the bytes are a picture: one of those four, or a JPEG, GIF or BMP,
// which keep no look. Such a file is never read as a preset.
[[nodiscard]] bool IsPicture(const QByteArray& file);

// A picture given for its look that keeps none.
class PictureWithoutSettings : public PlatformError {
public:
    explicit PictureWithoutSettings(const QString& path)
        : PlatformError(QStringLiteral("%1: this picture holds no lettering settings").arg(path)),
          path_(path) {}
    [[nodiscard]] const QString& path() const { return path_; }

private:
    QString path_;
};

// The preset's text of a file given for its look: a preset file's own bytes
// (at most kKeptSettingsMaxBytes + 1 of them, for the parser to refuse more),
// or the text a picture keeps. Raises PlatformError naming the file when it
// cannot be read, and PictureWithoutSettings for a picture that keeps none.
[[nodiscard]] QByteArray ReadLookFile(const QString& path);

}  // namespace rovedaru
