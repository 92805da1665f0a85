#pragma once

#include "core/store/Result.h"
#include "core/store/Undecodable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The CSV export of the ledger list. It writes what the list holds: row 0 is the header row,
// row n the record n, each of 15 texts.
namespace CsvExport {

enum class Variant {
    WithDeleted, // every row, the header row first, 15 fields
    LiveOnly,    // rows whose deletion text is exactly "0", without that column, 14 fields
};

// The bytes of the file: code page 932, every field in double quotes (a quote inside is
// doubled), fields separated by commas, CR LF after every line. Fails, naming the row and the
// character, when a text holds a character the code page cannot store.
Result<QByteArray> build(const QList<QStringList>& gridRows, Variant variant);

// Writes the bytes as a whole through a temporary file: a failed export leaves no partial file
// and the old file, if any, as it was.
Status write(const QString& path, const QByteArray& bytes);

// The export as the ledger window and the command-line tool make it: the rows built into one
// variant and written to path, or the reason it could not be.
Status exportRows(const QList<QStringList>& gridRows, Variant variant, const QString& path);

// The fields of the ledger file's bytes that the export wrote as 〓 because they are not code
// page 932: those of the rows the variant exports (a record row n of the list is record n).
QList<Undecodable::Place> undecodableExported(QByteArrayView ledgerBytes,
                                              const QList<QStringList>& gridRows, Variant variant);

} // namespace CsvExport
