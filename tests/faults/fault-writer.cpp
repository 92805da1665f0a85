// A stand-in for the program at work, for the crash loop: it settles what the last run left, as
// the program does at its start, then registers, amends and deletes records without end until
// it is killed. Record n of the data file always gets reference number n, so that the checker
// can see a lost or doubled registration.
//
// Usage: fault-writer DATA_FOLDER SEED

#include "core/startup/ProcessGuards.h"
#include "core/store/DataFolder.h"
#include "core/store/LedgerFile.h"
#include "core/store/LedgerStore.h"
#include "support/SampleRecords.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fault-writer DATA_FOLDER SEED\n");
        return 2;
    }
    ProcessGuards::ignoreFileSizeSignal();
    const DataFolder folder(QString::fromLocal8Bit(argv[1]));
    const LedgerStore store(folder);
    std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));

    if (!store.recover().ok())
        return 3;
    for (unsigned round = 0;; ++round) {
        const Result<qint32> count = LedgerFile(folder.dataFile()).count();
        if (!count.ok())
            return 4;
        const qint32 records = count.value();
        const unsigned choice = random() % 6;
        if (records >= 2 && choice == 0) {
            const qint32 n = 1 + qint32(random() % unsigned(records));
            const LedgerRecord amended =
                SampleRecords::record(n, QStringLiteral("修正%1").arg(round));
            // A deleted record is not amended: the store refuses it.
            const Result<LedgerRecord> held = LedgerFile(folder.dataFile()).read(n);
            if (!held.ok())
                return 4;
            if (held.value().Deleted == 0 && !store.amendRecord(n, amended).ok())
                return 5;
        } else if (records >= 2 && choice == 1) {
            if (!store.markDeleted(2 + qint32(random() % unsigned(records - 1))).ok())
                return 6;
        } else {
            const LedgerRecord added =
                SampleRecords::record(records + 1, QStringLiteral("登録%1").arg(round));
            if (!store.registerRecord(added).ok())
                return 7;
        }
    }
}
