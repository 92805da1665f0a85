#pragma once

#include "core/base/Result.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// Whether a file is a ledger: a whole number of 296-byte records whose reference numbers and
// flags hold values the ledger's own commands write. A CSV export, a PDF or an office copy read
// as records fails at its first record, so neither a view shows such a file as rows of records
// nor a save dialog takes a ledger for a file that may be replaced. Dates and texts are not
// looked at: stored files may hold any of them.
namespace LedgerShape {

struct Finding final {
    enum class Kind {
        Empty,     // no bytes at all
        Ledger,    // records, every one with ledger values
        NotLedger, // why says what is not a ledger's
    };
    Kind kind = Kind::Empty;
    qint64 records = 0; // the whole records, for Ledger
    QString why;
};

// What in the record numbered n holds a value no ledger record has, or nothing. record must be
// the 296 bytes of one record.
std::optional<QString> recordProblem(QByteArrayView record, qint64 n);

// The file at path, read a block of records at a time. A missing file or one that is not a
// regular file is a failure with the reason.
Result<Finding> examine(const QString& path);

} // namespace LedgerShape
