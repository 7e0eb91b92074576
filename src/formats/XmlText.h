// SPDX-License-Identifier: GPL-3.0-or-later
// Text as the content of an XML element, for the documents the writers make
// themselves (SVG, and the XMP packet of a WebP picture).
#pragma once

#include <QByteArray>
#include <QString>

namespace rovedaru {

// The characters of `text` that XML 1.0 can hold, in any form: the control
// characters but tab, line feed and carriage return, lone surrogates, U+FFFE
// and U+FFFF are left out.
[[nodiscard]] QString XmlCharacters(const QString& text);

// Those characters in UTF-8 with "&", "<" and ">" escaped, and a carriage
// return as a reference, which a reader would otherwise turn into a line
// feed.
[[nodiscard]] QByteArray XmlText(const QString& text);

}  // namespace rovedaru
