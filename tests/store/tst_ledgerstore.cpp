// The pair writes of the store under a failing device: every write step of every operation is
// made to fail in turn (as a full disk, or as a crash that stops everything after it), and the
// data file and the history file must end up both as they were or both as written.

#include "core/store/Cp932.h"
#include "core/store/DataFolder.h"
#include "core/store/FileLedgerStore.h"
#include "core/store/LedgerFile.h"
#include "core/store/LedgerJournal.h"
#include "core/store/SystemFile.h"
#include "core/store/Undecodable.h"
#include "core/store/WriteFaults.h"
#include "support/FileBytes.h"
#include "support/NotRegularFiles.h"
#include "support/ReadOnlyPath.h"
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

StoreResult<LedgerStore::Written> perform(const LedgerStore& store, Operation operation)
{
    switch (operation) {
    case Operation::Register:
        return store.registerRecord({SampleRecords::record(4, u"NEW"_s)});
    case Operation::Amend:
    case Operation::AmendWithoutHistory:
        return store.amendRecord(2, SampleRecords::record(2, u"B2"_s), ReadMark());
    case Operation::Delete:
        break;
    }
    return store.markDeleted(2, ReadMark());
}

struct Folder {
    QTemporaryDir dir;
    DataFolder folder{dir.path()};
    FileLedgerStore store{folder};

    explicit Folder(Operation operation)
    {
        Files files = startingFiles();
        // The history's record of the engagement differs: the amendment must leave it alone.
        if (operation == Operation::AmendWithoutHistory)
            files.backup.replace(3 * 296 + 62, 5, "OTHER");
        QVERIFY(writeBytes(folder.dataFile(), files.data));
        QVERIFY(writeBytes(folder.backupFile(), files.backup));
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
Q_DECLARE_METATYPE(std::optional<WriteFaults::Kind>)
Q_DECLARE_METATYPE(StoreFailure::Kind)

class TestLedgerStore final : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void operationsWriteBothFiles_data();
    void operationsWriteBothFiles();
    void failuresAreTyped_data();
    void failuresAreTyped();
    void viewsAreReadAndTheYearClosed();
    void everyFailurePointLeavesThePairAgreeing_data();
    void everyFailurePointLeavesThePairAgreeing();
    void recoveryFinishesAnInterruptedRegistration();
    void recoveryTakesBackWhatTheJournalTurnedBack();
    void journalLeftBehindIsNeverMisapplied_data();
    void journalLeftBehindIsNeverMisapplied();
    void journalOfFilesChangedSinceIsSetAside();
    void journalRoundTrip();
    void readOnlyFilesAreToldAsNothingWritten_data();
    void readOnlyFilesAreToldAsNothingWritten();
    void dataFileChangedSinceReadIsNeverWritten_data();
    void dataFileChangedSinceReadIsNeverWritten();
    void missingHistoryIsNeverMadeAnewUnasked_data();
    void missingHistoryIsNeverMadeAnewUnasked();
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
    const StoreResult<LedgerStore::Written> written = perform(f.store, operation);
    QVERIFY2(written.ok(), qPrintable(written.reason()));
    QCOMPARE(written.value().backupRecord, backupRecord);
    QVERIFY(written.repaired().isEmpty());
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

void TestLedgerStore::failuresAreTyped_data()
{
    QTest::addColumn<QString>("fixture");   // what is done to the starting folder
    QTest::addColumn<QString>("operation"); // what is asked of the store then
    QTest::addColumn<StoreFailure::Kind>("kind");
    QTest::addColumn<QString>("told"); // a part of the reason
    QTest::addColumn<bool>("asks");    // whether the kind carries a question

    using K = StoreFailure::Kind;
    QTest::newRow("a full disk") << u"no space"_s << u"register"_s << K::Io
                                 << u"ディスクの空き容量が足りません"_s << false;
    QTest::newRow("a folder in the data file's place")
        << u"data folder"_s << u"register"_s << K::NotALedger << u"Vandrel01.dat"_s << false;
    QTest::newRow("a year file of too many records")
        << u"long year"_s << u"count year"_s << K::NotALedger << u"32767件を超えている"_s << false;
    QTest::newRow("a record cut off")
        << u"cut off"_s << u"amend"_s << K::CutOff << u"1038バイト"_s << true;
    QTest::newRow("a record cut off, closing the year")
        << u"cut off"_s << u"renew"_s << K::CutOff << u"1038バイト"_s << true;
    QTest::newRow("a record appended since read")
        << u"changed"_s << u"delete"_s << K::ChangedUnderneath << u"変更されています"_s << false;
    QTest::newRow("the history gone")
        << u"no history"_s << u"register"_s << K::HistoryMissing << u"Vandrel_Bup.dat"_s << true;
    QTest::newRow("the history gone, viewed") << u"no history"_s << u"count history"_s
                                              << K::HistoryMissing << u"Vandrel_Bup.dat"_s << false;
    QTest::newRow("the history full")
        << u"full history"_s << u"register"_s << K::HistoryFull << u"32767件"_s << true;
    QTest::newRow("the data file full")
        << u"full data"_s << u"register"_s << K::DataFull << u"32767件"_s << false;
    QTest::newRow("a reference number to ask about")
        << u"none"_s << u"register asking"_s << K::NumberQuestion << u"登録しますか"_s << true;
    QTest::newRow("a deleted record amended")
        << u"none"_s << u"amend 3"_s << K::DeletedNotAmendable << u"削除されたデータ"_s << false;
    QTest::newRow("a record past the file")
        << u"none"_s << u"delete 9"_s << K::NoSuchRecord << u"レコード9"_s << false;
    QTest::newRow("a text the file cannot hold")
        << u"none"_s << u"register 𠮷"_s << K::NotStorable << u"𠮷"_s << false;
    QTest::newRow("the history set aside over the data file")
        << u"none"_s << u"set aside"_s << K::OwnFile << u"別の名前"_s << false;
}

void TestLedgerStore::failuresAreTyped()
{
    QFETCH(QString, fixture);
    QFETCH(QString, operation);
    QFETCH(StoreFailure::Kind, kind);
    QFETCH(QString, told);
    QFETCH(bool, asks);
    Folder f(Operation::Amend);
    const auto resize = [](const QString& path, qint64 records) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(records * 296));
    };
    ReadMark asRead = f.store.markNow();
    const QString year = f.dir.filePath(u"year.dat"_s);
    if (fixture == u"data folder"_s) {
        QVERIFY(QFile::remove(f.folder.dataFile()));
        QVERIFY(QDir().mkpath(f.folder.dataFile()));
    } else if (fixture == u"long year"_s) {
        QVERIFY(writeBytes(year, QByteArray()));
        resize(year, LedgerFile::MaxRecords + 1);
    } else if (fixture == u"cut off"_s) {
        QVERIFY(
            writeBytes(f.folder.dataFile(), bytesOf(f.folder.dataFile()) + QByteArray(150, 'x')));
    } else if (fixture == u"changed"_s) {
        QVERIFY(writeBytes(f.folder.dataFile(),
                           bytesOf(f.folder.dataFile()) + recordBytes(4, u"OTHER"_s)));
    } else if (fixture == u"no history"_s) {
        QVERIFY(QFile::remove(f.folder.backupFile()));
    } else if (fixture == u"full history"_s) {
        resize(f.folder.backupFile(), LedgerFile::MaxRecords);
    } else if (fixture == u"full data"_s) {
        resize(f.folder.dataFile(), LedgerFile::MaxRecords);
    }
    // A read taken after the fixture, so that only the change since the read is one.
    if (fixture != u"changed"_s)
        asRead = f.store.markNow();
    const Files before = f.files();

