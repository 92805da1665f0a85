#include "core/search/TextFolding.h"

#include "core/store/Cp932.h"

#include <unicode/unorm2.h>

#include <vector>

namespace {

const UChar* utf16(QStringView text)
{
    return reinterpret_cast<const UChar*>(text.utf16());
}

const UNormalizer2* nfkcInstance()
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = unorm2_getNFKCInstance(&status);
    return U_SUCCESS(status) ? normalizer : nullptr;
}

const UNormalizer2* nfkcCasefoldInstance()
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = unorm2_getNFKCCasefoldInstance(&status);
    return U_SUCCESS(status) ? normalizer : nullptr;
}

// The text through a normalizer; without the normalization data, the text as it is.
QString normalize(const UNormalizer2* normalizer, QStringView text)
{
    if (normalizer == nullptr || text.isEmpty())
        return text.toString();
    const auto length = static_cast<int32_t>(text.size());
    // Normalization rarely grows a text; a longer one is asked for again at its length.
    std::vector<UChar> out(static_cast<std::size_t>(length) * 2 + 16);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t written = unorm2_normalize(normalizer, utf16(text), length, out.data(),
                                                 static_cast<int32_t>(out.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<std::size_t>(written));
            continue;
        }
        if (U_FAILURE(status))
            return text.toString();
        return QString(reinterpret_cast<const QChar*>(out.data()), written);
    }
    return text.toString();
}

// Hiragana and katakana lie at a fixed distance in Unicode: ぁ..ゖ over ァ..ヶ, ゝゞ over ヽヾ.
constexpr char16_t KanaDistance = 0x60;

char16_t asKatakana(char16_t unit)
{
    if ((unit >= 0x3041 && unit <= 0x3096) || unit == 0x309D || unit == 0x309E)
        return char16_t(unit + KanaDistance);
    return unit;
}

// What follows the normalization, unit by unit: white space dropped, hiragana as katakana.
template <typename Append> void finish(QStringView normalized, Append append)
{
    for (const QChar c : normalized) {
        if (c.isSpace())
            continue;
        append(asKatakana(c.unicode()));
    }
}

} // namespace

namespace TextFolding {

QString nfkc(QStringView text)
{
    return normalize(nfkcInstance(), text);
}

QString searchKey(QStringView text)
{
    const QString normalized = normalize(nfkcCasefoldInstance(), text);
    QString key;
    key.reserve(normalized.size());
    finish(normalized, [&key](char16_t unit) { key.append(QChar(unit)); });
    return key;
}

FieldFolder::FieldFolder() = default;
FieldFolder::~FieldFolder() = default;

const FieldFolder::Unit& FieldFolder::unitOf(char16_t character)
{
    std::unique_ptr<Page>& page = m_pages[character >> 8];
    if (!page)
        page = std::make_unique<Page>();
    Unit& unit = (*page)[character & 0xFF];
    if (unit.state != Unit::State::Unknown)
        return unit;
    unit.state = Unit::State::Joined;
    const UNormalizer2* normalizer = nfkcCasefoldInstance();
    // A character with a normalization boundary before it does not combine with what comes
    // before; when every character of a field has one, the field's normalization is that of
    // its characters one after another. (A surrogate never comes out of code page 932.)
    if (normalizer == nullptr || QChar::isSurrogate(character) ||
        !unorm2_hasBoundaryBefore(normalizer, UChar32(character)))
        return unit;
    const QString key = searchKey(QStringView(&character, 1));
    if (key.size() > qsizetype(unit.units.size()))
        return unit;
    for (qsizetype i = 0; i < key.size(); ++i)
        unit.units[std::size_t(i)] = key.at(i).unicode();
    unit.length = static_cast<unsigned char>(key.size());
    unit.state = Unit::State::Alone;
    return unit;
}

void FieldFolder::foldWhole(QByteArrayView field, std::u16string& out) const
{
    const QString key = searchKey(Cp932::decode(field).text);
    out.assign(reinterpret_cast<const char16_t*>(key.utf16()), std::size_t(key.size()));
}

void FieldFolder::fold(QByteArrayView field, std::u16string& out)
{
    out.clear();
    const char* at = field.data();
    const char* const end = at + field.size();
    while (at < end) {
        // Pad spaces are most of many fields, and 0x20 is never the second byte of a character.
        if (*at == ' ') {
            ++at;
            continue;
        }
        const Cp932Table::Character character = m_table.at(at, end);
        if (character.length == 0)
            return foldWhole(field, out);
        const Unit& unit = unitOf(character.unit);
        if (unit.state != Unit::State::Alone)
            return foldWhole(field, out);
        out.append(unit.units.data(), unit.length);
        at += character.length;
    }
}

} // namespace TextFolding
