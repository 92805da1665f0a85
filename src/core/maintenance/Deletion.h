#pragma once

#include "core/maintenance/ReferenceBounds.h"
#include "core/store/LedgerFile.h"
#include "core/store/LedgerRecord.h"
#include "core/store/Result.h"

#include <QString>

#include <variant>

// Logical deletion of one record of the data file, named by its reference number. Reference
// numbers run on from the first record's, so the number v names record v - first + 1.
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

// The bounds from the data file itself (its first and last record), for a list that does not
// hold the file's records.
Result<ReferenceBounds> boundsFromFile(const LedgerFile& data, qint32 count);

// The typed reference number, checked in the order the user meets the messages: empty, not a
// number, negative, a fraction. The value is kept as typed, never cut to 16 bits.
std::variant<double, Problem> typedNumber(const QString& typed);

// The record number of a checked reference number: refused below the first or above the last
// reference number, as the first record itself, and past the data file's count (reference
// numbers that do not run on).
std::variant<qint32, Problem> recordNumber(double value, const ReferenceBounds& bounds,
                                           qint32 dataCount);

} // namespace Deletion
