// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/XmlText.h"

namespace rovedaru {

// Filters text by UTF-16 unit, keeping surrogate pairs together; XmlText then escapes what is
// left, so its switch meets no forbidden character.
QString XmlCharacters(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Copies both halves and steps past the low one, so a surrogate that reaches the checks
        // below has no partner.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF) continue;
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') continue;
        out += c;
    }
    return out;
}

QByteArray XmlText(const QString& text) {
    QString out;
    // One pass over the filtered text: the "&" of an added "&lt;" is not escaped again.
    for (const QChar c : XmlCharacters(text)) {
        switch (c.unicode()) {
            case '&': out += QLatin1String("&amp;"); break;
            case '<': out += QLatin1String("&lt;"); break;
            case '>': out += QLatin1String("&gt;"); break;
            case '\r': out += QLatin1String("&#13;"); break;
            default: out += c;
        }
    }
    return out.toUtf8();
}

}  // namespace rovedaru
