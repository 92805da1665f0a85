#pragma once

#include "core/maintenance/ReferenceBounds.h"
#include "core/store/LedgerRecord.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// Logical deletion of one record of the data file, named by its reference number. The record
// is the one that carries the number: numbers normally run on from the first record's, but one
// typed over its proposal does not, and counting from the first would then name another record.
namespace Deletion {

// Why a typed reference number is refused: the message, whether its box is an input error or an
// operation that is not possible, and whether the box carries the warning icon.
struct Problem {
    enum class Kind { InputError, OperationError };
    QString message;
    Kind kind = Kind::InputError;
    bool withIcon = true;

    friend bool operator==(const Problem&, const Problem&) = default;
};

// The reference numbers of the first and the last of the records (whole records back to back);
// nothing without a record.
std::optional<ReferenceBounds> boundsOf(QByteArrayView records);

// The typed reference number, checked in the order the user meets the messages: empty, not a
// number, negative, a fraction. The value is kept as typed, never cut to 16 bits.
std::variant<double, Problem> typedNumber(const QString& typed);

// Several live records carry the typed number: the user chooses one by its row.
struct Several {
    qint64 number = 0;
    QList<qint32> records;

    friend bool operator==(const Several&, const Several&) = default;
};

// The record of the data file (records: its whole records back to back) that a checked
// reference number names: the live record that carries it, or when none is live a deleted one
// (deleting it again changes nothing). Refused as the first record itself; when no record
// carries the number, as out of range outside the first and the last record's numbers
// (boundsOf) and as missing within them.
std::variant<qint32, Problem, Several> target(QByteArrayView records, double value);

// The input box's prompt that lists the rows carrying the number, each with its client and
// processing date, so the user can tell them apart.
QString choicePrompt(QByteArrayView records, const Several& several);

// The record chosen by the row typed into that box; nothing when the box was left empty (or
// cancelled). A row that is not one of the listed ones is refused, and so is the first record.
std::optional<std::variant<qint32, Problem>> chosenRecord(const QString& typed,
                                                          const Several& several);

} // namespace Deletion
