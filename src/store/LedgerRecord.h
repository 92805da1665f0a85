#pragma once

#include "store/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>

// One piece of work for a client, exactly as it lies in a ledger file: 296 bytes, integers
// little-endian, texts in code page 932 padded with spaces to their width. In memory every
// text holds exactly its width in characters, pad spaces included, because the list, the
// CSV export and the entry fields all show the padding.
struct LedgerRecord final {
    static constexpr int Size = 296;

    // Widths of the text fields, in bytes on disk and in characters in memory.
    static constexpr int EntrustAddrWidth = 50;
    static constexpr int EntrustNameWidth = 30;
    static constexpr int WorkYearUnitWidth = 6;
    static constexpr int WorkContentsWidth = 30;
    static constexpr int WorkDisposalWidth = 30;
    static constexpr int ChargeNameWidth = 30;
    static constexpr int RemarksWidth = 80;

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

    bool operator==(const LedgerRecord&) const = default;
};
