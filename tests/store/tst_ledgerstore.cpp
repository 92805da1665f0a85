// The pair writes of the store under a failing device: every write step of every operation is
// made to fail in turn (as a full disk, or as a crash that stops everything after it), and the
// data file and the history file must end up both as they were or both as written.

#include "core/store/Cp932.h"
#include "core/store/DataFolder.h"
#include "core/store/LedgerFile.h"
#include "core/store/LedgerJournal.h"
#include "core/store/LedgerStore.h"
#include "core/store/SystemFile.h"
#include "core/store/Undecodable.h"
#include "core/store/WriteFaults.h"
#include "support/NotRegularFiles.h"
#include "support/SampleRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray recordBytes(qint32 turnNum, const QString& name, qint16 deleted = 0)
{
    return SampleRecords::record(turnNum, name, deleted).toBytes().value();
}

// The folder the operations start from: a closed period of two records in the history, then
// the current period's three records in both files, the third deleted in the data file.
struct Files {
    QByteArray data;
    QByteArray backup;
    bool operator==(const Files&) const = default;
};

Files startingFiles()
{
    const QByteArray a = recordBytes(1, u"A"_s);
    const QByteArray b = recordBytes(2, u"B"_s);
    const QByteArray c = recordBytes(3, u"C"_s);
    return Files{a + b + recordBytes(3, u"C"_s, 1),
                 recordBytes(1, u"OLD1"_s) + recordBytes(2, u"OLD2"_s) + a + b + c};
}

enum class Operation { Register, Amend, AmendWithoutHistory, Delete };

Result<LedgerStore::Written> perform(const LedgerStore& store, Operation operation)
{
    switch (operation) {
    case Operation::Register:
        return store.registerRecord(SampleRecords::record(4, u"NEW"_s));
    case Operation::Amend:
    case Operation::AmendWithoutHistory:
        return store.amendRecord(2, SampleRecords::record(2, u"B2"_s));
    case Operation::Delete:
        break;
    }
    return store.markDeleted(2);
}

struct Folder {
    QTemporaryDir dir;
    DataFolder folder{dir.path()};
    LedgerStore store{folder};

    explicit Folder(Operation operation)
    {
        Files files = startingFiles();
        // The history's record of the engagement differs: the amendment must leave it alone.
        if (operation == Operation::AmendWithoutHistory)
            files.backup.replace(3 * 296 + 62, 5, "OTHER");
        writeRaw(folder.dataFile(), files.data);
        writeRaw(folder.backupFile(), files.backup);
    }

    Files files() const { return Files{bytesOf(folder.dataFile()), bytesOf(folder.backupFile())}; }
    bool journalLeft() const { return QFileInfo::exists(store.journalPath()); }
};

// How many write steps an operation takes, and the files it leaves when nothing fails.
struct DryRun {
    int steps = 0;
    Files before;
    Files after;
};

DryRun measure(Operation operation)
{
    Folder f(operation);
    DryRun run;
    run.before = f.files();
    WriteFaults::arm(WriteFaults::Plan{});
    const bool ok = perform(f.store, operation).ok();
    run.steps = WriteFaults::steps();
    WriteFaults::disarm();
    run.after = f.files();
    if (!ok)
        qFatal("the operation fails without faults");
    return run;
}

const DryRun& dryRun(Operation operation)
{
    static std::map<Operation, DryRun> runs;
    auto found = runs.find(operation);
    if (found == runs.end())
        found = runs.emplace(operation, measure(operation)).first;
    return found->second;
}

QString describe(const Files& files, const DryRun& run)
{
    if (files == run.before)
        return u"as before"_s;
    if (files == run.after)
        return u"as written"_s;
    return u"data %1 bytes, history %2 bytes, matching neither"_s.arg(files.data.size())
        .arg(files.backup.size());
}

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestLedgerStore final : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void operationsWriteBothFiles_data();
    void operationsWriteBothFiles();
    void everyFailurePointLeavesThePairAgreeing_data();
    void everyFailurePointLeavesThePairAgreeing();
    void recoveryFinishesAnInterruptedRegistration();
    void recoveryTakesBackWhatTheJournalTurnedBack();
    void damagedJournalIsSetAsideAndReported_data();
    void damagedJournalIsSetAsideAndReported();
    void journalOfFilesChangedSinceIsSetAside();
    void journalRoundTrip();
    void fileCutShortIsNeverWritten();
    void fragmentIsMovedAsideNeverDeleted();
    void fullHistoryIsSetAsideAfterItsCopyIsVerified();
    void setAsideRefusesTheLedgerFilesThemselves();
    void fileSizeLimitIsAReasonNotAKill();
    void specialFilesAreRefusedWithoutWaiting_data();
    void specialFilesAreRefusedWithoutWaiting();
    void undecodableBytesArePlaced_data();
    void undecodableBytesArePlaced();
};

