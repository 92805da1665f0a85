#pragma once

#include "core/history/ChangeEntry.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

// What the change history says about one record: its entries, oldest first, and which fields
// each change touched.
//
// The history file keeps its record numbers for good. The data file starts again at record 1
// after each 年度更新, so its record numbers are read within a period: the data file as it is
// now is the period after the last 年度更新 entry, and a year file is the period that the
// 年度更新 entry naming that file (by the SHA-256 of its bytes) closed.
namespace RecordHistory {

QList<ChangeEntry> ofDataRecord(const QList<ChangeEntry>& entries, qint32 record);
QList<ChangeEntry> ofHistoryRecord(const QList<ChangeEntry>& entries, qint32 record);
// yearFileDigest: the SHA-256 of the year file's bytes. None when no 年度更新 named it (a year
// closed before the change history began).
QList<ChangeEntry> ofYearRecord(const QList<ChangeEntry>& entries, QByteArrayView yearFileDigest,
                                qint32 record);

// The fields (indexes into LedgerFields) whose bytes differ between two records of 296 bytes,
// in the order of the record; none when either is not a record (a registration has no before).
QList<int> changedFields(QByteArrayView before, QByteArrayView after);

// How the history window and the tool name a field of LedgerFields: 整理番号, 削除, 業務区分
// １号, 委嘱者住所, ...
QString fieldCaption(int field);

// A record whose bytes in its file are not what the last entry about it left.
struct Disagreement final {
    qint32 record = 0;
    QString message;
};
// Compares the records of a file (its bytes) with the last entry about each in the given
// entries (those of one file and period, see above): a change that reached the file but not the
// history, or an entry taken off the end of the history, shows here. Records without entries
// are not compared: nothing is known of them.
QList<Disagreement> compareWithFile(const QList<ChangeEntry>& entries, QByteArrayView fileBytes,
                                    const QString& fileName);
// The entries of one file and period, as the of...Record functions choose them, for every
// record at once.
QList<ChangeEntry> ofData(const QList<ChangeEntry>& entries);
QList<ChangeEntry> ofHistory(const QList<ChangeEntry>& entries);
QList<ChangeEntry> ofYear(const QList<ChangeEntry>& entries, QByteArrayView yearFileDigest);

} // namespace RecordHistory
