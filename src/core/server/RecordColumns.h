#pragma once

#include "core/office/OfficeRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariantList>

// The columns a record row of the server ledger carries beside its 296 bytes, so that the
// server can search and sort: every field of the record as a number or as its text decoded
// from code page 932 (without the pad spaces), the processing date as a date where the numbers
// make one, and whether a text field holds bytes that are not code page 932. The bytes stay the
// truth; the columns are made from them by the program on every write, never the other way.
namespace RecordColumns {

// "turn_num integer NOT NULL, deleted smallint NOT NULL, ..." for a table's definition.
QString definitions();
// "turn_num, deleted, ..." in the order values() gives them.
QString names();
int count();

// The values of the columns for one record of 296 bytes.
QVariantList values(QByteArrayView record);

// A text as a column of the server holds it: the server's texts cannot hold U+0000, so it
// stands as U+FFFD there (the bytes beside it keep the original); never NULL.
QString columnText(QString text);

// The values of a miltona.office row in the order of its columns: file_bytes, the six period
// numbers (period_from_year, period_to_year, period_from_month, period_to_month,
// period_from_day, period_to_day), corporation, office_address, office_name.
QVariantList officeValues(const QByteArray& bytes, const OfficeRecord& office);
// The row of accountant slot (1 to 12) in miltona.office_accountants: slot, name, retire_text.
QVariantList accountantValues(const OfficeRecord& office, int slot);

} // namespace RecordColumns