    StoreFailure failure;
    bool done = true;
    const auto take = [&](const auto& result) {
        done = result.ok();
        failure = result.failure();
    };
    if (fixture == u"no space"_s)
        WriteFaults::arm(WriteFaults::Plan{0, 0, ENOSPC, false});
    const QStringList words = operation.split(u' ');
    if (words[0] == u"register"_s) {
        LedgerStore::NewRecord entry{SampleRecords::record(4, u"NEW"_s), asRead};
        if (words.value(1) == u"asking"_s)
            entry.numberQuestion = [](QByteArrayView) {
                return std::optional<QString>(u"整理番号 4 を登録しますか。"_s);
            };
        else if (words.size() > 1)
            entry.record.EntrustName = words[1];
        take(f.store.registerRecord(entry));
        // Agreed to, the same question lets the registration go on.
        if (kind == StoreFailure::Kind::NumberQuestion) {
            entry.agreed = failure.question;
            QVERIFY(f.store.registerRecord(entry).ok());
            QCOMPARE(f.files().data.size(), before.data.size() + 296);
        }
    } else if (words[0] == u"amend"_s) {
        const qint32 n = words.value(1, u"2"_s).toInt();
        take(f.store.amendRecord(n, SampleRecords::record(n, u"X"_s), asRead));
    } else if (words[0] == u"delete"_s) {
        take(f.store.markDeleted(words.value(1, u"2"_s).toInt(), asRead));
    } else if (operation == u"count year"_s) {
        take(f.store.count(LedgerView::closedYear(year)));
    } else if (operation == u"count history"_s) {
        take(f.store.count(LedgerView::history()));
    } else if (operation == u"renew"_s) {
        take(f.store.renew(year));
        QVERIFY(!QFileInfo::exists(year));
    } else if (operation == u"set aside"_s) {
        take(f.store.setHistoryAside(f.folder.dataFile()));
    }
    WriteFaults::disarm();

    QVERIFY(!done);
    QCOMPARE(failure.kind, kind);
    QVERIFY2(failure.reason.contains(told), qPrintable(failure.reason));
    QCOMPARE(!failure.question.isEmpty(), asks);
    if (kind != StoreFailure::Kind::NumberQuestion)
        QCOMPARE(f.files(), before);
    QVERIFY(!f.journalLeft());
    if (kind == StoreFailure::Kind::CutOff) {
        // The remedy the question offers: the bytes go aside, and the write goes through.
        QCOMPARE(failure.subject, f.folder.dataFile());
        QVERIFY(f.store.moveCutOffAside(failure).ok());
        // The read was of the longer file: brought up to date, it lets the write go on.
        const LedgerRecord amended = SampleRecords::record(2, u"X"_s);
        QCOMPARE(f.store.amendRecord(2, amended, asRead).kind(),
                 StoreFailure::Kind::ChangedUnderneath);
        QVERIFY(f.store.amendRecord(2, amended, f.store.rebased(asRead)).ok());
    }
}

