// Kills a program that writes the ledger (fault-writer) with SIGKILL at random moments, some
// hundreds of times, and after every kill settles the folder as the next start would and checks
// what it holds. The pair: both files whole records only, the history the closed periods
// followed by the year files' records and the data file's (the deletion flags aside), and in
// every period record n numbered n. The change history: whole to its end, and its entries,
// replayed from the start, give the data file, the history file and every year file byte for
// byte, so that no write is there without its entry nor an entry without its write. The office
// file: always one of the versions saved, whole.
// Always: no journal set aside (a kill is no damage), no temporary left after the start's
// clean-up, and the user's own files beside the ledger, named like its files, untouched.

#include "core/history/ChangeFile.h"
#include "core/office/OfficeFile.h"
#include "core/store/DataFolder.h"
#include "core/store/FileLedgerStore.h"
#include "core/store/LedgerJournal.h"
#include "core/store/LedgerRecord.h"
#include "support/FileBytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ClosedRecords = 3;
constexpr int DeletedAt = 4;

QByteArray withoutDeletionFlags(QByteArray records)
{
    for (qsizetype at = 0; at + LedgerRecord::Size <= records.size(); at += LedgerRecord::Size) {
        records[at + DeletedAt] = 0;
        records[at + DeletedAt + 1] = 0;
    }
    return records;
}

// Whether record n of the period's bytes is numbered n.
bool numberedOn(const QByteArray& period)
{
    for (qsizetype at = 0; at < period.size(); at += LedgerRecord::Size) {
        if (qFromLittleEndian<qint32>(period.constData() + at) != at / LedgerRecord::Size + 1)
            return false;
    }
    return true;
}

// Replays the change history over the closed periods' history: what each entry says was there
// before must be there, and its record goes in. Every 年度更新 must name the next year file by
// its bytes and find the data file as that year file holds it. Returns what disagrees, empty
// when the files are what the entries made them.
QString replay(const QList<ChangeEntry>& entries, QByteArray history, const QString& years,
               const QByteArray& data, const QByteArray& backup)
{
    QByteArray period;
    int renewals = 0;
    for (const ChangeEntry& entry : entries) {
        const QString which = u"entry %1 (%2 of record %3)"_s.arg(entry.sequence)
                                  .arg(ChangeEntry::kindName(entry.kind))
                                  .arg(entry.record);
        if (entry.kind == ChangeEntry::Kind::Renewal) {
            const QByteArray year = bytesOf(years + u"/Y%1.dat"_s.arg(++renewals));
            if (entry.yearFileDigest != QCryptographicHash::hash(year, QCryptographicHash::Sha256))
                return which + u": the year file is another"_s;
            if (year != period)
                return which + u": the year file is not the period its entries made"_s;
            period.clear();
            continue;
        }
        QByteArray& file = entry.file == ChangeEntry::File::Data ? period : history;
        const qint64 at = qint64(entry.record - 1) * LedgerRecord::Size;
        if (entry.kind == ChangeEntry::Kind::Registration) {
            if (at != file.size())
                return which + u": registered at %1 records"_s.arg(file.size() / 296);
            file += entry.after;
        } else {
            if (file.mid(at, LedgerRecord::Size) != entry.before)
                return which + u": the record before it was another"_s;
            file.replace(at, LedgerRecord::Size, entry.after);
        }
    }
    if (period != data)
        return u"the data file (%1 records) is not what its entries made (%2 records)"_s
            .arg(data.size() / 296)
            .arg(period.size() / 296);
    if (history != backup)
        return u"the history (%1 records) is not what its entries made (%2 records)"_s
            .arg(backup.size() / 296)
            .arg(history.size() / 296);
    return QString();
}

// Files a user keeps beside the ledger, under names like its own, from long ago.
const QStringList UsersFiles{u"Vandrel01.dat.backup"_s, u"Vandrel01.dat.202403"_s,
                             u"Vandrel_Bup.dat.R06end"_s, u"OfficeReg.csv.copy01"_s,
                             u"OfficeReg.csv.aBcDeF"_s};

} // namespace

class TestCrashLoop final : public QObject {
    Q_OBJECT

private slots:
    void killedWriterNeverLeavesTheFolderWrong_data();
    void killedWriterNeverLeavesTheFolderWrong();
};

void TestCrashLoop::killedWriterNeverLeavesTheFolderWrong_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("kills");
    QTest::newRow("registrations, amendments, deletions, restorations") << u"pairs"_s << 300;
    QTest::newRow("with year-end renewals") << u"renewals"_s << 200;
    QTest::newRow("office saves and copies") << u"office"_s << 150;
}

