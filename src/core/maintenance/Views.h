#pragma once

#include "core/base/Result.h"

#include <QString>
#include <QStringList>

#include <optional>

// Switching the ledger window to another file of records: a year file, or the backup file.
namespace Views {

// Why the path chosen in the open dialog cannot be viewed, or nothing. Only an existing regular
// file that is a ledger (or empty) is read: viewing never creates a year file, and a file of
// something else is never shown as rows of records.
std::optional<QString> openRefusal(const QString& path);

// A ledger that keeps its closed years itself (a server) has no year files to open: the year
// is chosen by its number among the names it keeps, oldest first.
QString yearChoicePrompt(const QStringList& names);
// The name of the year whose number was typed; nothing when nothing was typed (cancelled); a
// failure that says which numbers there are when the text is no such number.
Result<std::optional<QString>> chosenYear(const QString& typed, const QStringList& names);

} // namespace Views