void TestLedgerStore::cleanup()
{
    WriteFaults::disarm();
}

void TestLedgerStore::operationsWriteBothFiles_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QList<int>>("changedData");   // record numbers, 0: none
    QTest::addColumn<QList<int>>("changedBackup"); // record numbers
    QTest::addColumn<int>("backupRecord");
    QTest::newRow("register") << Operation::Register << QList<int>{4} << QList<int>{6} << 6;
    QTest::newRow("amend") << Operation::Amend << QList<int>{2} << QList<int>{4} << 4;
    QTest::newRow("amend, history of another engagement")
        << Operation::AmendWithoutHistory << QList<int>{2} << QList<int>() << 0;
    QTest::newRow("delete") << Operation::Delete << QList<int>{2} << QList<int>() << 0;
}

void TestLedgerStore::operationsWriteBothFiles()
{
    QFETCH(Operation, operation);
    QFETCH(QList<int>, changedData);
    QFETCH(QList<int>, changedBackup);
    QFETCH(int, backupRecord);
    Folder f(operation);
    const Files before = f.files();
    const Result<LedgerStore::Written> written = perform(f.store, operation);
    QVERIFY2(written.ok(), qPrintable(written.reason()));
    QCOMPARE(written.value().backupRecord, backupRecord);
    QVERIFY(written.value().repaired.isEmpty());
    QVERIFY(!f.journalLeft());
    const Files after = f.files();

    const auto changed = [](const QByteArray& old, const QByteArray& now) {
        QList<int> records;
        for (qsizetype at = 0; at < qMax(old.size(), now.size()); at += 296) {
            if (old.mid(at, 296) != now.mid(at, 296))
                records << int(at / 296 + 1);
        }
        return records;
    };
    QCOMPARE(changed(before.data, after.data), changedData);
    QCOMPARE(changed(before.backup, after.backup), changedBackup);
    const qint64 at = (changedData.first() - 1) * 296;
    if (operation == Operation::Delete) {
        // Only the deletion flag changes: 01 00 at offset 4.
        QByteArray expected = before.data.mid(at, 296);
        expected[4] = 1;
        QCOMPARE(after.data.mid(at, 296), expected);
    } else {
        QCOMPARE(after.data.mid(at + 62, 3),
                 operation == Operation::Register ? QByteArray("NEW") : QByteArray("B2 "));
    }
    if (!changedBackup.isEmpty())
        QCOMPARE(after.backup.mid((changedBackup.first() - 1) * 296, 296), after.data.mid(at, 296));
}

void TestLedgerStore::everyFailurePointLeavesThePairAgreeing_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("crash");
    QTest::addColumn<qint64>("keepBytes");

    const QList<std::pair<Operation, QString>> operations{
        {Operation::Register, u"register"_s},
        {Operation::Amend, u"amend"_s},
        {Operation::AmendWithoutHistory, u"amend without history"_s},
        {Operation::Delete, u"delete"_s},
    };
    for (const auto& [operation, name] : operations) {
        const int steps = dryRun(operation).steps;
        QVERIFY(steps >= 6); // journal, both writes and syncs at the least
        for (int step = 0; step < steps; ++step) {
            for (const bool crash : {false, true}) {
                for (const qint64 keep : {qint64(0), qint64(150)}) {
                    QTest::addRow("%s, step %d, %s, %lld bytes", qPrintable(name), step,
                                  crash ? "crash" : "error", keep)
                        << operation << step << crash << keep;
                }
            }
        }
    }
}

