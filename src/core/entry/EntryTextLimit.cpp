/*
 * Gives each text field of the entry panel its display name, its width in code page 932 bytes and
 * whether it takes line breaks. It also words the messages shown when a text exceeds that width.
 * Only the address and the remarks are multi-line.
 */
#include "core/entry/EntryTextLimit.h"

#include "core/store/Cp932.h"
#include "core/store/LedgerRecord.h"

std::optional<EntryTextLimit> EntryTextLimit::of(EntryField field)
{
    switch (field) {
    case EntryField::EntrustAddr:
        return EntryTextLimit{field, QStringLiteral("住所"), LedgerRecord::EntrustAddrWidth, true};
    case EntryField::EntrustName:
        return EntryTextLimit{field, QStringLiteral("会社名・氏名"), LedgerRecord::EntrustNameWidth,
                              false};
    case EntryField::WorkYearUnit:
        return EntryTextLimit{field, QStringLiteral("月期・年分"), LedgerRecord::WorkYearUnitWidth,
                              false};
    case EntryField::WorkContents:
        return EntryTextLimit{field, QStringLiteral("内容"), LedgerRecord::WorkContentsWidth,
                              false};
    case EntryField::WorkDisposal:
        return EntryTextLimit{field, QStringLiteral("処理"), LedgerRecord::WorkDisposalWidth,
                              false};
    case EntryField::ChargeName:
        return EntryTextLimit{field, QStringLiteral("担当税理士氏名"),
                              LedgerRecord::ChargeNameWidth, false};
    case EntryField::Remarks:
        return EntryTextLimit{field, QStringLiteral("摘要"), LedgerRecord::RemarksWidth, true};
    // Number fields have no text limit, so this returns nothing for them.
    default:
        break;
    }
    return std::nullopt;
}

bool EntryTextLimit::fits(QStringView text) const
{
    // Bytes are compared, not characters, so two texts of the same length can differ in whether
    // they fit.
    return Cp932::byteLength(text) <= bytes;
}

QString EntryTextLimit::sizeSentence() const
{
    // Half the bytes is the full-width count, rounded down for an odd width: a 60-byte field reads
    // as 30 full-width or 60 half-width characters.
    QString sentence = QStringLiteral("「%1」に入るのは全角%2文字（半角%3文字）までです。")
                           .arg(name)
                           .arg(bytes / 2)
                           .arg(bytes);
    if (multiLine)
        sentence += QStringLiteral("改行は半角2文字に数えます。");
    return sentence;
}

QString EntryTextLimit::pasteMessage() const
{
    return sizeSentence() +
           QStringLiteral("\n貼り付ける文字が長すぎるため、貼り付けませんでした。");
}

QString EntryTextLimit::tooLongMessage() const
{
    return sizeSentence() + QStringLiteral("\n文字を減らして下さい。");
}
