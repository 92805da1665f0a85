#pragma once

#include "core/history/ChangeEntry.h"
#include "core/store/LedgerStore.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// What the history window shows of one record: a row for each version the change history
// keeps, oldest first, with when, what and by whom, and the record as that change left it in
// the list's columns, the cells of the fields the change touched marked.
namespace VersionRows {

// The columns before the record's own: the record's follow in the list's order, its deletion
// flag as 削除 where the list keeps it hidden.
enum Column : int {
    TimeColumn,     // 2025/04/01 09:30:05 +09:00, the clock of the computer that made it
    KindColumn,     // 登録, 修正, 削除, 復元, 年度更新
    LateColumn,     // 遅延 for an entry made late, 日付なし when the processing date is none
    UserColumn,     // the operating system's user
    ComputerColumn, // the computer's name
    ChangedColumn,  // the captions of the fields the change touched: 委嘱者住所、摘要
    FirstRecordColumn,
};

struct Row final {
    QStringList texts;         // one per column
    QList<int> changedColumns; // the record's columns a change touched, ascending
    bool late = false;
    bool deleted = false; // the version leaves the record deleted
};

QStringList headerTexts();
int columnCount();

// The local time an entry was made at with its offset then, as the office's clock read.
QString timeText(const ChangeEntry& entry);

// The column of the window that shows a field of LedgerFields.
int columnOfField(int field);

Row row(const ChangeEntry& entry);
QList<Row> rows(const QList<ChangeEntry>& entries);

// The line above the versions naming the record: which file, its number, its reference number
// and its client.
QString caption(LedgerView::Kind view, qint32 record, QByteArrayView bytes);

// The notice when the change history holds nothing about the record: nothing is made up for the
// time before the history began.
QString noneText();

// Whether the window may offer 復元 for a record of a view as the ledger window read it: only a
// deleted record of the current period.
bool restorable(LedgerView::Kind view, QByteArrayView bytes);

} // namespace VersionRows