void TestLedgerStore::everyFailurePointLeavesThePairAgreeing()
{
    QFETCH(Operation, operation);
    QFETCH(int, step);
    QFETCH(bool, crash);
    QFETCH(qint64, keepBytes);
    const DryRun& run = dryRun(operation);

    Folder f(operation);
    const int error = crash ? EIO : ENOSPC;
    WriteFaults::arm(WriteFaults::Plan{step, keepBytes, error, crash});
    const Result<LedgerStore::Written> written = perform(f.store, operation);
    WriteFaults::disarm();

    if (!crash) {
        // A failure the program lives through is taken back at once and told with its reason.
        const Files files = f.files();
        QVERIFY2(files == run.before || files == run.after, qPrintable(describe(files, run)));
        if (!written.ok()) {
            QCOMPARE(files, run.before);
            QVERIFY2(written.reason().contains(u"ディスクの空き容量が足りません"_s),
                     qPrintable(written.reason()));
            QVERIFY2(written.reason().contains(f.folder.path()), qPrintable(written.reason()));
        }
    }

    // The next start, or the next write.
    const Files left = f.files();
    const Result<QString> recovered = f.store.recover();
    QVERIFY2(recovered.ok(), qPrintable(recovered.reason()));
    QVERIFY(!f.journalLeft());
    const Files files = f.files();
    QVERIFY2(files == run.before || files == run.after, qPrintable(describe(files, run)));
    QCOMPARE(files.data.size() % 296, 0);
    QCOMPARE(files.backup.size() % 296, 0);
    // A repair is told in one sentence that names the record.
    if (files != left)
        QVERIFY2(recovered.value().contains(u"整理番号"_s), qPrintable(recovered.value()));

    // And the store goes on working.
    const Result<LedgerStore::Written> again = f.store.registerRecord(SampleRecords::record(9));
    QVERIFY2(again.ok(), qPrintable(again.reason()));
}

void TestLedgerStore::recoveryFinishesAnInterruptedRegistration()
{
    // Killed after the data file took 150 bytes of the record: the journal finishes it.
    Folder f(Operation::Register);
    const DryRun& run = dryRun(Operation::Register);
    WriteFaults::arm(WriteFaults::Plan{4, 150, EIO, true}); // 0-3: the journal
    QVERIFY(!f.store.registerRecord(SampleRecords::record(4, u"NEW"_s)).ok());
    WriteFaults::disarm();
    QCOMPARE(bytesOf(f.folder.dataFile()).size(), 3 * 296 + 150);
    QVERIFY(f.journalLeft());

    const Result<QString> recovered = f.store.recover();
    QVERIFY(recovered.ok());
    QCOMPARE(recovered.value(),
             u"前回中断した登録（整理番号4）を、データファイルと全期間の履歴ファイルに最後まで"
             u"書き込んで完了しました。"_s);
    QCOMPARE(f.files(), run.after);
    QVERIFY(!f.journalLeft());
    QVERIFY(f.store.recover().value().isEmpty());
}

void TestLedgerStore::recoveryTakesBackWhatTheJournalTurnedBack()
{
    // The registration failed, its undo failed too, and the journal was turned back.
    Folder f(Operation::Register);
    const Files before = f.files();
    LedgerJournal journal;
    journal.operation = LedgerJournal::Operation::Register;
    const QByteArray added = recordBytes(4, u"NEW"_s);
    journal.entries = {{LedgerJournal::Entry::Target::DataFile, 4, 3 * 296, added, {}},
                       {LedgerJournal::Entry::Target::BackupFile, 6, 5 * 296, added, {}}};
    QVERIFY(journal.write(f.store.journalPath()).ok());
    QVERIFY(LedgerJournal::turnBack(f.store.journalPath()).ok());
    writeRaw(f.folder.dataFile(), before.data + added);

    const Result<QString> recovered = f.store.recover();
    QVERIFY(recovered.ok());
    QCOMPARE(recovered.value(), u"前回失敗した登録（整理番号4）を取り消し、データファイルと"
                                u"全期間の履歴ファイルを元に戻しました。"_s);
    QCOMPARE(f.files(), before);
}

void TestLedgerStore::damagedJournalIsSetAsideAndReported_data()
{
    QTest::addColumn<int>("cutTo"); // bytes of the journal kept; -1: one byte changed
    QTest::newRow("cut short while written") << 300;
    QTest::newRow("empty") << 0;
    QTest::newRow("one byte changed") << -1;
}