void TestLedgerStore::viewsAreReadAndTheYearClosed()
{
    Folder f(Operation::Amend);
    const Files files = f.files();
    QCOMPARE(f.store.count(LedgerView::current()).value(), 3);
    QCOMPARE(f.store.count(LedgerView::history()).value(), 5);
    QCOMPARE(f.store.readRecords(LedgerView::current(), 2, 2).value(), files.data.mid(296));
    QCOMPARE(f.store.readRecords(LedgerView::history(), 1, 2).value(), files.backup.first(592));
    const QString year = f.dir.filePath(u"H15.dat"_s);
    QVERIFY(writeBytes(year, files.backup.first(2 * 296)));
    QCOMPARE(f.store.count(LedgerView::closedYear(year)).value(), 2);
    QCOMPARE(f.store.readRecords(LedgerView::closedYear(year), 2, 1).value(),
             files.backup.mid(296, 296));
    // A year file that is not there is reported, never made.
    const QString missing = f.dir.filePath(u"none.dat"_s);
    QCOMPARE(f.store.count(LedgerView::closedYear(missing)).kind(), StoreFailure::Kind::Io);
    QVERIFY(!QFileInfo::exists(missing));
    // The records for a deletion are those of the data file, as read.
    const ReadMark asRead = f.store.markNow();
    QCOMPARE(f.store.recordsForWrite(asRead).value(), files.data);
    // Closing the year: the year file is the data file byte for byte, the history stays, and
    // the next period starts without a data file.
    const StoreResult<QString> renewed = f.store.renew(f.dir.filePath(u"H16.dat"_s));
    QVERIFY2(renewed.ok(), qPrintable(renewed.reason()));
    QCOMPARE(bytesOf(f.dir.filePath(u"H16.dat"_s)), files.data);
    QCOMPARE(bytesOf(f.folder.backupFile()), files.backup);
    QVERIFY(!QFileInfo::exists(f.folder.dataFile()));
    QCOMPARE(f.store.count(LedgerView::current()).value(), 0);
    // A new ledger starts with an empty data file.
    QTemporaryDir fresh;
    const FileLedgerStore empty{DataFolder(fresh.path())};
    QCOMPARE(empty.count(LedgerView::current()).value(), 0);
    QVERIFY(QFileInfo::exists(DataFolder(fresh.path()).dataFile()));
    QVERIFY(!empty.markNow().isEmpty());
}

void TestLedgerStore::everyFailurePointLeavesThePairAgreeing_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("crash");
    QTest::addColumn<qint64>("keepBytes");
    // A second fault after the first: every later step of this kind fails too (the journal
    // that cannot be removed after the undo, a journal that cannot be turned back).
    QTest::addColumn<std::optional<WriteFaults::Kind>>("thenFailing");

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
                        << operation << step << crash << keep << std::optional<WriteFaults::Kind>();
                }
            }
            const std::pair<WriteFaults::Kind, const char*> seconds[]{
                {WriteFaults::Kind::Remove, "no removal"},
                {WriteFaults::Kind::Sync, "no sync"},
                {WriteFaults::Kind::Write, "no write"}};
            for (const auto& [kind, what] : seconds) {
                QTest::addRow("%s, step %d, error, then %s", qPrintable(name), step, what)
                    << operation << step << false << qint64(150)
                    << std::optional<WriteFaults::Kind>(kind);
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
    QFETCH(std::optional<WriteFaults::Kind>, thenFailing);
    const DryRun& run = dryRun(operation);

    Folder f(operation);
    const int error = crash ? EIO : ENOSPC;
    WriteFaults::arm(WriteFaults::Plan{step, keepBytes, error, crash}, thenFailing);
    const StoreResult<LedgerStore::Written> written = perform(f.store, operation);
    WriteFaults::disarm();

    // Where the undo itself failed, the message says which way the next recovery goes.
    const bool toldFinishing = !written.ok() && written.reason().contains(u"最後まで書き込んで"_s);
    if (!crash) {
        // A failure the program lives through is taken back at once and told with its reason.
        const Files files = f.files();
        if (!thenFailing)
            QVERIFY2(files == run.before || files == run.after, qPrintable(describe(files, run)));
        if (!written.ok()) {
            if (!thenFailing)
                QCOMPARE(files, run.before);
            QVERIFY2(written.reason().contains(u"ディスクの空き容量が足りません"_s),
                     qPrintable(written.reason()));
            QVERIFY2(written.reason().contains(f.folder.path()), qPrintable(written.reason()));
        }
    }

    // The next start, or the next write.
    const Files left = f.files();
    const StoreResult<QString> recovered = f.store.recover();
    QVERIFY2(recovered.ok(), qPrintable(recovered.reason()));
    QVERIFY(!f.journalLeft());
    const Files files = f.files();
    QVERIFY2(files == run.before || files == run.after, qPrintable(describe(files, run)));
    // What the user was told is what the files hold: a write told as failed is never finished
    // later, nor one told as done taken back.
    if (!crash && written.ok())
        QCOMPARE(files, run.after);
    if (!crash && !written.ok())
        QVERIFY2(files == (toldFinishing ? run.after : run.before),
                 qPrintable(describe(files, run) + u": "_s + written.reason()));
    QCOMPARE(files.data.size() % 296, 0);
    QCOMPARE(files.backup.size() % 296, 0);
    // A repair is told in one sentence that names the record.
    if (files != left)
        QVERIFY2(recovered.value().contains(u"整理番号"_s), qPrintable(recovered.value()));

    // And the store goes on working.
    const StoreResult<LedgerStore::Written> again =
        f.store.registerRecord({SampleRecords::record(9)});
    QVERIFY2(again.ok(), qPrintable(again.reason()));
}

