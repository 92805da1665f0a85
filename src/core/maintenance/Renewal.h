#pragma once

#include "core/base/Result.h"
#include "core/store/LedgerFile.h"

#include <QString>

// The year-end renewal: the data file becomes a year file of the user's choosing and is then
// deleted, so the next period starts with an empty book.
namespace Renewal {

// Copies the data file to yearPath and reads the copy back: the data file may be deleted only
// when this succeeds, that is when the year file holds exactly the data file's bytes.
Status copyYear(const LedgerFile& data, const QString& yearPath);

// Deletes the data file after a good copy. A failure means the data file is still there. When
// it is gone but the deletion could not be made durable, the value is the sentence that warns
// of it; otherwise it is empty.
Result<QString> removeDataFile(const LedgerFile& data, const QString& yearPath);

} // namespace Renewal