void TestLedgerStore::damagedJournalIsSetAsideAndReported()
{
    QFETCH(int, cutTo);
    Folder f(Operation::Register);
    const Files before = f.files();
    LedgerJournal journal;
    journal.entries = {
        {LedgerJournal::Entry::Target::DataFile, 4, 3 * 296, recordBytes(4, u"NEW"_s), {}}};
    QByteArray bytes = journal.encode();
    if (cutTo >= 0)
        bytes.truncate(cutTo);
    else
        bytes[100] = char(bytes[100] ^ 1);
    writeRaw(f.store.journalPath(), bytes);

    const Result<QString> recovered = f.store.recover();
    QVERIFY2(recovered.ok(), qPrintable(recovered.reason()));
    const QString aside = f.store.journalPath() + u".damaged-1"_s;
    QVERIFY2(recovered.value().contains(QDir::toNativeSeparators(aside)),
             qPrintable(recovered.value()));
    QCOMPARE(bytesOf(aside), bytes); // renamed, never deleted
    QVERIFY(!f.journalLeft());
    QCOMPARE(f.files(), before);

    // A second damaged journal does not take the first one's name.
    writeRaw(f.store.journalPath(), QByteArray("x"));
    QVERIFY(f.store.recover().value().contains(u".damaged-2"_s));
    QCOMPARE(bytesOf(aside), bytes);
}

void TestLedgerStore::journalOfFilesChangedSinceIsSetAside()
{
    Folder f(Operation::Amend);
    LedgerJournal journal;
    journal.operation = LedgerJournal::Operation::Amend;
    journal.entries = {{LedgerJournal::Entry::Target::DataFile, 2, 3 * 296, recordBytes(2, u"B2"_s),
                        recordBytes(2, u"SOMETHING ELSE"_s)}};
    QVERIFY(journal.write(f.store.journalPath()).ok());
    const Files before = f.files();
    const Result<QString> recovered = f.store.recover();
    QVERIFY(recovered.ok());
    QVERIFY2(recovered.value().contains(u"変更されている"_s), qPrintable(recovered.value()));
    QCOMPARE(f.files(), before);
    QVERIFY(QFileInfo::exists(f.store.journalPath() + u".damaged-1"_s));
}

void TestLedgerStore::journalRoundTrip()
{
    LedgerJournal journal;
    journal.operation = LedgerJournal::Operation::Amend;
    journal.entries = {{LedgerJournal::Entry::Target::DataFile, 7, 10 * 296, recordBytes(7, u"N"_s),
                        recordBytes(7, u"O"_s)},
                       {LedgerJournal::Entry::Target::BackupFile, 30000, 30000 * 296,
                        recordBytes(7, u"N"_s), recordBytes(7, u"O"_s)}};
    const QByteArray bytes = journal.encode();
    QCOMPARE(bytes.first(4), QByteArray("MLJ1"));
    QCOMPARE(bytes.back(), 'F');
    const std::optional<LedgerJournal> decoded = LedgerJournal::decode(bytes);
    QVERIFY(decoded);
    QCOMPARE(decoded->entries.size(), 2);
    QCOMPARE(decoded->entries[1].record, 30000);
    QCOMPARE(decoded->entries[1].oldLength, qint64(30000) * 296);
    QCOMPARE(decoded->entries[0].oldBytes, recordBytes(7, u"O"_s));
    QCOMPARE(decoded->encode(), bytes);
    QVERIFY(!LedgerJournal::decode(bytes.first(bytes.size() - 1)));
    QVERIFY(!LedgerJournal::decode(bytes + 'F'));
}

void TestLedgerStore::fileCutShortIsNeverWritten()
{
    Folder f(Operation::Register);
    const QByteArray data = bytesOf(f.folder.dataFile()) + QByteArray(150, 'x');
    writeRaw(f.folder.dataFile(), data);
    const std::optional<LedgerStore::Fragment> fragment = f.store.findFragment();
    QVERIFY(fragment);
    QCOMPARE(fragment->path, f.folder.dataFile());
    QCOMPARE(fragment->length, 3 * 296 + 150);
    const QString question = LedgerStore::fragmentQuestion(*fragment);
    QVERIFY2(question.contains(u"Vandrel01.dat"_s) && question.contains(u"1038"_s) &&
                 question.contains(u"150"_s),
             qPrintable(question));

    const Files before = f.files();
    for (const Operation operation : {Operation::Register, Operation::Amend, Operation::Delete}) {
        const Result<LedgerStore::Written> refused = perform(f.store, operation);
        QVERIFY(!refused.ok());
        QVERIFY2(refused.reason().contains(u"1038"_s), qPrintable(refused.reason()));
        QCOMPARE(f.files(), before);
    }
    // Reading and counting still round: 3.5 records count 4 (a half to the even number).
    QCOMPARE(LedgerFile(f.folder.dataFile()).count().value(), 4);
    QVERIFY(!LedgerFile(f.folder.dataFile()).write(1, SampleRecords::record(1)).ok());
}