void TestLedgerStore::recoveryFinishesAnInterruptedRegistration()
{
    // Killed after the data file took 150 bytes of the record: the journal finishes it.
    Folder f(Operation::Register);
    const DryRun& run = dryRun(Operation::Register);
    WriteFaults::arm(WriteFaults::Plan{4, 150, EIO, true}); // 0-3: the journal
    QVERIFY(!f.store.registerRecord({SampleRecords::record(4, u"NEW"_s)}).ok());
    WriteFaults::disarm();
    QCOMPARE(bytesOf(f.folder.dataFile()).size(), 3 * 296 + 150);
    QVERIFY(f.journalLeft());

    const StoreResult<QString> recovered = f.store.recover();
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
    journal.place = f.store.place();
    const QByteArray added = recordBytes(4, u"NEW"_s);
    journal.entries = {{LedgerJournal::Entry::Target::DataFile, 4, 3 * 296, added, {}},
                       {LedgerJournal::Entry::Target::BackupFile, 6, 5 * 296, added, {}}};
    QVERIFY(journal.write(f.store.journalPath()).ok());
    QVERIFY(LedgerJournal::turnBack(f.store.journalPath()).ok());
    QVERIFY(writeBytes(f.folder.dataFile(), before.data + added));

    const StoreResult<QString> recovered = f.store.recover();
    QVERIFY(recovered.ok());
    QCOMPARE(recovered.value(), u"前回失敗した登録（整理番号4）を取り消し、データファイルと"
                                u"全期間の履歴ファイルを元に戻しました。"_s);
    QCOMPARE(f.files(), before);
}

void TestLedgerStore::journalLeftBehindIsNeverMisapplied_data()
{
    QTest::addColumn<QString>("kind");
    // What becomes of it: "removed" without a word (it stands for nothing written), or "aside"
    // under a new name with a message that contains told.
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("told");
    const QString damaged = u"壊れていて使えない"_s;
    const QString foreign = u"このデータフォルダーの業務処理簿のファイルのものではない"_s;
    QTest::newRow("empty, as a kill while it was created leaves it")
        << u"empty"_s << u"removed"_s << QString();
    QTest::newRow("cut short while written") << u"cut"_s << u"removed"_s << QString();
    QTest::newRow("its header cut short") << u"header"_s << u"removed"_s << QString();
    QTest::newRow("whole, for a write that reached neither file")
        << u"unwritten"_s << u"removed"_s << QString();
    QTest::newRow("one byte changed") << u"changed"_s << u"aside"_s << damaged;
    QTest::newRow("not a journal") << u"x"_s << u"aside"_s << damaged;
    QTest::newRow("of an earlier format") << u"MLJ1"_s << u"aside"_s << damaged;
    QTest::newRow("copied from a folder whose files have the same lengths")
        << u"other folder"_s << u"aside"_s << foreign;
    QTest::newRow("for a data file since put in the place of the one written")
        << u"replaced file"_s << u"aside"_s << foreign;
    QTest::newRow("made up with a valid checksum to write over record 3")
        << u"crafted"_s << u"aside"_s << foreign;
    QTest::newRow("a link to a journal elsewhere")
        << u"link"_s << u"aside"_s << u"シンボリックリンク"_s;
    // Whole and this folder's, but the data file cannot be read now: nothing is known of it,
    // so the journal stays for a later start, and nothing is said to have changed.
    QTest::newRow("whole, with a data file that cannot be read")
        << u"unreadable"_s << u"kept"_s << u"読めない"_s;
}

