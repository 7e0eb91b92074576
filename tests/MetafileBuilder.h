// SPDX-License-Identifier: GPL-3.0-or-later
// WMF and EMF files built record by record, for the tests.
#pragma once

#include "LittleEndian.h"

#include <QByteArray>
#include <QRect>

#include <optional>
#include <vector>

namespace rovedaru::test {

// A WMF record as its function and parameter words, and a false size in words.
struct Wmf {
    quint16 function;
    std::vector<int> words;
    std::optional<quint32> size = {};
};

inline std::vector<int> ColorRef(int r, int g, int b) { return {r | g << 8, b}; }

// A placeable WMF on the box (left, top, right, bottom) in units of 1/inch.
inline QByteArray PlaceableWmf(const QRect& box, int inch, const std::vector<Wmf>& records) {
    QByteArray out;
    PutLe32(out, 0x9AC6CDD7);
    for (const int v : {0, box.left(), box.top(), box.right(), box.bottom(), inch, 0, 0})
        PutLe16(out, v);
    quint16 checksum = 0;
    for (int i = 0; i < 10; ++i)
        checksum ^= quint16(uchar(out[2 * i]) | uchar(out[2 * i + 1]) << 8);
    PutLe16(out, checksum);
    QByteArray body;
    for (const Wmf& r : records) {
        PutLe32(body, r.size.value_or(quint32(3 + r.words.size())));
        PutLe16(body, r.function);
        for (const int w : r.words) PutLe16(body, w);
    }
    PutLe32(body, 3);
    PutLe16(body, 0);
    for (const int v : {1, 9, 0x300}) PutLe16(out, v);
    PutLe32(out, quint32(9 + body.size() / 2));
    for (const int v : {16, 0, 0, 0}) PutLe16(out, v);
    return out + body;
}

// An EMF record as its type and 32-bit parameters, and a false size in bytes.
struct Emf {
    quint32 type;
    std::vector<quint32> params;
    std::optional<quint32> size = {};
};

// An EMF on a 96 dpi device whose header bounds cover `picture`, its frame alike.
inline QByteArray EnhancedMetafile(const QRect& picture, const std::vector<Emf>& records) {
    QByteArray out;
    PutLe32(out, 1);
    PutLe32(out, 88);
    const int corners[] = {picture.left(), picture.top(), picture.right(), picture.bottom()};
    for (const int v : corners) PutLe32(out, quint32(v));
    // The frame covers whole pixels: its right and bottom edges lie one past.
    const int frame[] = {picture.left(), picture.top(), picture.left() + picture.width(),
                         picture.top() + picture.height()};
    for (const int v : frame) PutLe32(out, quint32(v * 2540 / 96));
    for (const quint32 v : {0x464D4520u, 0x10000u, 0u, quint32(records.size() + 2), 16u, 0u, 0u, 0u,
                            960u, 960u, 254u, 254u})
        PutLe32(out, v);
    for (const Emf& r : records) {
        PutLe32(out, r.type);
        PutLe32(out, r.size.value_or(quint32(8 + 4 * r.params.size())));
        for (const quint32 p : r.params) PutLe32(out, p);
    }
    for (const quint32 v : {14u, 20u, 0u, 16u, 20u}) PutLe32(out, v);
    SetLe32(out, 48, quint32(out.size()));  // nBytes
    return out;
}

}  // namespace rovedaru::test
