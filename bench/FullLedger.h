#pragma once

#include "core/store/DataFolder.h"
#include "core/store/LedgerRecord.h"
#include "core/store/SharedState.h"
#include "gui/ledger/LedgerWindow.h"
#include "support/SampleRecords.h"
#include "support/ScriptedDialogs.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// The largest ledger the list can hold: 32,766 records numbered from 1, every tenth deleted
// (never the first), in the data file of a temporary data folder, and a ledger window on it
// that is not loaded yet.
struct FullLedger final {
    static constexpr int Records = 32766;

    QTemporaryDir dir;
    DataFolder folder{dir.path()};
    SharedState state;
    ScriptedDialogs dialogs;
    LedgerWindow window{state, folder, dialogs};

    FullLedger() { state.OfficeKind = true; }

    bool write() const
    {
        LedgerRecord record = SampleRecords::record(1, QStringLiteral("株式会社山田商事"));
        record.EntrustAddr = QStringLiteral("東京都千代田区丸の内一丁目");
        QByteArray file;
        file.reserve(qint64(Records) * LedgerRecord::Size);
        for (int i = 1; i <= Records; ++i) {
            record.TurnNum = i;
            record.Deleted = i > 1 && i % 10 == 0 ? 1 : 0;
            file += record.toBytes().value();
        }
        QFile data(folder.dataFile());
        return data.open(QIODevice::WriteOnly) && data.write(file) == file.size();
    }
};
