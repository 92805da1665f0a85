/*
 * Builds the two halves of telling clients apart. normalized() folds a name or address into one
 * canonical text, so entries that look alike match. Collator turns a text into a byte key whose
 * plain comparison follows ICU's Japanese order. Where ICU cannot open that collation, it falls
 * back to code point order.
 */
#include "core/print/ClientKey.h"

#include "core/search/TextFolding.h"

#include <QList>

#include <unicode/ucol.h>

namespace ClientKey {

namespace {

const UChar* utf16(QStringView text)
{
    return reinterpret_cast<const UChar*>(text.utf16());
}

} // namespace

QString normalized(QStringView text)
{
    const QString folded = TextFolding::nfkc(text);
    QString result;
    result.reserve(folded.size());
    bool space = false;
    for (const QChar c : folded) {
        if (c.isSpace()) {
            // A space is owed only after some text, and it is written only before the next
            // character. So 「 山田 \n太郎 」 becomes 「山田 太郎」.
            space = !result.isEmpty();
            continue;
        }
        if (space)
            result += u' ';
        space = false;
        result += c;
    }
    return result;
}

struct Collator::Impl final {
    UCollator* collator = nullptr;
};

Collator::Collator() : m_impl(std::make_unique<Impl>())
{
    UErrorCode status = U_ZERO_ERROR;
    m_impl->collator = ucol_open("ja", &status);
    // A failure leaves a null collator, which sortKey takes as its cue to use code points.
    if (U_FAILURE(status)) {
        if (m_impl->collator != nullptr)
            ucol_close(m_impl->collator);
        m_impl->collator = nullptr;
    }
}

Collator::~Collator()
{
    if (m_impl->collator != nullptr)
        ucol_close(m_impl->collator);
}

QByteArray Collator::sortKey(QStringView text) const
{
    if (m_impl->collator == nullptr) {
        // Without the collation data, the order of the characters' code points.
        QByteArray key;
        // Three big-endian bytes per code point reach U+10FFFF, so byte order follows code point
        // order: U+4E00 gives 00 4E 00.
        for (const char32_t c : text.toUcs4()) {
            key += char((c >> 16) & 0xFF);
            key += char((c >> 8) & 0xFF);
            key += char(c & 0xFF);
        }
        return key;
    }
    const auto length = static_cast<int32_t>(text.size());
    QByteArray key(64, Qt::Uninitialized);
    int32_t needed =
        ucol_getSortKey(m_impl->collator, utf16(text), length,
                        reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    // needed counts the terminating zero. When 64 bytes are too few, the key grows to that size
    // and is made again.
    if (needed > key.size()) {
        key.resize(needed);
        needed = ucol_getSortKey(m_impl->collator, utf16(text), length,
                                 reinterpret_cast<uint8_t*>(key.data()),
                                 static_cast<int32_t>(key.size()));
    }
    // The key ends with a zero byte, which is not compared.
    key.resize(needed > 0 ? needed - 1 : 0);
    return key;
}

} // namespace ClientKey
