#pragma once

#include "core/store/Cp932Table.h"
#include "core/store/LedgerRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The JSON of miltona-ledger's records and rows: written by hand because QJsonObject sorts its
// keys, and a record must keep the order of the fields in the file. Each has a way through the
// decoded record or the list's texts, which takes any bytes, and records also one straight from
// the bytes (rows have it in ListRowBytes), which the tool tries first; both give the same bytes.
namespace LedgerJson {

// A JSON string: quotes, backslashes and control characters escaped, everything else as it is.
QString string(const QString& text);

// A list row as an array of its texts on one line: ["1", "0", ...].
QString row(const QStringList& texts);

// A record as an object of its fields in file order, one to a line, indented by four spaces
// inside braces indented by two; the fields numbered in brackets (Devision(0) .. (2),
// Charge(0) and (1)) make one array under their common name.
QString record(const LedgerRecord& record);

// record() written straight from the record's 296 bytes; false, with out as it was, when a text
// field holds a character that must go through the converter.
bool appendRecord(Cp932Table& table, QByteArrayView record, QByteArray& out);

} // namespace LedgerJson
