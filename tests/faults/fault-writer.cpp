// A stand-in for the program at work, for the crash loop: it settles what the last run left, as
// the program does at its start, then writes without end until it is killed.
//
// pairs:    registers, amends, deletes and restores records, each with its change entries.
//           Record n of the data file always gets reference number n, so that the checker can
//           see a lost or doubled registration.
// renewals: the same, and now and then closes the year into years/Y<n>.dat and deletes the data
//           file, as 年度更新 does. A renewal cut off after its year file was made is finished
//           first, as the user would press 年度更新 again.
// office:   saves OfficeReg.csv with one of two periods, and now and then keeps a copy of it
//           beside it, as the office window does before it replaces a file it cannot read.
//
// Usage: fault-writer MODE DATA_FOLDER SEED

#include "core/office/OfficeFile.h"
#include "core/startup/ProcessGuards.h"
#include "core/store/DataFolder.h"
#include "core/store/FileLedgerStore.h"
#include "core/store/LedgerFile.h"
#include "core/store/WholeFile.h"
#include "support/FileBytes.h"
#include "support/SampleOffice.h"
#include "support/SampleRecords.h"

#include <QDir>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

QString yearFile(const DataFolder& folder, int n)
{
    return folder.path() + QStringLiteral("/years/Y%1.dat").arg(n);
}

int yearFiles(const DataFolder& folder)
{
    int n = 0;
    while (QFile::exists(yearFile(folder, n + 1)))
        ++n;
    return n;
}

// One write of the pair, as the windows make them.
int writePair(const DataFolder& folder, const LedgerStore& store, std::mt19937& random,
              const QString& run, unsigned round)
{
    const Result<qint32> count = LedgerFile(folder.dataFile()).count();
    if (!count.ok())
        return 4;
    const qint32 records = count.value();
    const unsigned choice = random() % 6;
    if (records >= 2 && choice == 0) {
        const qint32 n = 1 + qint32(random() % unsigned(records));
        const LedgerRecord amended =
            SampleRecords::record(n, QStringLiteral("修正%1-%2").arg(run).arg(round));
        // A deleted record is not amended: the store refuses it.
        const Result<LedgerRecord> held = LedgerFile(folder.dataFile()).read(n);
        if (!held.ok())
            return 4;
        if (held.value().Deleted == 0 && !store.amendRecord(n, amended, ReadMark()).ok())
            return 5;
    } else if (records >= 2 && (choice == 1 || choice == 2)) {
        // A deleted record is restored, now and then; a live one deleted.
        const qint32 n = 2 + qint32(random() % unsigned(records - 1));
        const Result<LedgerRecord> held = LedgerFile(folder.dataFile()).read(n);
        if (!held.ok())
            return 4;
        if (held.value().Deleted != 0 && choice == 2) {
            if (!store.restoreRecord(n, ReadMark()).ok())
                return 9;
        } else if (!store.markDeleted(n, ReadMark()).ok()) {
            return 6;
        }
    } else {
        const LedgerRecord added =
            SampleRecords::record(records + 1, QStringLiteral("登録%1-%2").arg(run).arg(round));
        if (!store.registerRecord({added}).ok())
            return 7;
    }
    return 0;
}

int renew(const DataFolder& folder, const LedgerStore& store, int year)
{
    return store.renew(yearFile(folder, year)).ok() ? 0 : 8;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: fault-writer MODE DATA_FOLDER SEED\n");
        return 2;
    }
    ProcessGuards::ignoreFileSizeSignal();
    const char* mode = argv[1];
    const DataFolder folder(QString::fromLocal8Bit(argv[2]));
    const FileLedgerStore store(folder);
    std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
    // Names no earlier run gave, so that no two periods are alike byte for byte.
    const QString run = QString::fromLatin1(argv[3]);

    folder.removeLeftoverTemporaries();
    if (!store.recover().ok())
        return 3;
    // The loop kills from here most of the time: a slow start (a sanitizer build on a busy
    // machine) would otherwise use up the whole time before a kill and no write be cut.
    std::fputs("writing\n", stdout);
    std::fflush(stdout);
    if (std::strcmp(mode, "office") == 0) {
        for (unsigned round = 0;; ++round) {
            OfficeRecord record = SampleOffice::corporation();
            record.period.PeriodFromYear = random() % 2 == 0 ? 15 : 16;
            if (!OfficeFile::save(folder.officeFile(), record).ok())
                return 10;
            if (random() % 4 == 0 && !WholeFile::keepCopy(folder.officeFile()).ok())
                return 11;
        }
    }
    const bool renewals = std::strcmp(mode, "renewals") == 0;
    if (renewals) {
        if (!QDir().mkpath(folder.path() + QStringLiteral("/years")))
            return 12;
        const int years = yearFiles(folder);
        if (years > 0 && QFile::exists(folder.dataFile()) &&
            bytesOf(folder.dataFile()) == bytesOf(yearFile(folder, years))) {
            if (const int failed = renew(folder, store, years); failed != 0)
                return failed;
        }
    }
    for (unsigned round = 0;; ++round) {
        const Result<qint32> count = LedgerFile(folder.dataFile()).count();
        if (!count.ok())
            return 4;
        if (renewals && count.value() >= 3 && random() % 5 == 0) {
            if (const int failed = renew(folder, store, yearFiles(folder) + 1); failed != 0)
                return failed;
            continue;
        }
        if (const int failed = writePair(folder, store, random, run, round); failed != 0)
            return failed;
    }
}