void TestLedgerStore::journalLeftBehindIsNeverMisapplied()
{
    QFETCH(QString, kind);
    QFETCH(QString, outcome);
    QFETCH(QString, told);
    Folder f(Operation::Register);
    const QString path = f.store.journalPath();
    const QByteArray added = recordBytes(4, u"NEW"_s);
    // A registration's journal as the store writes it for this folder.
    LedgerJournal journal;
    journal.place = f.store.place();
    journal.entries = {{LedgerJournal::Entry::Target::DataFile, 4, 3 * 296, added, {}},
                       {LedgerJournal::Entry::Target::BackupFile, 6, 5 * 296, added, {}}};
    QByteArray bytes = journal.encode();
    QTemporaryDir elsewhere;
    if (kind == u"empty"_s)
        bytes.clear();
    else if (kind == u"cut"_s)
        bytes.truncate(300);
    else if (kind == u"header"_s)
        bytes.truncate(10);
    else if (kind == u"changed"_s)
        bytes[100] = char(bytes[100] ^ 1);
    else if (kind == u"x"_s)
        bytes = "x";
    else if (kind == u"MLJ1"_s)
        bytes.replace(0, 4, "MLJ1");
    if (kind == u"other folder"_s) {
        // The same write, prepared in another folder with files of the same lengths and cut
        // off before it reached them.
        Folder other(Operation::Register);
        WriteFaults::arm(WriteFaults::Plan{4, 0, EIO, true});
        QVERIFY(!other.store.registerRecord({SampleRecords::record(4, u"NEW"_s)}).ok());
        WriteFaults::disarm();
        bytes = bytesOf(other.store.journalPath());
        QVERIFY(LedgerJournal::decode(bytes));
    } else if (kind == u"replaced file"_s) {
        // The data file copied over and renamed into place: the same bytes, another file.
        const QByteArray data = bytesOf(f.folder.dataFile());
        QVERIFY(writeBytes(f.folder.path() + u"/copy"_s, data));
        QVERIFY(QFile::remove(f.folder.dataFile()));
        QVERIFY(QFile::rename(f.folder.path() + u"/copy"_s, f.folder.dataFile()));
    } else if (kind == u"crafted"_s) {
        // Whoever made it knew the record's bytes and the checksum, not the files themselves.
        LedgerJournal crafted;
        crafted.operation = LedgerJournal::Operation::Amend;
        crafted.place.folder = f.folder.path();
        crafted.entries = {{LedgerJournal::Entry::Target::DataFile, 3, 3 * 296,
                            QByteArray(296, '\xee'),
                            bytesOf(f.folder.dataFile()).mid(2 * 296, 296)}};
        bytes = crafted.encode();
    }
    const Files before = f.files();
    if (kind == u"link"_s) {
        QVERIFY(writeBytes(elsewhere.filePath(u"journal"_s), bytes));
        QVERIFY(QFile::link(elsewhere.filePath(u"journal"_s), path));
    } else {
        QVERIFY(writeBytes(path, bytes));
    }
    if (kind == u"unreadable"_s) {
        // Half of the registration reached the data file before the crash.
        QFile data(f.folder.dataFile());
        QVERIFY(data.open(QIODevice::Append));
        data.write(added.first(100));
        data.close();
        QVERIFY(QFile::setPermissions(f.folder.dataFile(), QFileDevice::Permissions()));
        if (QFile(f.folder.dataFile()).open(QIODevice::ReadOnly))
            QSKIP("running with rights that read any file");
        const StoreResult<QString> refused = f.store.recover();
        QVERIFY(!refused.ok());
        QVERIFY2(refused.reason().contains(told) && !refused.reason().contains(u"変更"_s),
                 qPrintable(refused.reason()));
        QCOMPARE(bytesOf(path), bytes);
        QVERIFY(!QFileInfo::exists(path + u".damaged-1"_s));
        // Readable again, the write is finished.
        QVERIFY(QFile::setPermissions(f.folder.dataFile(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(f.store.recover().value().contains(u"最後まで書き込んで完了しました"_s));
        return;
    }

    const StoreResult<QString> recovered = f.store.recover();
    QVERIFY2(recovered.ok(), qPrintable(recovered.reason()));
    // Nothing is ever written from a journal that is not this folder's, whole and fitting.
    QCOMPARE(f.files(), before);
    QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
    const QString aside = path + u".damaged-1"_s;
    if (outcome == u"removed"_s) {
        QCOMPARE(recovered.value(), QString());
        QVERIFY(!QFileInfo::exists(aside));
        return;
    }
    QVERIFY2(recovered.value().contains(told), qPrintable(recovered.value()));
    QVERIFY2(recovered.value().contains(QDir::toNativeSeparators(aside)),
             qPrintable(recovered.value()));
    if (kind == u"link"_s) {
        QVERIFY(QFileInfo(aside).isSymLink());
        QCOMPARE(bytesOf(elsewhere.filePath(u"journal"_s)), bytes); // never followed
    } else {
        QCOMPARE(bytesOf(aside), bytes); // renamed, never deleted
    }

    // A second journal set aside does not take the first one's name.
    QVERIFY(writeBytes(path, QByteArray("y")));
    QVERIFY(f.store.recover().value().contains(u".damaged-2"_s));
    QVERIFY(QFileInfo::exists(aside) || QFileInfo(aside).isSymLink());
}

void TestLedgerStore::journalOfFilesChangedSinceIsSetAside()
{
    Folder f(Operation::Amend);
    LedgerJournal journal;
    journal.operation = LedgerJournal::Operation::Amend;
    journal.place = f.store.place();
    journal.entries = {{LedgerJournal::Entry::Target::DataFile, 2, 3 * 296, recordBytes(2, u"B2"_s),
                        recordBytes(2, u"SOMETHING ELSE"_s)}};
    QVERIFY(journal.write(f.store.journalPath()).ok());
    const Files before = f.files();
    const StoreResult<QString> recovered = f.store.recover();
    QVERIFY(recovered.ok());
    QVERIFY2(recovered.value().contains(u"変更されている"_s), qPrintable(recovered.value()));
    QCOMPARE(f.files(), before);
    QVERIFY(QFileInfo::exists(f.store.journalPath() + u".damaged-1"_s));

    // The same journal again is not kept twice, and of many only the last few are kept.
    QVERIFY(journal.write(f.store.journalPath()).ok());
    QVERIFY(f.store.recover().value().contains(u".damaged-1"_s));
    for (int n = 2; n <= 6; ++n) {
        journal.entries[0].newBytes = recordBytes(2, u"X%1"_s.arg(n));
        QVERIFY(journal.write(f.store.journalPath()).ok());
        QVERIFY(f.store.recover().value().contains(u".damaged-%1"_s.arg(n)));
    }
    const QStringList kept = QDir(f.folder.path()).entryList({u"miltona.journal.damaged-*"_s});
    QCOMPARE(kept.size(), LedgerJournal::MostSetAside);
    QVERIFY(kept.contains(u"miltona.journal.damaged-6"_s));
    QCOMPARE(f.files(), before);
}

void TestLedgerStore::journalRoundTrip()
{
    LedgerJournal journal;
    journal.operation = LedgerJournal::Operation::Amend;
    journal.entries = {{LedgerJournal::Entry::Target::DataFile, 7, 10 * 296, recordBytes(7, u"N"_s),
                        recordBytes(7, u"O"_s)},
                       {LedgerJournal::Entry::Target::BackupFile, 30000, 30000 * 296,
                        recordBytes(7, u"N"_s), recordBytes(7, u"O"_s)}};
    journal.place = LedgerJournal::Place{u"/data/Vandrel"_s, {1, 2}, {1, 3}, {1, 4}};
    const QByteArray bytes = journal.encode();
    QCOMPARE(bytes.first(4), QByteArray("MLJ2"));
    QCOMPARE(bytes.back(), 'F');
    const std::optional<LedgerJournal> decoded = LedgerJournal::decode(bytes);
    QVERIFY(decoded);
    QCOMPARE(decoded->place.folder, u"/data/Vandrel"_s);
    QCOMPARE(decoded->place.dataIdentity, (FileIdentity{1, 3}));
    QCOMPARE(decoded->place.backupIdentity, (FileIdentity{1, 4}));
    // Every beginning of it is a journal whose writing stopped short; it whole is not.
    for (qsizetype cut = 0; cut < bytes.size(); cut += 7)
        QVERIFY2(LedgerJournal::isCutShort(bytes.first(cut)), qPrintable(QString::number(cut)));
    QVERIFY(!LedgerJournal::isCutShort(bytes));
    QVERIFY(!LedgerJournal::isCutShort("x"));
    QCOMPARE(decoded->entries.size(), 2);
    QCOMPARE(decoded->entries[1].record, 30000);
    QCOMPARE(decoded->entries[1].oldLength, qint64(30000) * 296);
    QCOMPARE(decoded->entries[0].oldBytes, recordBytes(7, u"O"_s));
    QCOMPARE(decoded->encode(), bytes);
    QVERIFY(!LedgerJournal::decode(bytes.first(bytes.size() - 1)));
    QVERIFY(!LedgerJournal::decode(bytes + 'F'));
}

void TestLedgerStore::readOnlyFilesAreToldAsNothingWritten_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("readOnly"); // the file or folder that cannot be written
    QTest::addColumn<bool>("written");     // whether the operation needs it not at all
    const QList<std::pair<Operation, QString>> operations{
        {Operation::Register, u"register"_s},
        {Operation::Amend, u"amend"_s},
        {Operation::Delete, u"delete"_s},
    };
    for (const auto& [operation, name] : operations) {
        QTest::addRow("%s, the data file", qPrintable(name))
            << operation << u"Vandrel01.dat"_s << false;
        QTest::addRow("%s, the history file", qPrintable(name))
            << operation << u"Vandrel_Bup.dat"_s << (operation == Operation::Delete);
        QTest::addRow("%s, the data folder", qPrintable(name)) << operation << u"."_s << false;
    }
}

void TestLedgerStore::readOnlyFilesAreToldAsNothingWritten()
{
    QFETCH(Operation, operation);
    QFETCH(QString, readOnly);
    QFETCH(bool, written);
    Folder f(operation);
    const Files before = f.files();
    StoreResult<LedgerStore::Written> result =
        StoreResult<LedgerStore::Written>::failure(StoreFailure());
    {
        const ReadOnlyPath locked(QDir(f.folder.path()).filePath(readOnly));
        if (!locked.active())
            QSKIP("this system cannot make it read-only");
        result = perform(f.store, operation);
    }
    QVERIFY(!f.journalLeft());
    if (written) {
        QVERIFY2(result.ok(), qPrintable(result.reason()));
        return;
    }
    QVERIFY(!result.ok());
    QCOMPARE(f.files(), before);
    // Nothing was written, so nothing is said to be taken back or left for later.
    QVERIFY2(!result.reason().contains(u"元に戻せ"_s) && !result.reason().contains(u"次回"_s),
             qPrintable(result.reason()));
    QVERIFY2(result.reason().contains(readOnly == u"."_s ? u"miltona.journal"_s : readOnly),
             qPrintable(result.reason()));
    QVERIFY(f.store.recover().value().isEmpty());
}

void TestLedgerStore::dataFileChangedSinceReadIsNeverWritten_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("refused");
    const QList<std::pair<Operation, QString>> operations{
        {Operation::Register, u"register"_s},
        {Operation::Amend, u"amend"_s},
        {Operation::Delete, u"delete"_s},
    };
    for (const auto& [operation, name] : operations) {
        QTest::addRow("%s, nothing changed", qPrintable(name)) << operation << u"none"_s << false;
        QTest::addRow("%s, a record appended", qPrintable(name))
            << operation << u"append"_s << true;
        QTest::addRow("%s, another file put in its place", qPrintable(name))
            << operation << u"replace"_s << true;
        QTest::addRow("%s, one record cut off", qPrintable(name))
            << operation << u"shorten"_s << true;
        // Written over in place, as a copy over it does: the same file and length.
        if (operation != Operation::Register)
            QTest::addRow("%s, renumbered in place", qPrintable(name))
                << operation << u"renumber"_s << true;
    }
}

void TestLedgerStore::dataFileChangedSinceReadIsNeverWritten()
{
    QFETCH(Operation, operation);
    QFETCH(QString, change);
    QFETCH(bool, refused);
    Folder f(operation);
    // What the window read: the file, and the record it shows (record 2).
    ReadMark asRead = f.store.markNow();
    QVERIFY(!asRead.isEmpty());
    if (operation != Operation::Register)
        asRead = asRead.withRecord(2, bytesOf(f.folder.dataFile()).mid(296, 296));

    QByteArray data = bytesOf(f.folder.dataFile());
    if (change == u"append"_s) {
        QVERIFY(writeBytes(f.folder.dataFile(), data + recordBytes(4, u"OTHER"_s)));
    } else if (change == u"replace"_s) {
        QVERIFY(writeBytes(f.folder.path() + u"/other"_s, data));
        QVERIFY(QFile::remove(f.folder.dataFile()));
        QVERIFY(QFile::rename(f.folder.path() + u"/other"_s, f.folder.dataFile()));
    } else if (change == u"shorten"_s) {
        QVERIFY(writeBytes(f.folder.dataFile(), data.first(2 * 296)));
    } else if (change == u"renumber"_s) {
        QByteArray renumbered;
        for (int n = 1; n <= 3; ++n)
            renumbered += recordBytes(100 + n, u"R%1"_s.arg(n));
        QVERIFY(writeBytes(f.folder.dataFile(), renumbered));
    }
    const Files changed = f.files();

    StoreResult<LedgerStore::Written> result =
        StoreResult<LedgerStore::Written>::failure(StoreFailure());
    if (operation == Operation::Register)
        result = f.store.registerRecord({SampleRecords::record(4, u"NEW"_s), asRead});
    else if (operation == Operation::Amend)
        result = f.store.amendRecord(2, SampleRecords::record(2, u"B2"_s), asRead);
    else
        result = f.store.markDeleted(2, asRead);
    if (!refused) {
        QVERIFY2(result.ok(), qPrintable(result.reason()));
        return;
    }
    QVERIFY(!result.ok());
    QVERIFY2(result.reason().contains(u"変更されています"_s) &&
                 result.reason().contains(u"Vandrel01.dat"_s),
             qPrintable(result.reason()));
    QCOMPARE(f.files(), changed);
    QVERIFY(!f.journalLeft());
}

void TestLedgerStore::missingHistoryIsNeverMadeAnewUnasked_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("records"); // in the data file
    QTest::addColumn<bool>("historyMade");
    QTest::newRow("register, the first record of a new ledger") << Operation::Register << 0 << true;
    QTest::newRow("register beside records") << Operation::Register << 3 << false;
    QTest::newRow("amend") << Operation::Amend << 3 << false;
    QTest::newRow("delete") << Operation::Delete << 3 << false;
}

