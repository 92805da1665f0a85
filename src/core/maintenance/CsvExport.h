#pragma once

#include "core/base/Result.h"
#include "core/maintenance/ListRowBytes.h"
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
// The same for a list that shows some of the file's records (絞込): row n of the list is record
// shownRecords[n - 1], the numbers ascending.
QList<Undecodable::Place> undecodableExported(QByteArrayView ledgerBytes,
                                              const QList<QStringList>& gridRows, Variant variant,
                                              const QList<qint32>& shownRecords);

// The export of a ledger file read record by record (LedgerReader), line by line: the same bytes
// as build() over the list's rows, without holding the list.
class Lines final {
public:
    explicit Lines(Variant variant);

    // The header row's line, or nothing when the variant has none.
    Result<QByteArray> header() const;

    // Appends the line of record n, whose bytes are given (the last record of a file may be cut
    // short), unless the variant leaves the record out. The fields written as 〓 because their
    // bytes are not code page 932 are added to places.
    Status append(QByteArrayView record, qint32 n, QByteArray& out,
                  QList<Undecodable::Place>& places);

private:
    Variant m_variant;
    ListRowBytes m_rows;
};

} // namespace CsvExport
