#pragma once

#include "core/store/LedgerRecord.h"

#include <QString>

// The records the tests write and compare: a corporate client's engagement as the store hands
// it back, every text padded to its width. A test that needs another value changes that field.
namespace SampleRecords {

LedgerRecord record(qint32 turnNum = 101, const QString& name = QStringLiteral("株式会社ミルトナ"),
                    qint16 deleted = 0);

// The same engagement for an individual client, as the entry panel builds one: month 0, unit
// "年分", no certificate.
LedgerRecord individual(qint32 turnNum = 101, const QString& name = QStringLiteral("山田太郎"));

} // namespace SampleRecords