void TestLedgerStore::missingHistoryIsNeverMadeAnewUnasked()
{
    QFETCH(Operation, operation);
    QFETCH(int, records);
    QFETCH(bool, historyMade);
    Folder f(operation);
    QVERIFY(writeBytes(f.folder.dataFile(), bytesOf(f.folder.dataFile()).first(records * 296)));
    QVERIFY(QFile::remove(f.folder.backupFile()));
    QCOMPARE(f.store.historyMissing().value(), records > 0);
    const QByteArray data = bytesOf(f.folder.dataFile());

    const StoreResult<LedgerStore::Written> result = perform(f.store, operation);
    QCOMPARE(QFileInfo::exists(f.folder.backupFile()), historyMade);
    if (operation == Operation::Register && !historyMade) {
        QVERIFY(!result.ok());
        QVERIFY2(result.reason().contains(u"Vandrel_Bup.dat"_s), qPrintable(result.reason()));
        QCOMPARE(bytesOf(f.folder.dataFile()), data);
        // Once the user has said so, the history starts again with the next record.
        QVERIFY(f.store.historyMissingQuestion().contains(u"新しく作りますか"_s));
        QVERIFY(f.store.createHistory().ok());
        const StoreResult<LedgerStore::Written> again = perform(f.store, operation);
        QVERIFY2(again.ok(), qPrintable(again.reason()));
        QCOMPARE(again.value().backupRecord, 1);
        QCOMPARE(bytesOf(f.folder.backupFile()), bytesOf(f.folder.dataFile()).mid(3 * 296));
        return;
    }
    QVERIFY2(result.ok(), qPrintable(result.reason()));
    QCOMPARE(result.value().backupRecord, historyMade ? 1 : 0);
}

