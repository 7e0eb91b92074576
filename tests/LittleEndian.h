// SPDX-License-Identifier: GPL-3.0-or-later
// Little-endian fields for files the tests build byte by byte.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace rovedaru::test {

inline void PutLe16(QByteArray& out, quint16 value) {
    out.append(char(value & 0xFF));
    out.append(char(value >> 8 & 0xFF));
}

inline void PutLe32(QByteArray& out, quint32 value) {
    PutLe16(out, quint16(value & 0xFFFF));
    PutLe16(out, quint16(value >> 16));
}

// Overwrites the four bytes at `at`, which must lie inside `bytes`.
inline void SetLe32(QByteArray& bytes, qsizetype at, quint32 value) {
    Q_ASSERT(at >= 0 && at + 4 <= bytes.size());
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (8 * i) & 0xFF);
}

}  // namespace rovedaru::test