void TestLedgerStore::fragmentIsMovedAsideNeverDeleted()
{
    Folder f(Operation::Register);
    const QByteArray whole = bytesOf(f.folder.backupFile());
    writeRaw(f.folder.backupFile(), whole + QByteArray("TORN"));
    const std::optional<LedgerStore::Fragment> fragment = f.store.findFragment();
    QVERIFY(fragment);
    QCOMPARE(fragment->path, f.folder.backupFile());
    const Result<QString> moved = LedgerStore::moveFragmentAside(*fragment);
    QVERIFY2(moved.ok(), qPrintable(moved.reason()));
    const QString aside = f.folder.backupFile() + u".fragment-1"_s;
    QVERIFY2(moved.value().contains(QDir::toNativeSeparators(aside)), qPrintable(moved.value()));
    QCOMPARE(bytesOf(aside), QByteArray("TORN"));
    QCOMPARE(bytesOf(f.folder.backupFile()), whole);
    QVERIFY(!f.store.findFragment());

    // Another repair keeps the first fragment.
    writeRaw(f.folder.backupFile(), whole + QByteArray("AGAIN"));
    QVERIFY(LedgerStore::moveFragmentAside(*f.store.findFragment()).ok());
    QCOMPARE(bytesOf(aside), QByteArray("TORN"));
    QCOMPARE(bytesOf(f.folder.backupFile() + u".fragment-2"_s), QByteArray("AGAIN"));
    QVERIFY(f.store.registerRecord(SampleRecords::record(4)).ok());
}

void TestLedgerStore::fullHistoryIsSetAsideAfterItsCopyIsVerified()
{
    QTemporaryDir dir;
    const DataFolder folder(dir.path());
    const LedgerStore store(folder);
    // A full history whose last two records are the current period's.
    const QByteArray current = recordBytes(1, u"A"_s) + recordBytes(2, u"B"_s);
    {
        QFile backup(folder.backupFile());
        QVERIFY(backup.open(QIODevice::WriteOnly));
        QVERIFY(backup.resize(qint64(LedgerFile::MaxRecords - 2) * 296));
        QVERIFY(backup.seek(backup.size()));
        QCOMPARE(backup.write(current), current.size());
    }
    writeRaw(folder.dataFile(), current);
    const QByteArray history = bytesOf(folder.backupFile());
    QVERIFY(store.historyFull().value());
    const Result<LedgerStore::Written> refused = store.registerRecord(SampleRecords::record(3));
    QVERIFY(!refused.ok());
    QCOMPARE(refused.reason(), LedgerStore::historyFullMessage());

    const QString aside = dir.filePath(u"history-1.dat"_s);
    const Result<QString> setAside = store.setHistoryAside(aside);
    QVERIFY2(setAside.ok(), qPrintable(setAside.reason()));
    QVERIFY2(setAside.value().contains(u"32767"_s), qPrintable(setAside.value()));
    QCOMPARE(bytesOf(aside), history);
    QCOMPARE(bytesOf(folder.backupFile()), current);
    QVERIFY(!store.historyFull().value());

    // Registration goes on, and an amendment finds its record in the new history.
    QVERIFY(store.registerRecord(SampleRecords::record(3, u"C"_s)).ok());
    const Result<LedgerStore::Written> amended =
        store.amendRecord(1, SampleRecords::record(1, u"A2"_s));
    QVERIFY(amended.ok());
    QCOMPARE(amended.value().backupRecord, 1);
    QCOMPARE(bytesOf(folder.backupFile()), bytesOf(folder.dataFile()));
}

void TestLedgerStore::setAsideRefusesTheLedgerFilesThemselves()
{
    Folder f(Operation::Register);
    const Files before = f.files();
    for (const QString& target :
         {f.folder.backupFile(), f.folder.dataFile(), f.folder.path() + u"/./Vandrel01.dat"_s}) {
        const Result<QString> refused = f.store.setHistoryAside(target);
        QVERIFY(!refused.ok());
        QCOMPARE(f.files(), before);
    }
    // Nothing is deleted when the copy cannot be made.
    QVERIFY(!f.store.setHistoryAside(f.folder.path() + u"/missing/h.dat"_s).ok());
    QCOMPARE(f.files(), before);
}

