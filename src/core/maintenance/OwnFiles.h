#pragma once

#include "core/store/DataFolder.h"

#include <QString>

#include <optional>

// The data folder's own files — the data file, the backup file, the office file, the change
// history, the journal of an unfinished write and the lock of the running copy — must never be
// replaced by a file the user names in a save dialog: a year file or an export written over one
// of them would take the ledger, the office data, the record of its changes or the store's own
// safeguards with it.
namespace OwnFiles {

// Whether two paths name the same file once both are resolved: absolute, links and ".."
// followed. Two names of one existing file (a hard link too) are the same file. The case of
// the letters is not told apart: the folder may lie on a file system that does not, and a name
// that differs from a ledger file's only in case is never one to write over it with.
bool sameFile(const QString& a, const QString& b);

// The refusal when chosen names one of the folder's own files, else nothing. target says what
// the chosen file was to become ("年度ファイル", "CSVファイル").
std::optional<QString> refusal(const QString& chosen, const DataFolder& folder,
                               const QString& target);

} // namespace OwnFiles
