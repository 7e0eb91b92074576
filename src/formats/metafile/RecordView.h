// SPDX-License-Identifier: GPL-3.0-or-later
// Reading what a record holds: little-endian fields, device-independent
// bitmaps and text in the code page of a font.
#pragma once

#include <QByteArrayView>
#include <QColor>
#include <QImage>
#include <QString>

namespace rovedaru::metafile {

// Little-endian fields of one record. A read past the end gives 0, so a handler
// that has checked the size it needs reads freely and a wrong one stays harmless.
class RecordView {
public:
    explicit RecordView(QByteArrayView bytes) : bytes_(bytes) {}
    [[nodiscard]] qint64 size() const { return bytes_.size(); }
    [[nodiscard]] bool has(qint64 offset, qint64 length) const {
        return offset >= 0 && length >= 0 && offset <= size() && length <= size() - offset;
    }
    [[nodiscard]] quint8 u8(qint64 offset) const;
    [[nodiscard]] quint16 u16(qint64 offset) const;
    [[nodiscard]] qint16 i16(qint64 offset) const { return qint16(u16(offset)); }
    [[nodiscard]] quint32 u32(qint64 offset) const;
    [[nodiscard]] qint32 i32(qint64 offset) const { return qint32(u32(offset)); }
    [[nodiscard]] float f32(qint64 offset) const;
    // A COLORREF: red, green, blue bytes; the flag byte is ignored.
    [[nodiscard]] QColor color(qint64 offset) const;
    // Empty when the range does not lie inside the record.
    [[nodiscard]] QByteArrayView bytes(qint64 offset, qint64 length) const;

private:
    QByteArrayView bytes_;
};

// A decoded device-independent bitmap, top row first.
struct Dib {
    QImage image;
    bool bottomUp = false;  // stored bottom row first, which moves a source origin
};

// A BITMAPINFOHEADER bitmap of 1, 4, 8, 16, 24 or 32 bits per pixel without
// compression, colours given as RGB. Anything else, a size beyond the picture
// limits or bits shorter than the rows gives a null image.
[[nodiscard]] Dib DecodeDib(QByteArrayView info, QByteArrayView bits);
// The header, the colour table and the bits in one block, as WMF stores them.
[[nodiscard]] Dib DecodePackedDib(QByteArrayView dib);

// Text in the code page of a font character set: Windows-1252 for ANSI and
// unknown sets, Latin-1 for the symbol set.
[[nodiscard]] QString DecodeCodePage(QByteArrayView bytes, int charSet);

// The Symbol face has no Unicode mapping of its own: its codes, also as the
// private-use copies U+F020-U+F0FF, become the characters they show.
[[nodiscard]] QString FromSymbolFace(QString text);
[[nodiscard]] bool IsSymbolFace(const QString& face);

}  // namespace rovedaru::metafile