void TestCrashLoop::killedWriterNeverLeavesTheFolderWrong()
{
#ifndef Q_OS_UNIX
    QSKIP("needs SIGKILL");
#endif
    QFETCH(QString, mode);
    QFETCH(int, kills);
    QTemporaryDir dir;
    const DataFolder folder(dir.path());
    const FileLedgerStore store(folder);
    // The history of closed periods before the current period starts.
    QByteArray closed;
    for (int i = 0; i < ClosedRecords; ++i)
        closed += QByteArray(LedgerRecord::Size, char('a' + i));
    {
        QFile backup(folder.backupFile());
        QVERIFY(backup.open(QIODevice::WriteOnly));
        QCOMPARE(backup.write(closed), closed.size());
    }
    for (const QString& name : UsersFiles) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(name.toUtf8()), name.toUtf8().size());
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-400),
                                 QFileDevice::FileModificationTime));
    }

    QRandomGenerator random(QRandomGenerator::global()->generate());
    QStringList wrong;
    int repairs = 0;
    int exitedEarly = 0;
    qsizetype entries = 0;
    qsizetype restorations = 0;
    QElapsedTimer clock;
    clock.start();
    for (int kill = 0; kill < kills && wrong.size() < 5; ++kill) {
        QProcess writer;
        writer.setProgram(QString::fromUtf8(MILTONA_FAULT_WRITER));
        writer.setArguments({mode, folder.path(), QString::number(random.generate())});
        writer.start();
        QVERIFY(writer.waitForStarted());
        // One kill in four counts from the start, so the start's own recovery is cut as well;
        // the others from the moment the writer begins to write.
        if (random.bounded(4u) != 0)
            writer.waitForReadyRead(30000);
        QThread::usleep(random.bounded(500u, 25000u));
        writer.kill(); // SIGKILL
        QVERIFY(writer.waitForFinished());
        if (writer.exitStatus() == QProcess::NormalExit) {
            ++exitedEarly; // the writer met a failure it reports by its exit code
            qWarning("the writer ended by itself with %d", writer.exitCode());
        }

        // The next start.
        folder.removeLeftoverTemporaries();
        const StoreResult<QString> recovered = store.recover();
        QVERIFY2(recovered.ok(), qPrintable(recovered.reason()));
        if (!recovered.value().isEmpty())
            ++repairs;
        const auto problem = [&](const QString& what) {
            wrong << u"after kill %1: %2"_s.arg(kill + 1).arg(what);
        };

        const QStringList left =
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& name : left) {
            if (name.startsWith(LedgerJournal::fileName()) || name.startsWith(u".miltona-"_s) ||
                name == u"miltona.temporaries"_s)
                problem(u"left behind: "_s + name);
        }

        if (mode == u"office"_s) {
            const Result<OfficeRecord> office = OfficeFile::load(folder.officeFile());
            if (QFile::exists(folder.officeFile()) && !office.ok())
                problem(office.reason());
            // A copy is there whole or not at all; they are cleared for the next round.
            for (const QString& name : left) {
                if (!name.endsWith(u".bak"_s))
                    continue;
                if (!OfficeFile::load(dir.filePath(name)).ok())
                    problem(u"a cut-off copy "_s + name);
                QFile::remove(dir.filePath(name));
            }
            continue;
        }

        const QByteArray data = bytesOf(folder.dataFile());
        const QByteArray backup = bytesOf(folder.backupFile());
        if (data.size() % LedgerRecord::Size != 0 || backup.size() % LedgerRecord::Size != 0) {
            problem(u"a torn record"_s);
            continue;
        }
        // The closed periods and the current one, in order. A renewal cut off after its year
        // file was made leaves the data file beside it, the same period twice.
        QList<QByteArray> periods;
        for (int n = 1; QFile::exists(folder.path() + u"/years/Y%1.dat"_s.arg(n)); ++n)
            periods << bytesOf(folder.path() + u"/years/Y%1.dat"_s.arg(n));
        if (!periods.isEmpty() && periods.constLast() == data && QFile::exists(folder.dataFile()))
            periods.removeLast();
        periods << data;
        QByteArray expected = closed;
        for (const QByteArray& period : std::as_const(periods)) {
            expected += period;
            if (!numberedOn(period))
                problem(u"a period misnumbered"_s);
        }
        if (withoutDeletionFlags(backup) != withoutDeletionFlags(expected))
            problem(u"the history (%1 records) and the periods (%2 records) disagree"_s
                        .arg(backup.size() / LedgerRecord::Size)
                        .arg(expected.size() / LedgerRecord::Size));

        const ChangeFile::Checked changes = ChangeFile::check(bytesOf(folder.changesFile()));
        if (!changes.ok())
            problem(u"the change history: "_s + changes.problems.constFirst().message);
        entries = changes.entries.size();
        restorations = std::count_if(
            changes.entries.cbegin(), changes.entries.cend(),
            [](const ChangeEntry& entry) { return entry.kind == ChangeEntry::Kind::Restoration; });
        const QString replayed =
            replay(changes.entries, closed, folder.path() + u"/years"_s, data, backup);
        if (!replayed.isEmpty())
            problem(u"the change history: "_s + replayed);
    }
    qInfo("crash loop, %s: %d kills in %lld ms, %lld records in the history, %lld change "
          "entries (%lld restorations), %d repairs told",
          qPrintable(mode), kills, clock.elapsed(),
          bytesOf(folder.backupFile()).size() / LedgerRecord::Size, static_cast<long long>(entries),
          static_cast<long long>(restorations), repairs);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    QCOMPARE(exitedEarly, 0);
    for (const QString& name : UsersFiles)
        QCOMPARE(bytesOf(dir.filePath(name)), name.toUtf8());
    if (mode == u"office"_s)
        QVERIFY2(OfficeFile::load(folder.officeFile()).ok(), "the writer never saved");
    else
        QVERIFY2(bytesOf(folder.backupFile()).size() > closed.size() && entries > 0,
                 "the writer never got a record written");
}

QTEST_GUILESS_MAIN(TestCrashLoop)
#include "tst_crashloop.moc"
