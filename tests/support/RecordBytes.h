#pragma once

// Record bytes written out by hand in tests: hexadecimal code page 932 texts and the little-endian
// numbers and space-padded texts of the 296-byte layout, so that what a test expects never comes
// from the code under test.

#include <QByteArray>
#include <QtGlobal>

namespace RecordBytes {

inline QByteArray hx(const char* hex)
{
    return QByteArray::fromHex(hex);
}

inline void put16(QByteArray& bytes, int offset, qint16 value)
{
    const auto bits = static_cast<quint16>(value);
    bytes[offset] = static_cast<char>(bits & 0xFF);
    bytes[offset + 1] = static_cast<char>(bits >> 8);
}

inline void put32(QByteArray& bytes, int offset, qint32 value)
{
    const auto bits = static_cast<quint32>(value);
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// A text longer than its field is a mistake in the test, not something to cut silently.
inline void putText(QByteArray& bytes, int offset, int width, const QByteArray& text)
{
    Q_ASSERT(text.size() <= width);
    bytes.replace(offset, width, text + QByteArray(width - text.size(), ' '));
}

} // namespace RecordBytes
