#pragma once

#include "core/base/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Conversion between text and the Japanese Windows code page (Microsoft's table of
// Shift_JIS). Office files come from Windows machines, so ICU's "windows-932" converter is
// used; a text the code page cannot hold is an error, never a silently substituted byte.
namespace Cp932 {

struct Decoded {
    QString text;
    bool valid = true; // false when some bytes were not code page 932 (shown as U+FFFD)
};

// Encodes the whole text. Fails, naming the first character that the code page lacks.
Result<QByteArray> encode(QStringView text);

// Decodes a self-contained run of bytes; a lead byte left at the end is flushed as U+FFFD.
Decoded decode(QByteArrayView bytes);

// Where the first byte that is not code page 932 lies in a self-contained run of bytes, or -1
// when every byte decodes.
qsizetype firstInvalidByte(QByteArrayView bytes);

// The first character of text that the code page cannot hold, or an empty string.
QString firstUnencodable(QStringView text);

// How many bytes the encoding of text takes, as a fixed field counts them. A character the
// code page lacks counts as two bytes: it is refused when the text is stored, but until then
// it takes its place like any full-width character.
qsizetype byteLength(QStringView text);

// Fits an encoding into a fixed field: the first width bytes, padded with spaces. A cut
// through a two-byte character drops the lead byte and pads in its place.
QByteArray fitField(QByteArrayView encoded, int width);

// How a character is named in messages: the character itself with its code point.
QString describeCharacter(QStringView character);

} // namespace Cp932
