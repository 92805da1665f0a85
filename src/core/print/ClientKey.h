#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>

// How the printed ledger tells clients apart: a client is its name and its address together,
// compared as a reader would compare them, not byte for byte. 「山田 太郎」 and 「山田　太郎」
// are one client, 「ＡＢＣ」 and 「ABC」 too; two people of one name at two addresses are two.
namespace ClientKey {

// The text after Unicode NFKC (full-width letters and digits, half-width katakana and the
// ideographic space become their usual forms), every run of white space, line breaks
// included, as one space, and no space at either end.
QString normalized(QStringView text);

// Orders texts by ICU's Japanese collation. The records hold no reading (フリガナ), so kanji
// sort by character, not in the order of the syllabary.
class Collator final {
public:
    Collator();
    ~Collator();
    Collator(const Collator&) = delete;
    Collator& operator=(const Collator&) = delete;

    // Bytes whose plain comparison orders texts as the collation does.
    QByteArray sortKey(QStringView text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace ClientKey
