/*
 * Converts between UTF-16 text and Windows code page 932 bytes through ICU. Every function shares
 * one converter per thread, resets it, and sets its own error callback before use, because a
 * callback or state left by the previous call would otherwise carry over. encode() fails on the
 * first character the code page lacks and names it with describeCharacter(). decode() and
 * firstInvalidByte() instead substitute U+FFFD and record where the bad bytes were. byteLength()
 * and fitField() work in bytes, for fixed-width fields.
 */
#include "core/store/Cp932.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <QStringList>

#include <memory>
#include <vector>

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// One converter per thread, reset before each use: opening one for every field of a
// 32,766-record list would cost more than the conversion itself.
UConverter* converter()
{
    // The converter is opened on the first call in each thread and closed when that thread ends.
    // Without windows-932, ICU cannot do any of this, so the program stops.
    thread_local std::unique_ptr<UConverter, ConverterCloser> instance = [] {
        UErrorCode error = U_ZERO_ERROR;
        std::unique_ptr<UConverter, ConverterCloser> created(ucnv_open("windows-932", &error));
        if (U_FAILURE(error))
            qFatal("ICU has no windows-932 converter: %s", u_errorName(error));
        return created;
    }();
    // The reset drops any partial multi-byte state left by an earlier conversion that stopped
    // midway.
    ucnv_reset(instance.get());
    return instance.get();
}

struct DecodeContext {
    bool sawInvalid = false;
    const char* start = nullptr; // where the bytes begin, to place the first invalid one
    qsizetype firstInvalid = -1;
};

void U_CALLCONV substituteAndRemember(const void* context, UConverterToUnicodeArgs* args,
                                      const char*, int32_t length, UConverterCallbackReason reason,
                                      UErrorCode* error)
{
    if (reason > UCNV_IRREGULAR)
        return; // reset, close and clone notifications carry no bytes
    auto* decoding = static_cast<DecodeContext*>(const_cast<void*>(context));
    // The invalid bytes have just been taken from the input, which now stands after them.
    if (!decoding->sawInvalid && decoding->start != nullptr)
        decoding->firstInvalid = qMax<qsizetype>(0, args->source - decoding->start - length);
    decoding->sawInvalid = true;
    *error = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

// Length in UTF-16 units of the character starting at index; a lone surrogate counts as one.
qsizetype characterLength(QStringView text, qsizetype index)
{
    if (QChar::isHighSurrogate(text[index].unicode()) && index + 1 < text.size() &&
        QChar::isLowSurrogate(text[index + 1].unicode()))
        return 2;
    return 1;
}

bool isLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

} // namespace

