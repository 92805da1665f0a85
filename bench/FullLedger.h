#pragma once

#include "LedgerGenerator.h"
#include "core/office/SharedState.h"
#include "core/store/DataFolder.h"
#include "core/store/FileLedgerStore.h"
#include "gui/ledger/LedgerWindow.h"
#include "support/ScriptedDialogs.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// The largest ledger the list can hold (LedgerGenerator::fullLedger: 32,766 records, one in
// twenty deleted) in the data file of a temporary data folder, and a ledger window on it that is
// not loaded yet.
struct FullLedger final {
    static constexpr int Records = LedgerGenerator::FullRecords;

    QTemporaryDir dir;
    DataFolder folder{dir.path()};
    FileLedgerStore store{folder};
    SharedState state;
    ScriptedDialogs dialogs;
    LedgerWindow window{state, folder, store, dialogs};

    FullLedger() { state.OfficeKind = true; }

    bool write() const
    {
        const QByteArray file = LedgerGenerator::fullLedger();
        QFile data(folder.dataFile());
        return data.open(QIODevice::WriteOnly) && data.write(file) == file.size();
    }
};
