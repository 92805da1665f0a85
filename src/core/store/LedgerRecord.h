#pragma once

#include "core/base/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <string_view>

// The fields of a record as they lie on disk, in file order: name, offset, size and what kind of
// value they hold. Everything that reads or explains the raw bytes takes the layout from here.
struct LedgerField final {
    enum class Kind {
        Number32,     // TurnNum: a signed 32-bit number
        DeletionFlag, // Deleted: 1 deleted, 0 live
        CheckBox,     // Devision(0..2): 1 ticked, 0 not
        Option,       // an option button: -1 selected, 0 not
        Number,       // a signed 16-bit number: a year, a month or a day
        Text,         // code page 932, padded with spaces to its size
    };
    std::string_view name;
    int offset;
    int size;
    Kind kind;
};

inline constexpr std::array<LedgerField, 26> LedgerFields{{
    {"TurnNum", 0, 4, LedgerField::Kind::Number32},
    {"Deleted", 4, 2, LedgerField::Kind::DeletionFlag},
    {"Devision(0)", 6, 2, LedgerField::Kind::CheckBox},
    {"Devision(1)", 8, 2, LedgerField::Kind::CheckBox},
    {"Devision(2)", 10, 2, LedgerField::Kind::CheckBox},
    {"EntrustAddr", 12, 50, LedgerField::Kind::Text},
    {"EntrustName", 62, 30, LedgerField::Kind::Text},
    {"IsCorporation", 92, 2, LedgerField::Kind::Option},
    {"IsIndividual", 94, 2, LedgerField::Kind::Option},
    {"WorkYear", 96, 2, LedgerField::Kind::Number},
    {"WorkMonth", 98, 2, LedgerField::Kind::Number},
    {"WorkYearUnit", 100, 6, LedgerField::Kind::Text},
    {"WorkContents", 106, 30, LedgerField::Kind::Text},
    {"WorkDisposal", 136, 30, LedgerField::Kind::Text},
    {"DoneYear", 166, 2, LedgerField::Kind::Number},
    {"DoneMonth", 168, 2, LedgerField::Kind::Number},
    {"DoneDay", 170, 2, LedgerField::Kind::Number},
    {"AppendLetter", 172, 2, LedgerField::Kind::Option},
    {"NonAppendLetter", 174, 2, LedgerField::Kind::Option},
    {"ProxyYear", 176, 2, LedgerField::Kind::Number},
    {"ProxyMonth", 178, 2, LedgerField::Kind::Number},
    {"ProxyDay", 180, 2, LedgerField::Kind::Number},
    {"Charge(0)", 182, 2, LedgerField::Kind::Option},
    {"Charge(1)", 184, 2, LedgerField::Kind::Option},
    {"ChargeName", 186, 30, LedgerField::Kind::Text},
    {"Remarks", 216, 80, LedgerField::Kind::Text},
}};

// The field of that name, at compile time: a name that is not in the table does not compile.
consteval const LedgerField& ledgerField(std::string_view name)
{
    std::size_t i = 0;
    while (i < LedgerFields.size() && LedgerFields[i].name != name)
        ++i;
    return LedgerFields.at(i); // past the end is not a constant expression
}

// One piece of work for a client, exactly as it lies in a ledger file: 296 bytes, integers
// little-endian, texts in code page 932 padded with spaces to their width. In memory every
// text holds exactly its width in characters, pad spaces included, because the list, the
// CSV export and the entry fields all show the padding.
struct LedgerRecord final {
    static constexpr int Size = LedgerFields.back().offset + LedgerFields.back().size;
    static_assert(Size == 296, "a ledger record is 296 bytes on disk");

    // Widths of the text fields, in bytes on disk and in characters in memory.
    static constexpr int EntrustAddrWidth = ledgerField("EntrustAddr").size;
    static constexpr int EntrustNameWidth = ledgerField("EntrustName").size;
    static constexpr int WorkYearUnitWidth = ledgerField("WorkYearUnit").size;
    static constexpr int WorkContentsWidth = ledgerField("WorkContents").size;
    static constexpr int WorkDisposalWidth = ledgerField("WorkDisposal").size;
    static constexpr int ChargeNameWidth = ledgerField("ChargeName").size;
    static constexpr int RemarksWidth = ledgerField("Remarks").size;

    // Two kinds of flag share the record: check boxes store 1 / 0, option buttons -1 / 0.
    static constexpr qint16 Ticked = 1;
    static constexpr qint16 Selected = -1;

    qint32 TurnNum = 0;
    qint16 Deleted = 0;
    std::array<qint16, 3> Devision{};
    QString EntrustAddr;
    QString EntrustName;
    qint16 IsCorporation = 0;
    qint16 IsIndividual = 0;
    qint16 WorkYear = 0;
    qint16 WorkMonth = 0;
    QString WorkYearUnit;
    QString WorkContents;
    QString WorkDisposal;
    qint16 DoneYear = 0;
    qint16 DoneMonth = 0;
    qint16 DoneDay = 0;
    qint16 AppendLetter = 0;
    qint16 NonAppendLetter = 0;
    qint16 ProxyYear = 0;
    qint16 ProxyMonth = 0;
    qint16 ProxyDay = 0;
    std::array<qint16, 2> Charge{};
    QString ChargeName;
    QString Remarks;

    // The 296 bytes of the record. Fails, naming the field and the character, when a text
    // holds a character that code page 932 cannot store.
    Result<QByteArray> toBytes() const;

    // Reads 296 bytes (fewer are taken as zero-filled). Texts come back padded to their
    // width. The names of text fields whose bytes are not valid code page 932 are appended
    // to undecodable when it is given.
    static LedgerRecord fromBytes(QByteArrayView bytes, QStringList* undecodable = nullptr);

    // A text as it is held in memory: cut to width characters or padded with spaces.
    static QString fixedWidth(const QString& text, int width);
    // A text as a box shows it for editing: without the spaces that pad it to its width.
    // Storing it pads it again, so an unchanged text is stored as the same bytes.
    static QString unpadded(const QString& text);

    bool operator==(const LedgerRecord&) const = default;
};
