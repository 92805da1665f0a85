#pragma once

#include "core/store/DataFolder.h"

#include <QString>

#include <optional>

// The data folder's own files — the data file, the backup file and the office file — must never
// be replaced by a file the user names in a save dialog: a year file or an export written over
// one of them would take the ledger or the office data with it.
namespace OwnFiles {

// Whether two paths name the same file once both are resolved: absolute, links and ".."
// followed, letter case compared as the file system compares it. A path that does not exist
// yet is resolved through its folder.
bool sameFile(const QString& a, const QString& b);

// The refusal when chosen names one of the folder's own files, else nothing. target says what
// the chosen file was to become ("年度ファイル", "CSVファイル").
std::optional<QString> refusal(const QString& chosen, const DataFolder& folder,
                               const QString& target);

} // namespace OwnFiles
