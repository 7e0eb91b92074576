// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/BmpWriter.h"

#include <QtEndian>

namespace rovedaru {

namespace {

// Serialises a bitmap into an in-memory BMP file. The sizes are worked out first because the
// headers carry them, then headers, optional colour table and rows are appended in file order.
// Nothing is patched afterwards, so the order of the Put calls is the file layout. Both helpers
// keep the low bits of the value and emit them little-endian on any host.
void Put16(QByteArray& out, int v) {
    const quint16 le = qToLittleEndian(quint16(v));
    out.append(reinterpret_cast<const char*>(&le), 2);
}
void Put32(QByteArray& out, qint64 v) {
    const quint32 le = qToLittleEndian(quint32(v));
    out.append(reinterpret_cast<const char*>(&le), 4);
}

}  // namespace

QByteArray EncodeBmp(const Bitmap& bitmap) {
    const bool mono = bitmap.pixelFormat() == PixelFormat::Mono;
    const int w = bitmap.width(), h = bitmap.height();
    const int bits = mono ? 1 : 24;
    // Rounds the row up to whole 32-bit words: 3 colour pixels are 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes.
    const qint64 rowBytes = ((qint64(w) * bits + 31) / 32) * 4;
    const int paletteBytes = mono ? 8 : 0;
    const qint64 dataOffset = 14 + 40 + paletteBytes;
    const qint64 imageBytes = rowBytes * h;

    QByteArray out;
    out.reserve(int(dataOffset + imageBytes));
    out.append("BM", 2);
    Put32(out, dataOffset + imageBytes);
    Put32(out, 0);  // reserved
    Put32(out, dataOffset);
    Put32(out, 40);
    Put32(out, w);
    Put32(out, h);  // positive: bottom-up rows
    Put16(out, 1);
    Put16(out, bits);
    Put32(out, 0);  // no compression
    Put32(out, imageBytes);
    Put32(out, 3780);  // 96 dpi in pixels per metre
    Put32(out, 3780);
    Put32(out, mono ? 2 : 0);
    Put32(out, 0);
    if (mono) {
        Put32(out, 0x00000000);  // index 0: black
        Put32(out, 0x00FFFFFF);  // index 1: white
    }

    const QImage& image = bitmap.image();
    QByteArray row(int(rowBytes), '\0');
    for (int y = h - 1; y >= 0; --y) {
        // The mono branch only sets bits, so ones left from the previous row would show through.
        row.fill('\0');
        auto* dst = reinterpret_cast<uchar*>(row.data());
        if (mono) {
            // The leftmost pixel takes the high bit: x = 10 sets 0x20 in byte 1. Any colour but
            // exact white stays index 0, black.
            for (int x = 0; x < w; ++x)
                if (bitmap.pixel(x, y) == clWhite) dst[x / 8] |= uchar(0x80 >> (x % 8));
        } else {
            const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                dst[3 * x] = uchar(qBlue(src[x]));
                dst[3 * x + 1] = uchar(qGreen(src[x]));
                dst[3 * x + 2] = uchar(qRed(src[x]));
            }
        }
        out.append(row);
    }
    return out;
}

}  // namespace rovedaru
