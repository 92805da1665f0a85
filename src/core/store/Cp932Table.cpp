/*
 * Fills its two lookup tables lazily and walks text fields with them. at() tries the one-byte
 * entry for the lead byte, then pairAt() the two-byte entry, and learn() settles each Unknown
 * entry once by asking the converter. writeField() hands each character it finds to the CSV or
 * JSON writer and gives nullptr at the first character that is not passed on, so the caller can
 * fall back to the converter for that whole field.
 */
#include "core/store/Cp932Table.h"

#include "core/store/Cp932.h"

#include <cstring>

// One entry for each of the 65536 lead and trail byte pairs, all Unknown until met.
Cp932Table::Cp932Table() : m_double(std::size_t(256) * 256) {}

Cp932Table::Entry Cp932Table::learn(QByteArrayView bytes)
{
    const Cp932::Decoded decoded = Cp932::decode(bytes);
    Entry entry{State::Other, 0};
    // Plain needs exactly one valid UTF-16 unit, not a surrogate or U+FFFD, that encodes back to
    // the very same bytes; anything else becomes Other and is cached, so the converter is never
    // asked about those bytes again.
    if (!decoded.valid || decoded.text.size() != 1)
        return entry;
    const QChar character = decoded.text.front();
    if (character.isSurrogate() || character.unicode() == 0xFFFD)
        return entry;
    const Result<QByteArray> encoded = Cp932::encode(decoded.text);
    if (!encoded.ok() || encoded.value() != bytes)
        return entry;
    return Entry{State::Plain, character.unicode()};
}

Cp932Table::Character Cp932Table::pairAt(const char* at, const char* end)
{
    // A lead byte at the field's end has no trail byte; length 0 sends the field to the converter,
    // and nothing is cached.
    if (end - at < 2)
        return Character{};
    const auto lead = static_cast<unsigned char>(at[0]);
    const auto trail = static_cast<unsigned char>(at[1]);
    // For example lead 0x81 and trail 0x40 index entry 0x8140.
    Entry& pair = m_double[std::size_t(lead) * 256 + trail];
    if (pair.state == State::Unknown)
        pair = learn(QByteArrayView(at, 2));
    if (pair.state == State::Plain)
        return Character{pair.unit, 2};
    return Character{};
}

template <typename Write> char* Cp932Table::writeField(QByteArrayView field, char* out, Write write)
{
    const char* at = field.data();
    const char* const end = at + field.size();
    qsizetype characters = 0;
    while (at < end) {
        const Character character = this->at(at, end);
        if (character.length == 0)
            return nullptr;
        out = write(character, at, out);
        at += character.length;
        ++characters;
    }
    // In memory the text holds as many characters as its field has bytes, so a field with
    // two-byte characters gains a pad space for each of them.
    const qsizetype pad = field.size() - characters;
    // For example a 10-byte field of three two-byte and four one-byte characters holds 7
    // characters and gains 3 spaces.
    std::memset(out, ' ', std::size_t(pad));
    return out + pad;
}

char* Cp932Table::writeCsv(QByteArrayView field, char* out)
{
    return writeField(field, out, [](Character character, const char* at, char* to) {
        // A one-byte quote written twice is the reason CsvRoom is 2 bytes per field byte.
        if (character.unit == u'"')
            *to++ = '"';
        std::memcpy(to, at, std::size_t(character.length));
        return to + character.length;
    });
}

char* Cp932Table::writeJson(QByteArrayView field, char* out)
{
    return writeField(field, out, [](Character character, const char*, char* to) {
        static constexpr char Hex[] = "0123456789ABCDEF";
        const char16_t unit = character.unit;
        if (unit >= 0x20 && unit != u'"' && unit != u'\\')
            return writeUtf8(unit, to);
        *to++ = '\\';
        switch (unit) {
        case u'"':
        case u'\\':
            *to++ = char(unit);
            break;
        case u'\n':
            *to++ = 'n';
            break;
        case u'\r':
            *to++ = 'r';
            break;
        case u'\t':
            *to++ = 't';
            break;
        default:
            std::memcpy(to, "u00", 3);
            to[3] = Hex[unit >> 4];
            to[4] = Hex[unit & 0xF];
            to += 5;
        }
        return to;
    });
}
