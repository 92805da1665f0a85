#pragma once

#include "core/base/Result.h"
#include "core/server/FolderLedger.h"

#include <QList>

// Where each period of an office's files lies in its history of all periods (Vandrel_Bup.dat),
// which the server ledger keeps as periods, their records and the history's records.
//
// The history holds every record ever registered, period after period. The current period's
// records (the data file) are its last ones, and a closed period's (a year file) lie together
// further up; the two differ only in the deletion flag, which the history never takes. So a
// year file marks where its period begins in the history; history records that no year file
// given covers form periods of their own whose own file is not kept. A year file whose records
// the history does not hold (a full history set aside, say) is kept as a period before all
// others, in the order given. A record of a period's file is paired with its history record
// only when the two agree but for the deletion flag, as the file store pairs them before it
// writes an amendment to both.
struct PeriodLayout final {
    struct Period final {
        enum class Kind {
            Year,        // a closed period whose year file is kept (yearIndex)
            HistoryOnly, // a stretch of the history no year file given covers
            Current,     // the data file's period
        };
        Kind kind = Kind::Current;
        int yearIndex = -1;      // into FolderLedger::years
        qint32 historyFirst = 0; // its first record in the history, from 1; 0: none there
        qint32 historyCount = 0;

        bool operator==(const Period&) const = default;
    };
    QList<Period> periods; // oldest first, the current period last

    // For each history record (from 1, at index - 1): the index of its period, and the number of
    // the record of that period's file it is paired with (0: none).
    QList<int> historyPeriod;
    QList<qint32> historyPairedRecord;

    // Lays the ledger out; fails when two year files claim the same history records.
    static Result<PeriodLayout> of(const FolderLedger& ledger);

    // Whether two records of 296 bytes are the same but for the deletion flag.
    static bool sameButDeletion(QByteArrayView a, QByteArrayView b);
};
