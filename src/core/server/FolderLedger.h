#pragma once

#include "core/base/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// An office's ledger as its files hold it, byte for byte: what moves between a data folder and
// the server. A missing data or history file is held as no records.
struct FolderLedger final {
    // A closed period's year file, by the name it had, and the office data the year-end renewal
    // kept beside it (name_事務所.csv), when there is one.
    struct YearFile final {
        QString name;
        QByteArray bytes;
        std::optional<QByteArray> officeCopy;

        bool operator==(const YearFile&) const = default;
    };

    QByteArray data;                  // Vandrel01.dat
    QByteArray history;               // Vandrel_Bup.dat
    std::optional<QByteArray> office; // OfficeReg.csv
    QList<YearFile> years;            // in the order given

    bool operator==(const FolderLedger&) const = default;
};

namespace FolderFiles {

// Reads the data folder's three files and the named year files (with the office data beside
// each). Refused, with nothing read, while Miltona runs on the folder or left a write
// unfinished there, and for anything that could not come back whole: a file whose last record
// is cut off, more records than a ledger holds, an office file that cannot be read, records
// without their history, a year file given twice or by a name a data folder cannot hold.
Result<FolderLedger> read(const QString& folder, const QStringList& yearPaths);

struct WriteOptions final {
    bool years = false;   // the year files and their office data too
    bool replace = false; // files of those names that are there already are replaced
};
// Writes the ledger's files into folder (made when missing). Nothing is written while Miltona
// runs there or left a write unfinished there, nor when a file of one of those names is there
// already, unless replace says so; a file replaced is first kept as name.bak (name.2.bak, ...).
// Every file is written whole before any of them takes its place. Returns one line for each
// file written or kept.
Result<QStringList> write(const QString& folder, const FolderLedger& ledger,
                          const WriteOptions& options);

// Why name cannot be a year file's name in a data folder (a path, a name of the folder's own
// files, control characters), or nothing.
std::optional<QString> yearNameProblem(const QString& name);

} // namespace FolderFiles