void TestLedgerStore::fileCutShortIsNeverWritten()
{
    Folder f(Operation::Register);
    const QByteArray data = bytesOf(f.folder.dataFile()) + QByteArray(150, 'x');
    QVERIFY(writeBytes(f.folder.dataFile(), data));
    const std::optional<FileLedgerStore::Fragment> fragment = f.store.findFragment();
    QVERIFY(fragment);
    QCOMPARE(fragment->path, f.folder.dataFile());
    QCOMPARE(fragment->length, 3 * 296 + 150);
    const QString question = FileLedgerStore::fragmentQuestion(*fragment);
    QVERIFY2(question.contains(u"Vandrel01.dat"_s) && question.contains(u"1038"_s) &&
                 question.contains(u"150"_s),
             qPrintable(question));

    const Files before = f.files();
    for (const Operation operation : {Operation::Register, Operation::Amend, Operation::Delete}) {
        const StoreResult<LedgerStore::Written> refused = perform(f.store, operation);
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
    QVERIFY(writeBytes(f.folder.backupFile(), whole + QByteArray("TORN")));
    const std::optional<FileLedgerStore::Fragment> fragment = f.store.findFragment();
    QVERIFY(fragment);
    QCOMPARE(fragment->path, f.folder.backupFile());
    const Result<QString> moved = FileLedgerStore::moveFragmentAside(*fragment);
    QVERIFY2(moved.ok(), qPrintable(moved.reason()));
    const QString aside = f.folder.backupFile() + u".fragment-1"_s;
    QVERIFY2(moved.value().contains(QDir::toNativeSeparators(aside)), qPrintable(moved.value()));
    QCOMPARE(bytesOf(aside), QByteArray("TORN"));
    QCOMPARE(bytesOf(f.folder.backupFile()), whole);
    QVERIFY(!f.store.findFragment());

    // Another repair keeps the first fragment.
    QVERIFY(writeBytes(f.folder.backupFile(), whole + QByteArray("AGAIN")));
    QVERIFY(FileLedgerStore::moveFragmentAside(*f.store.findFragment()).ok());
    QCOMPARE(bytesOf(aside), QByteArray("TORN"));
    QCOMPARE(bytesOf(f.folder.backupFile() + u".fragment-2"_s), QByteArray("AGAIN"));
    QVERIFY(f.store.registerRecord({SampleRecords::record(4)}).ok());
}

void TestLedgerStore::fullHistoryIsSetAsideAfterItsCopyIsVerified()
{
    QTemporaryDir dir;
    const DataFolder folder(dir.path());
    const FileLedgerStore store(folder);
    // A full history whose last two records are the current period's.
    const QByteArray current = recordBytes(1, u"A"_s) + recordBytes(2, u"B"_s);
    {
        QFile backup(folder.backupFile());
        QVERIFY(backup.open(QIODevice::WriteOnly));
        QVERIFY(backup.resize(qint64(LedgerFile::MaxRecords - 2) * 296));
        QVERIFY(backup.seek(backup.size()));
        QCOMPARE(backup.write(current), current.size());
    }
    QVERIFY(writeBytes(folder.dataFile(), current));
    const QByteArray history = bytesOf(folder.backupFile());
    QVERIFY(store.historyFull().value());
    const StoreResult<LedgerStore::Written> refused =
        store.registerRecord({SampleRecords::record(3)});
    QVERIFY(!refused.ok());
    QCOMPARE(refused.reason(), FileLedgerStore::historyFullMessage());

    const QString aside = dir.filePath(u"history-1.dat"_s);
    const StoreResult<QString> setAside = store.setHistoryAside(aside);
    QVERIFY2(setAside.ok(), qPrintable(setAside.reason()));
    QVERIFY2(setAside.value().contains(u"32767"_s), qPrintable(setAside.value()));
    QCOMPARE(bytesOf(aside), history);
    QCOMPARE(bytesOf(folder.backupFile()), current);
    QVERIFY(!store.historyFull().value());

    // Registration goes on, and an amendment finds its record in the new history.
    QVERIFY(store.registerRecord({SampleRecords::record(3, u"C"_s)}).ok());
    const StoreResult<LedgerStore::Written> amended =
        store.amendRecord(1, SampleRecords::record(1, u"A2"_s), ReadMark());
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
        const StoreResult<QString> refused = f.store.setHistoryAside(target);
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
    const StoreResult<LedgerStore::Written> written =
        f.store.registerRecord({SampleRecords::record(4)});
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
    QVERIFY(writeBytes(folder.backupFile(), recordBytes(1, u"A"_s)));
    const LedgerFile file(data);
    const FileLedgerStore store(folder);

    const QString copy = dir.filePath(u"y.dat"_s);
    const auto reasons = std::make_shared<QStringList>();
    const bool returned = NotRegularFiles::returnsWithin([file, store, copy, reasons] {
        *reasons << file.count().reason() << file.read(1).reason() << file.readAll().reason()
                 << file.write(1, SampleRecords::record(1)).reason()
                 << store.registerRecord({SampleRecords::record(1)}).reason()
                 << store.markDeleted(1, ReadMark()).reason() << file.copyTo(copy).reason()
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
