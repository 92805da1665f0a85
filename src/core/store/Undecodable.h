#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// Text fields of ledger records whose bytes are not code page 932. Such a byte is shown as 〓
// in the list and the CSV export (the file itself is never changed); these say where it lies,
// so that the user can find the record and the field.
namespace Undecodable {

struct Place {
    qint32 record = 0; // record number, from 1
    QString field;     // the field's name in the record layout, e.g. EntrustName
    qint64 offset = 0; // the first such byte, counted from the start of the file
};

// The fields of record number `record`, whose bytes (possibly cut short by the end of the file)
// are given; a field is examined when it begins within them, the rest read as zeros.
QList<Place> inRecord(QByteArrayView bytes, qint32 record);

// Every such field of a whole ledger file, record by record.
QList<Place> inFile(QByteArrayView bytes);

// "レコード3のEntrustName（ファイルの先頭から674バイトの位置）"
QString describe(const Place& place);

// The warning shown after an export that wrote such fields as 〓: one line per field.
QString exportWarning(const QList<Place>& places);

} // namespace Undecodable
