#pragma once

#include "core/base/Result.h"
#include "core/store/DataFolder.h"

#include <QString>

// A closed year is printed with the office data of its own period: the year-end renewal puts a
// copy of OfficeReg.csv beside the year file, named after it, and the print of that year file
// takes the copy. Only a file the renewal names this way is written, and a file of that name
// that holds something else is replaced only when the user says so, its bytes kept aside.
namespace OfficeCopy {

// The copy beside a year file: 処理簿_平成30年度.dat gives 処理簿_平成30年度_事務所.csv, a name
// without .dat (処理簿_平成30年度) the same.
QString pathFor(const QString& yearPath);

enum class Outcome {
    Written,
    AlreadyThere, // the file of that name holds the office data already
    Occupied,     // a file of that name holds something else: ask before replacing it
};

// Copies the folder's office file beside the year file. With replace, a file of that name that
// holds something else is kept as name.bak (name.2.bak, ...) and then replaced.
Result<Outcome> write(const DataFolder& folder, const QString& yearPath, bool replace);

// The question before an occupied name is replaced.
QString replaceQuestion(const QString& yearPath);

// What the user is told when the copy could not be written; the year file was.
QString failureMessage(const QString& yearPath, const QString& reason);

} // namespace OfficeCopy
