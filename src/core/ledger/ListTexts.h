#pragma once

#include "core/store/LedgerRecord.h"

#include <QString>
#include <QStringList>

#include <array>

// The texts of the ledger list: its 15 columns, their header texts, widths and alignments, and
// the cell texts of a record. The list, the CSV export and the command-line tool all take their
// texts from here, so they show the same thing.
namespace ListTexts {

// The columns by name, for code and tests that take a cell of a row: row.at(EntrustNameColumn).
enum ColumnIndex : int {
    TurnNumColumn,      // 整理番号
    DeletedColumn,      // zero-width; "0" live, "1" deleted
    DevisionColumn,     // 業務区分: "１､３号"
    CorporationColumn,  // 法・個: 法人 or 個人
    EntrustAddrColumn,  // 委嘱者住所
    EntrustNameColumn,  // 委嘱者法人名・氏名
    WorkPeriodColumn,   // 業務処理年分: 平成15年3月期
    WorkContentsColumn, // 業務処理内容
    WorkDisposalColumn, // 業務処理
    DoneDateColumn,     // 業務処理日付
    AppendLetterColumn, // 添付: 有 or 無
    ProxyDateColumn,    // 税務代理証書日付, empty without one
    ChargeColumn,       // 担当: 社員 or 補助
    ChargeNameColumn,   // 税理士名
    RemarksColumn,      // 備考
    ColumnCount
};

// Alignment values of the grid's cells; None keeps the grid's default.
enum class Alignment { None = 0, LeftCenter = 1, CenterCenter = 4, RightCenter = 7 };

struct Column {
    QString header;
    int widthTwips;
    Alignment bodyAlignment;
};

const std::array<Column, ColumnCount>& columns();

// The 15 header texts of row 0, ideographic spaces included.
QStringList headerTexts();

// The work-category text of the three check-box values: "１号", "１､３号", ... or empty.
QString DevisionText(qint16 first, qint16 second, qint16 third);

// The 15 cell texts of the list row of a record, pad spaces kept; a character that could not
// be decoded (U+FFFD) is shown as 〓.
QStringList rowTexts(const LedgerRecord& record);

} // namespace ListTexts