namespace Cp932 {

Result<QByteArray> encode(QStringView text)
{
    if (text.isEmpty())
        return Result<QByteArray>::success(QByteArray());
    UConverter* conv = converter();
    UErrorCode error = U_ZERO_ERROR;
    // The STOP callback makes any unencodable character fail the whole call. The loop in
    // firstUnencodable() then finds which character it was, for the message.
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    // Each UTF-16 unit becomes at most two bytes in this code page, and the extra four bytes leave
    // room for the terminator ICU writes.
    QByteArray bytes(text.size() * 2 + 4, Qt::Uninitialized);
    error = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(conv, bytes.data(), static_cast<int32_t>(bytes.size()),
                                           reinterpret_cast<const UChar*>(text.utf16()),
                                           static_cast<int32_t>(text.size()), &error);
    if (U_FAILURE(error)) {
        const QString bad = firstUnencodable(text);
        return Result<QByteArray>::failure(
            QStringLiteral("文字%1はシフトJISで保存できません。").arg(describeCharacter(bad)));
    }
    bytes.truncate(length);
    return Result<QByteArray>::success(bytes);
}

Decoded decode(QByteArrayView bytes)
{
    Decoded result;
    if (bytes.isEmpty())
        return result;
    UConverter* conv = converter();
    DecodeContext context;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setToUCallBack(conv, substituteAndRemember, &context, nullptr, nullptr, &error);
    // This allows one UTF-16 unit per input byte, plus room for the terminator.
    QString text(bytes.size() + 4, Qt::Uninitialized);
    error = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(conv, reinterpret_cast<UChar*>(text.data()),
                                         static_cast<int32_t>(text.size()), bytes.data(),
                                         static_cast<int32_t>(bytes.size()), &error);
    if (U_FAILURE(error) && error != U_STRING_NOT_TERMINATED_WARNING) {
        result.valid = false;
        // On a hard failure, every input byte is shown as a replacement character and the text is
        // marked invalid.
        result.text = QString(bytes.size(), QChar(0xFFFD));
        return result;
    }
    text.truncate(length);
    result.text = text;
    // The text is still returned when bytes were substituted; valid only tells the caller so.
    result.valid = !context.sawInvalid;
    return result;
}

qsizetype firstInvalidByte(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return -1;
    UConverter* conv = converter();
    DecodeContext context;
    context.start = bytes.data();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setToUCallBack(conv, substituteAndRemember, &context, nullptr, nullptr, &error);
    std::vector<UChar> text(std::size_t(bytes.size()) + 4);
    UChar* target = text.data();
    const char* source = bytes.data();
    error = U_ZERO_ERROR;
    ucnv_toUnicode(conv, &target, text.data() + text.size(), &source, bytes.data() + bytes.size(),
                   nullptr, true, &error);
    if (U_FAILURE(error))
        return 0;
    return context.firstInvalid;
}

QString firstUnencodable(QStringView text)
{
    // The loop steps a whole character at a time, so a surrogate pair is tried as one character.
    for (qsizetype i = 0; i < text.size(); i += characterLength(text, i)) {
        const QStringView character = text.sliced(i, characterLength(text, i));
        // A lone surrogate has no code point to encode, so it is returned without asking ICU.
        if (character.size() == 1 && character.front().isSurrogate())
            return character.toString();
        UConverter* conv = converter();
        UErrorCode error = U_ZERO_ERROR;
        ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
        char buffer[16];
        // Sixteen bytes are plenty for one character of this code page.
        error = U_ZERO_ERROR;
        ucnv_fromUChars(conv, buffer, sizeof buffer,
                        reinterpret_cast<const UChar*>(character.utf16()),
                        static_cast<int32_t>(character.size()), &error);
        if (U_FAILURE(error))
            return character.toString();
    }
    return QString();
}

qsizetype byteLength(QStringView text)
{
    if (text.isEmpty())
        return 0;
    UConverter* conv = converter();
    UErrorCode error = U_ZERO_ERROR;
    // Each character the code page lacks becomes the two bytes of a full-width question mark.
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &error);
    ucnv_setSubstChars(conv, "\x81\x48", 2, &error);
    error = U_ZERO_ERROR;
    // Preflighting counts the bytes without writing them.
    const int32_t length =
        ucnv_fromUChars(conv, nullptr, 0, reinterpret_cast<const UChar*>(text.utf16()),
                        static_cast<int32_t>(text.size()), &error);
    // With a capacity of zero, preflighting normally ends with U_BUFFER_OVERFLOW_ERROR. Any other
    // failure falls back to two bytes per unit, an upper bound.
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error))
        return text.size() * 2;
    // For example, "aあ" counts 1 + 2 = 3, and an emoji counts 2 for its substitute.
    return length;
}

QByteArray fitField(QByteArrayView encoded, int width)
{
    qsizetype kept = 0;
    // The step follows the Shift JIS lead-byte ranges, so a double-byte character is kept whole or
    // dropped whole. For example, with width 5 and "ab" followed by two double-byte characters,
    // kept goes 1, 2, 4, then 4 + 2 > 5 stops the loop, and one space pads the field to 5 bytes.
    while (kept < width && kept < encoded.size()) {
        const auto byte = static_cast<unsigned char>(encoded[kept]);
        const qsizetype step = isLeadByte(byte) ? 2 : 1;
        if (kept + step > width)
            break;
        kept += step;
    }
    // A lead byte that is the last byte of the input can push kept one past the end, so kept is
    // clamped back to the input size.
    kept = std::min(kept, encoded.size());
    QByteArray field = encoded.first(kept).toByteArray();
    // Padding with spaces makes the field exactly width bytes long.
    field.append(width - kept, ' ');
    return field;
}

QString describeCharacter(QStringView character)
{
    QStringList codes;
    for (qsizetype i = 0; i < character.size(); i += characterLength(character, i)) {
        const QStringView unit = character.sliced(i, characterLength(character, i));
        // A pair is combined into one code point, and any other unit is taken as it stands.
        const char32_t codePoint = unit.size() == 2 ? QChar::surrogateToUcs4(unit[0], unit[1])
                                                    : char32_t(unit[0].unicode());
        // The hex is upper-case and at least four digits long; longer code points are not cut. For
        // example, "A" gives 「A」(U+0041).
        codes << QStringLiteral("U+") + QString::number(static_cast<uint>(codePoint), 16)
                                            .toUpper()
                                            .rightJustified(4, QLatin1Char('0'));
    }
    return QStringLiteral("「%1」(%2)").arg(character.toString(), codes.join(QLatin1Char(' ')));
}

} // namespace Cp932
