#pragma once

#include "core/store/Cp932Table.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <string>

// Texts compared as a clerk reads them rather than as they are stored. A clerk who types
// 「山田太郎」 is looking for 「山田　太郎」, 「ﾔﾏﾀﾞ」 for 「ヤマダ」, 「やまだ」 for both.
//
// The search key of a text is its Unicode NFKC case fold (ICU's NFKC_Casefold: full-width
// letters and digits, half-width katakana and compatibility characters such as ㈱ take their
// usual forms, capitals become small, invisible format characters go), then without any white
// space at all (half-width, full-width, line breaks, the pad spaces of a field), with every
// hiragana as its katakana. Two texts are the same to the search when their keys are equal, and
// one contains another when its key contains the other's key.
//
// Why not ICU's collation at primary strength: it also takes voiced and unvoiced kana (ハ, バ,
// パ) and small and large kana (ャ, ヤ) as equal, which makes 「サトウ」 find 「サドウ」; the
// kana of a name are exactly what a clerk does see. The hiragana are mapped onto the katakana
// block by their fixed distance in Unicode (U+3041..U+3096 and ゝゞ to U+30A1..U+30F6 and
// ヽヾ), which is what ICU's Hiragana-Katakana transliteration does for them, at the cost of
// an addition instead of a rule engine.
namespace TextFolding {

// Unicode NFKC alone, for the printed ledger's client names.
QString nfkc(QStringView text);

// The search key of a text, as described above.
QString searchKey(QStringView text);

// Search keys of text fields straight from their bytes in code page 932, for going through a
// whole ledger: a character is decoded and folded once, the first time it is met, and a field
// whose characters fold one by one (the normalization of each depends on no neighbour) is folded
// by copying their keys. Any other field (a half-width voiced mark that joins the kana before
// it, a byte that is not code page 932) goes the whole way: Cp932::decode, then searchKey().
// Both ways give the same key.
class FieldFolder final {
public:
    FieldFolder();
    ~FieldFolder();
    FieldFolder(const FieldFolder&) = delete;
    FieldFolder& operator=(const FieldFolder&) = delete;

    // The key of a field's bytes, written into out.
    void fold(QByteArrayView field, std::u16string& out);

private:
    // The key of one character, when it folds on its own and is short enough to keep here.
    struct Unit final {
        enum class State : unsigned char { Unknown, Alone, Joined };
        State state = State::Unknown;
        unsigned char length = 0;
        std::array<char16_t, 6> units{};
    };
    using Page = std::array<Unit, 256>;

    const Unit& unitOf(char16_t character);
    void foldWhole(QByteArrayView field, std::u16string& out) const;

    Cp932Table m_table;
    std::array<std::unique_ptr<Page>, 256> m_pages;
};

} // namespace TextFolding
