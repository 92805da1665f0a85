#pragma once

#include "core/base/Result.h"
#include "core/history/ChangeEntry.h"
#include "core/store/DataFolder.h"

#include <QList>
#include <QString>
#include <QStringList>

// The change history of a data folder as check and history read it: every entry that could be
// read whole, and each problem as one line in the words check reports it.
namespace FolderChanges {

// The change history's file in the folder.
QString pathIn(const DataFolder& folder);

// Whether the folder holds any of a data folder's files, so that a folder named by mistake is
// told as such instead of looking like an office without history.
bool looksLikeDataFolder(const DataFolder& folder);

struct Read final {
    QList<ChangeEntry> entries; // in the file's order
    QStringList problems;       // one line each; none when the history is whole
};

// Reads and verifies the folder's change history: the chain of its entries, and the data file's
// records against the last entry about each since the last 年度更新, which shows a change that
// reached the ledger but not the history, or the last entries taken off the end. A folder
// without the file has no history yet, which is no problem. Fails when the file cannot be read.
Result<Read> read(const DataFolder& folder);

} // namespace FolderChanges
