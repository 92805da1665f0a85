#pragma once

#include <QString>

#include <optional>

// Switching the ledger window to another file of records: a year file, or the backup file.
namespace Views {

// Why the path chosen in the open dialog cannot be viewed, or nothing. Only an existing regular
// file that is a ledger (or empty) is read: viewing never creates a year file, and a file of
// something else is never shown as rows of records.
std::optional<QString> openRefusal(const QString& path);

} // namespace Views
