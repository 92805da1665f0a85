#pragma once

#include "core/store/LedgerStore.h"

#include <QByteArray>

// The record whose change history is asked for: the view it was shown in, its number there and
// its bytes as the ledger window read them.
struct HistorySubject final {
    LedgerView view;
    qint32 record = 0;
    QByteArray bytes;
};
