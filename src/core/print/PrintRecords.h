#pragma once

#include "core/ledger/ViewMode.h"

#include <QString>

// The records 印刷 prints: those of the view the window shows, as the store holds them when the
// user prints (LedgerStore::readAll), not as the list was last filled.
namespace PrintRecords {

// Which records are printed, as the options dialog names them for the view of path.
QString caption(ViewMode view, const QString& path);

} // namespace PrintRecords
