#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <vector>

// The characters of code page 932 that can be passed on without the converter: bytes that the
// store's converter (Cp932::decode) reads on their own as one character, not U+FFFD, which
// Cp932::encode writes back as the same bytes. A text field made only of such characters is
// copied into code page 932 output as it lies and turned into UTF-8 character by character;
// any other field goes the converter's way. What the table holds is learned from the converter
// itself as characters are met, so the two can never disagree, and a ledger meets only the few
// thousand characters it uses.
class Cp932Table final {
public:
    struct Character {
        char16_t unit = 0; // the character, one UTF-16 unit
        int length = 0;    // its bytes in code page 932, 1 or 2; 0: the converter must decide
    };

    Cp932Table();

    // The character that begins at `at`; the field ends at `end`.
    Character at(const char* at, const char* end)
    {
        const auto lead = static_cast<unsigned char>(at[0]);
        Entry& single = m_single[lead];
        if (single.state == State::Unknown)
            single = learn(QByteArrayView(at, 1));
        if (single.state == State::Plain)
            return Character{single.unit, 1};
        return pairAt(at, end);
    }

    // A text field as the store holds it in memory (decoded, padded to as many characters as
    // the field has bytes) written at out as the text of a CSV field in code page 932, a
    // double quote doubled, or as the contents of a JSON string in UTF-8. Gives where the
    // writing ends, or nullptr when the field holds a character the table does not pass on.
    // out must have room for field.size() times CsvRoom or JsonRoom bytes.
    static constexpr int CsvRoom = 2;
    static constexpr int JsonRoom = 6;
    char* writeCsv(QByteArrayView field, char* out);
    char* writeJson(QByteArrayView field, char* out);

private:
    enum class State : unsigned char { Unknown, Plain, Other };
    struct Entry {
        State state = State::Unknown;
        char16_t unit = 0;
    };
    static Entry learn(QByteArrayView bytes);
    Character pairAt(const char* at, const char* end);
    // Writes each character of field with write(character, its bytes, out) and pads the text.
    template <typename Write> char* writeField(QByteArrayView field, char* out, Write write);

    std::array<Entry, 256> m_single{};
    std::vector<Entry> m_double; // by lead byte * 256 + trail byte
};

// A character as UTF-8 written at out (up to three bytes); gives where it ends.
inline char* writeUtf8(char16_t unit, char* out)
{
    if (unit < 0x80) {
        *out++ = char(unit);
    } else if (unit < 0x800) {
        *out++ = char(0xC0 | (unit >> 6));
        *out++ = char(0x80 | (unit & 0x3F));
    } else {
        *out++ = char(0xE0 | (unit >> 12));
        *out++ = char(0x80 | ((unit >> 6) & 0x3F));
        *out++ = char(0x80 | (unit & 0x3F));
    }
    return out;
}
