// Kills a program that writes the ledger (fault-writer) with SIGKILL at random moments, some
// three hundred times, and after every kill settles the folder as the next start would and
// checks the pair: both files whole records only, the history the closed periods followed by the
// data file's records (the deletion flags aside), and record n numbered n.

#include "core/store/DataFolder.h"
#include "core/store/LedgerRecord.h"
#include "core/store/LedgerStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Kills = 300;
constexpr int ClosedRecords = 3;
constexpr int DeletedAt = 4;

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray withoutDeletionFlag(QByteArray record)
{
    record[DeletedAt] = 0;
    record[DeletedAt + 1] = 0;
    return record;
}

} // namespace

class TestCrashLoop final : public QObject {
    Q_OBJECT

private slots:
    void killedWriterNeverLeavesThePairDisagreeing();
};

void TestCrashLoop::killedWriterNeverLeavesThePairDisagreeing()
{
#ifndef Q_OS_UNIX
    QSKIP("needs SIGKILL");
#endif
    QTemporaryDir dir;
    const DataFolder folder(dir.path());
    const LedgerStore store(folder);
    // The history of closed periods before the current period starts.
    QByteArray closed;
    for (int i = 0; i < ClosedRecords; ++i)
        closed += QByteArray(LedgerRecord::Size, char('a' + i));
    {
        QFile backup(folder.backupFile());
        QVERIFY(backup.open(QIODevice::WriteOnly));
        QCOMPARE(backup.write(closed), closed.size());
    }

    QRandomGenerator random(QRandomGenerator::global()->generate());
    int torn = 0;
    int disagreeing = 0;
    int misnumbered = 0;
    int repairs = 0;
    int exitedEarly = 0;
    QElapsedTimer clock;
    clock.start();
    for (int kill = 0; kill < Kills; ++kill) {
        QProcess writer;
        writer.setProgram(QString::fromUtf8(MILTONA_FAULT_WRITER));
        writer.setArguments({folder.path(), QString::number(random.generate())});
        writer.start();
        QVERIFY(writer.waitForStarted());
        QThread::usleep(random.bounded(500u, 25000u));
        writer.kill(); // SIGKILL
        QVERIFY(writer.waitForFinished());
        if (writer.exitStatus() == QProcess::NormalExit) {
            ++exitedEarly; // the writer met a failure it reports by its exit code
            qWarning("the writer ended by itself with %d", writer.exitCode());
        }

        const Result<QString> recovered = store.recover();
        QVERIFY2(recovered.ok(), qPrintable(recovered.reason()));
        if (!recovered.value().isEmpty())
            ++repairs;

        const QByteArray data = bytesOf(folder.dataFile());
        const QByteArray backup = bytesOf(folder.backupFile());
        if (data.size() % LedgerRecord::Size != 0 || backup.size() % LedgerRecord::Size != 0) {
            ++torn;
            continue;
        }
        bool agree =
            backup.size() == closed.size() + data.size() && backup.first(closed.size()) == closed;
        for (qsizetype at = 0; agree && at < data.size(); at += LedgerRecord::Size) {
            agree = withoutDeletionFlag(data.mid(at, LedgerRecord::Size)) ==
                    withoutDeletionFlag(backup.mid(closed.size() + at, LedgerRecord::Size));
            if (qFromLittleEndian<qint32>(data.constData() + at) != at / LedgerRecord::Size + 1)
                ++misnumbered;
        }
        if (!agree)
            ++disagreeing;
    }
    const qint64 records = bytesOf(folder.dataFile()).size() / LedgerRecord::Size;
    qInfo("crash loop: %d kills in %lld ms, %lld records written, %d repairs told, "
          "%d disagreeing pairs, %d torn records",
          Kills, clock.elapsed(), records, repairs, disagreeing, torn);
    QCOMPARE(torn, 0);
    QCOMPARE(disagreeing, 0);
    QCOMPARE(misnumbered, 0);
    QCOMPARE(exitedEarly, 0);
    QVERIFY2(records > 0, "the writer never got a record written");
}

QTEST_GUILESS_MAIN(TestCrashLoop)
#include "tst_crashloop.moc"