void TestLedgerStore::fileSizeLimitIsAReasonNotAKill()
{
#ifdef Q_OS_LINUX
    // A write past the limit is refused by the system (EFBIG), told in Japanese, and taken back.
    Folder f(Operation::Register);
    const Files before = f.files();
    // Steps 0-3 write the journal, 4-5 the data file; 6 is the history file's write.
    WriteFaults::arm(WriteFaults::Plan{6, 100, EFBIG, false});
    const Result<LedgerStore::Written> written = f.store.registerRecord(SampleRecords::record(4));
    WriteFaults::disarm();
    QVERIFY(!written.ok());
    QVERIFY2(written.reason().contains(u"ファイルが大きすぎます"_s), qPrintable(written.reason()));
    QVERIFY2(written.reason().contains(u"Vandrel_Bup.dat"_s), qPrintable(written.reason()));
    QCOMPARE(f.files(), before);
#else
    QSKIP("error numbers of a POSIX system");
#endif
}

void TestLedgerStore::specialFilesAreRefusedWithoutWaiting_data()
{
    NotRegularFiles::addRows();
}

void TestLedgerStore::specialFilesAreRefusedWithoutWaiting()
{
    QFETCH(QString, kind);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const DataFolder folder(dir.path());
    const QString data = folder.dataFile();
    if (!NotRegularFiles::make(kind, data))
        QSKIP("this system cannot make it");
    writeRaw(folder.backupFile(), recordBytes(1, u"A"_s));
    const LedgerFile file(data);
    const LedgerStore store(folder);

    const QString copy = dir.filePath(u"y.dat"_s);
    const auto reasons = std::make_shared<QStringList>();
    const bool returned = NotRegularFiles::returnsWithin([file, store, copy, reasons] {
        *reasons << file.count().reason() << file.read(1).reason() << file.readAll().reason()
                 << file.write(1, SampleRecords::record(1)).reason()
                 << store.registerRecord(SampleRecords::record(1)).reason()
                 << store.markDeleted(1).reason() << file.copyTo(copy).reason()
                 << file.remove().reason();
    });
    QVERIFY2(returned, "a store step waited on what lies at the path");
    for (const QString& reason : std::as_const(*reasons)) {
        QVERIFY2(reason.contains(u"Vandrel01.dat"_s) && reason.contains(named), qPrintable(reason));
    }
    QVERIFY(!QFileInfo::exists(copy));
    QCOMPARE(bytesOf(folder.backupFile()), recordBytes(1, u"A"_s));
    if (kind != u"loop"_s)
        QVERIFY(!QFileInfo(data).isFile());
}

void TestLedgerStore::undecodableBytesArePlaced_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("firstInvalid");
    QTest::newRow("valid") << QByteArray("AB\x93\x8C") << -1;
    QTest::newRow("lone FF") << QByteArray("AB\xff"
                                           "CD")
                             << 2;
    QTest::newRow("unassigned pair 85 40") << QByteArray("ABCD\x85\x40") << 4;
    QTest::newRow("lead byte at the end") << QByteArray("abc\x81") << 3;
    QTest::newRow("after a two-byte character") << QByteArray("\x93\x8C\xff") << 2;
}

void TestLedgerStore::undecodableBytesArePlaced()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, firstInvalid);
    QCOMPARE(Cp932::firstInvalidByte(bytes), qsizetype(firstInvalid));

    // In a file: record 2's EntrustName starts at 296 + 62.
    if (firstInvalid < 0)
        return;
    QByteArray file = recordBytes(1, u"A"_s) + recordBytes(2, u"B"_s);
    file.replace(296 + 62, bytes.size(), bytes);
    const QList<Undecodable::Place> places = Undecodable::inFile(file);
    QCOMPARE(places.size(), 1);
    QCOMPARE(places[0].record, 2);
    QCOMPARE(places[0].field, u"EntrustName"_s);
    QCOMPARE(places[0].offset, qint64(296 + 62 + firstInvalid));
    QCOMPARE(Undecodable::describe(places[0]),
             u"レコード2のEntrustName（ファイルの先頭から%1バイトの位置）"_s.arg(296 + 62 +
                                                                                 firstInvalid));
}

QTEST_GUILESS_MAIN(TestLedgerStore)
#include "tst_ledgerstore.moc"
