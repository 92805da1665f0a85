#pragma once

#include "core/ledger/ViewMode.h"
#include "core/store/Result.h"

#include <QByteArray>
#include <QString>

// The records 印刷 prints: those of the file the window shows, as the file holds them when the
// user prints, not as the list was last filled.
namespace PrintRecords {

// Which records are printed, as the options dialog names them for the view of path.
QString caption(ViewMode view, const QString& path);

// The whole records of the ledger file at path, no more than a ledger holds; the reason when
// the file cannot be read (a missing file is not made).
Result<QByteArray> read(const QString& path);

} // namespace PrintRecords
