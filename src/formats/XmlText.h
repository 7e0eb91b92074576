// SPDX-License-Identifier: GPL-3.0-or-later
// Text as the content of an XML element, for the documents the writers make
// themselves (SVG, and the XMP packet of a WebP picture).
#pragma once

#include <QByteArray>
#include <QString>

namespace rovedaru {

// `text` in UTF-8 with "&", "<" and ">" escaped; the characters XML 1.0
// cannot hold (the control characters but tab, line feed and carriage
// return, lone surrogates, U+FFFE and U+FFFF) are left out, and a carriage
// return is written as a reference, which a reader would otherwise turn
// into a line feed.
[[nodiscard]] QByteArray XmlText(const QString& text);

}  // namespace rovedaru
