// The writes of the store under a failing device: every write step of every operation is made
// to fail in turn (as a full disk, or as a crash that stops everything after it), and the data
// file, the history file and the change history must end up all as they were or all as
// written: a change entry exactly when its write was made.

#include "core/history/ChangeFile.h"
#include "core/store/Cp932.h"
#include "core/store/DataFolder.h"
#include "core/store/FileLedgerStore.h"
#include "core/store/LedgerFile.h"
#include "core/store/LedgerJournal.h"
#include "core/store/SystemFile.h"
#include "core/store/Undecodable.h"
#include "support/FailingDevice.h"
#include "support/FileBytes.h"
#include "support/NotRegularFiles.h"
#include "support/ReadOnlyPath.h"
#include "support/SampleRecords.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cerrno>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray recordBytes(qint32 turnNum, const QString& name, qint16 deleted = 0)
{
    return SampleRecords::record(turnNum, name, deleted).toBytes().value();
}

// Who makes the changes in these tests, and when: 10 June 2003 in Japan, in time for the sample
// records, processed on 平成15年5月28日.
const ChangeAuthor Author{u"tanaka"_s, u"PC-01"_s};

QDateTime testTime()
{
    return QDateTime(QDate(2003, 6, 10), QTime(10, 0), Qt::OffsetFromUTC, 9 * 3600);
}

// The folder the operations start from: a closed period of two records in the history, then
// the current period's three records in both files, the third deleted in the data file; and,
// where the folder has one, the change history of the current period.
struct Files {
    QByteArray data;
    QByteArray backup;
    QByteArray changes; // none: no change history yet
    bool operator==(const Files&) const = default;
};

Files startingFiles()
{
    const QByteArray a = recordBytes(1, u"A"_s);
    const QByteArray b = recordBytes(2, u"B"_s);
    const QByteArray c = recordBytes(3, u"C"_s);
    return Files{a + b + recordBytes(3, u"C"_s, 1),
                 recordBytes(1, u"OLD1"_s) + recordBytes(2, u"OLD2"_s) + a + b + c, QByteArray()};
}

// The change history of the starting folder's current period: its three registrations, in
// both files, and the deletion of the third.
QByteArray startingChanges()
{
    using K = ChangeEntry::Kind;
    using F = ChangeEntry::File;
    const auto change = [](K kind, F file, qint32 record, QByteArray before, QByteArray after) {
        return ChangeEntry::change(kind, file, record, std::move(before), std::move(after),
                                   testTime().addDays(-7), Author);
    };
    QList<ChangeEntry> entries;
    const QString names[] = {u"A"_s, u"B"_s, u"C"_s};
    for (qint32 n = 1; n <= 3; ++n) {
        const QByteArray record = recordBytes(n, names[n - 1]);
        entries << change(K::Registration, F::Data, n, QByteArray(), record)
                << change(K::Registration, F::History, n + 2, QByteArray(), record);
    }
    entries << change(K::Deletion, F::Data, 3, recordBytes(3, u"C"_s), recordBytes(3, u"C"_s, 1));
    return ChangeFile::chain(ChangeFile::Point(), entries).value().bytes;
}

enum class Operation { Register, Amend, AmendWithoutHistory, Delete, Restore };

StoreResult<LedgerStore::Written> perform(const LedgerStore& store, Operation operation)
{
    switch (operation) {
    case Operation::Register:
        return store.registerRecord({SampleRecords::record(4, u"NEW"_s)});
    case Operation::Amend:
    case Operation::AmendWithoutHistory:
        return store.amendRecord(2, SampleRecords::record(2, u"B2"_s), ReadMark());
    case Operation::Delete:
        return store.markDeleted(2, ReadMark());
    case Operation::Restore:
        break;
    }
    return store.restoreRecord(3, ReadMark());
}

struct Folder {
    QTemporaryDir dir;
    DataFolder folder{dir.path()};
    FileLedgerStore store{folder, Author, testTime};

    explicit Folder(Operation operation, bool withChanges = false)
    {
        Files files = startingFiles();
        // The history's record of the engagement differs: the amendment must leave it alone.
        if (operation == Operation::AmendWithoutHistory)
            files.backup.replace(3 * 296 + 62, 5, "OTHER");
        QVERIFY(writeBytes(folder.dataFile(), files.data));
        QVERIFY(writeBytes(folder.backupFile(), files.backup));
        if (withChanges)
            QVERIFY(writeBytes(folder.changesFile(), startingChanges()));
    }

    Files files() const
    {
        return Files{bytesOf(folder.dataFile()), bytesOf(folder.backupFile()),
                     bytesOf(folder.changesFile())};
    }
    bool journalLeft() const { return QFileInfo::exists(store.journalPath()); }
};

// How many write steps an operation takes, and the files it leaves when nothing fails.
struct DryRun {
    int steps = 0;
    QList<FailingDevice::Kind> kinds;
    Files before;
    Files after;
};

DryRun measure(Operation operation, bool withChanges)
{
    Folder f(operation, withChanges);
    DryRun run;
    run.before = f.files();
    bool ok = false;
    {
        const FailingDevice device;
        ok = perform(f.store, operation).ok();
        run.steps = device.steps();
        run.kinds = device.kinds();
    }
    run.after = f.files();
    if (!ok)
        qFatal("the operation fails without faults");
    return run;
}

const DryRun& dryRun(Operation operation, bool withChanges = false)
{
    static std::map<std::pair<Operation, bool>, DryRun> runs;
    const std::pair key{operation, withChanges};
    auto found = runs.find(key);
    if (found == runs.end())
        found = runs.emplace(key, measure(operation, withChanges)).first;
    return found->second;
}

QString describe(const Files& files, const DryRun& run)
{
    if (files == run.before)
        return u"as before"_s;
    if (files == run.after)
        return u"as written"_s;
    const auto which = [](const QByteArray& now, const QByteArray& before,
                          const QByteArray& after) {
        return now == before ? u"as before"_s : now == after ? u"as written"_s : u"neither"_s;
    };
    return u"data %1, history %2, changes %3 (%4 bytes)"_s
        .arg(which(files.data, run.before.data, run.after.data),
             which(files.backup, run.before.backup, run.after.backup),
             which(files.changes, run.before.changes, run.after.changes))
        .arg(files.changes.size());
}

} // namespace

Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(std::optional<FailingDevice::Kind>)
Q_DECLARE_METATYPE(StoreFailure::Kind)
Q_DECLARE_METATYPE(ChangeEntry::Timeliness)

class TestLedgerStore final : public QObject {
    Q_OBJECT

private slots:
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
    void journalOfTheEarlierFormatIsStillSettled();
    void renewalEntryIsThereExactlyWhenTheDataFileWent_data();
    void renewalEntryIsThereExactlyWhenTheDataFileWent();
    void tamperingIsFound_data();
    void tamperingIsFound();
    void changesOfARecordInEachView_data();
    void changesOfARecordInEachView();
    void lateEntriesAreMarked_data();
    void lateEntriesAreMarked();
    void findReadsTheWholeView_data();
    void findReadsTheWholeView();
    void readOnlyFilesAreToldAsNothingWritten_data();
    void readOnlyFilesAreToldAsNothingWritten();
    void dataFileChangedSinceReadIsNeverWritten_data();
    void dataFileChangedSinceReadIsNeverWritten();
    void missingHistoryIsNeverMadeAnewUnasked_data();
    void missingHistoryIsNeverMadeAnewUnasked();
    void fileCutShortIsNeverWritten();
    void fragmentIsMovedAsideNeverDeleted();
    void fullHistoryIsSetAsideAfterItsCopyIsVerified();
    void fullHistoryIsSetAsideRightAfterTheYearIsClosed();
    void setAsideRefusesTheLedgerFilesThemselves();
    void fileSizeLimitIsAReasonNotAKill();
    void specialFilesAreRefusedWithoutWaiting_data();
    void specialFilesAreRefusedWithoutWaiting();
    void undecodableBytesArePlaced_data();
    void undecodableBytesArePlaced();
};

void TestLedgerStore::operationsWriteBothFiles_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<bool>("withChanges");
    QTest::addColumn<QList<int>>("changedData");   // record numbers, 0: none
    QTest::addColumn<QList<int>>("changedBackup"); // record numbers
    QTest::addColumn<int>("backupRecord");
    // The change entries the write appends: kind, file (1 data, 2 history), record number.
    QTest::addColumn<QList<QList<int>>>("entries");
    for (const bool withChanges : {false, true}) {
        const char* history = withChanges ? ", changes appended" : ", changes begun";
        QTest::addRow("register%s", history)
            << Operation::Register << withChanges << QList<int>{4} << QList<int>{6} << 6
            << QList<QList<int>>{{1, 1, 4}, {1, 2, 6}};
        QTest::addRow("amend%s", history)
            << Operation::Amend << withChanges << QList<int>{2} << QList<int>{4} << 4
            << QList<QList<int>>{{2, 1, 2}, {2, 2, 4}};
        QTest::addRow("amend, history of another engagement%s", history)
            << Operation::AmendWithoutHistory << withChanges << QList<int>{2} << QList<int>() << 0
            << QList<QList<int>>{{2, 1, 2}};
        QTest::addRow("delete%s", history) << Operation::Delete << withChanges << QList<int>{2}
                                           << QList<int>() << 0 << QList<QList<int>>{{3, 1, 2}};
        QTest::addRow("restore%s", history) << Operation::Restore << withChanges << QList<int>{3}
                                            << QList<int>() << 0 << QList<QList<int>>{{4, 1, 3}};
    }
}

void TestLedgerStore::operationsWriteBothFiles()
{
    QFETCH(Operation, operation);
    QFETCH(bool, withChanges);
    QFETCH(QList<int>, changedData);
    QFETCH(QList<int>, changedBackup);
    QFETCH(int, backupRecord);
    QFETCH(QList<QList<int>>, entries);
    Folder f(operation, withChanges);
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
    if (operation == Operation::Delete || operation == Operation::Restore) {
        // Only the deletion flag changes: 01 00 at offset 4, or back to 00 00.
        QByteArray expected = before.data.mid(at, 296);
        expected[4] = operation == Operation::Delete ? 1 : 0;
        QCOMPARE(after.data.mid(at, 296), expected);
    } else {
        QCOMPARE(after.data.mid(at + 62, 3),
                 operation == Operation::Register ? QByteArray("NEW") : QByteArray("B2 "));
    }
    if (!changedBackup.isEmpty())
        QCOMPARE(after.backup.mid((changedBackup.first() - 1) * 296, 296), after.data.mid(at, 296));

    // The change history: what was there, then one entry for each record written, with the
    // record's bytes before and after as the files held them, who and when.
    QVERIFY(after.changes.startsWith(before.changes));
    const ChangeFile::Checked checked = ChangeFile::check(after.changes);
    QVERIFY2(checked.ok(), qPrintable(checked.problems.value(0).message));
    const quint32 earlier = withChanges ? 7 : 0;
    QCOMPARE(checked.entries.size(), qsizetype(earlier) + entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ChangeEntry& entry = checked.entries[qsizetype(earlier) + i];
        const QList<int>& expected = entries[i];
        QCOMPARE(int(entry.kind), expected[0]);
        QCOMPARE(int(entry.file), expected[1]);
        QCOMPARE(entry.record, expected[2]);
        QCOMPARE(entry.sequence, earlier + quint32(i) + 1);
        const QByteArray& oldFile = expected[1] == 1 ? before.data : before.backup;
        const QByteArray& newFile = expected[1] == 1 ? after.data : after.backup;
        const qint64 offset = qint64(expected[2] - 1) * 296;
        QCOMPARE(entry.before,
                 operation == Operation::Register ? QByteArray() : oldFile.mid(offset, 296));
        QCOMPARE(entry.after, newFile.mid(offset, 296));
        QCOMPARE(entry.user, u"tanaka"_s);
        QCOMPARE(entry.computer, u"PC-01"_s);
        QCOMPARE(entry.when(), testTime());
        QCOMPARE(entry.when().offsetFromUtc(), 9 * 3600);
        QCOMPARE(entry.timeliness, ChangeEntry::Timeliness::InTime);
    }
    // The folder's first change starts the file with its header: "MLCH", version 1.
    QVERIFY(after.changes.startsWith(QByteArray::fromHex("4d4c4348010010000000000000000000")));
    QCOMPARE(f.store.verifyChanges().value().ok(), true);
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
    QTest::newRow("the history set aside over the change history")
        << u"none"_s << u"set aside changes"_s << K::OwnFile << u"別の名前"_s << false;
    QTest::newRow("a live record restored")
        << u"none"_s << u"restore 2"_s << K::NotDeleted
        << u"削除されていないデータは復元できません。"_s << false;
    QTest::newRow("a record past the file restored")
        << u"none"_s << u"restore 4"_s << K::NoSuchRecord << u"レコード4"_s << false;
    QTest::newRow("record 0 restored")
        << u"none"_s << u"restore 0"_s << K::NoSuchRecord << u"レコード0"_s << false;
    // A change history that ends in bytes no entry can follow takes none, so no write goes
    // unrecorded; the message names the file and says what to do.
    const QString cut = u"最後の記録が途中で切れているか、書き換えられています"_s;
    for (const QString& operation :
         {u"register"_s, u"amend"_s, u"delete"_s, u"restore 3"_s, u"renew"_s}) {
        QTest::addRow("the change history cut short, %s", qPrintable(operation))
            << u"changes cut"_s << operation << K::ChangesDamaged << cut << false;
    }
    QTest::newRow("bytes after the change history's last entry")
        << u"changes tail"_s << u"delete"_s << K::ChangesDamaged << cut << false;
    QTest::newRow("another file in the change history's place")
        << u"changes other"_s << u"register"_s << K::ChangesDamaged
        << u"変更履歴のファイルではありません"_s << false;
    QTest::newRow("a folder in the change history's place")
        << u"changes folder"_s << u"amend"_s << K::ChangesDamaged << u"フォルダー"_s << false;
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
    } else if (fixture == u"changes cut"_s) {
        QVERIFY(writeBytes(f.folder.changesFile(), startingChanges().chopped(10)));
    } else if (fixture == u"changes tail"_s) {
        QVERIFY(writeBytes(f.folder.changesFile(), startingChanges() + "\r\n"_ba));
    } else if (fixture == u"changes other"_s) {
        QVERIFY(writeBytes(f.folder.changesFile(), "Vandrel01.dat copied here by mistake"_ba));
    } else if (fixture == u"changes folder"_s) {
        QVERIFY(QDir().mkpath(f.folder.changesFile()));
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
    std::optional<FailingDevice> device;
    if (fixture == u"no space"_s)
        device.emplace(FailingDevice::Plan{0, 0, ENOSPC, false});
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
    } else if (words[0] == u"restore"_s) {
        take(f.store.restoreRecord(words.value(1).toInt(), asRead));
    } else if (operation == u"count year"_s) {
        take(f.store.count(LedgerView::closedYear(year)));
    } else if (operation == u"count history"_s) {
        take(f.store.count(LedgerView::history()));
    } else if (operation == u"renew"_s) {
        take(f.store.renew(year));
        QVERIFY(!QFileInfo::exists(year));
    } else if (operation == u"set aside"_s) {
        take(f.store.setHistoryAside(f.folder.dataFile()));
    } else if (operation == u"set aside changes"_s) {
        take(f.store.setHistoryAside(f.folder.changesFile()));
    }
    device.reset();

    QVERIFY(!done);
    QCOMPARE(failure.kind, kind);
    QVERIFY2(failure.reason.contains(told), qPrintable(failure.reason));
    QCOMPARE(!failure.question.isEmpty(), asks);
    if (kind != StoreFailure::Kind::NumberQuestion)
        QCOMPARE(f.files(), before);
    QVERIFY(!f.journalLeft());
    if (kind == StoreFailure::Kind::ChangesDamaged) {
        QVERIFY2(failure.reason.contains(u"Vandrel_Changes.dat"_s) &&
                     failure.reason.contains(u"何も書き込んでいません"_s),
                 qPrintable(failure.reason));
        // Moved aside by the user, the history starts anew with the next change, and the
        // damaged file is never touched.
        const QString aside = f.dir.filePath(u"changes-damaged"_s);
        QVERIFY(QFile::rename(f.folder.changesFile(), aside));
        const QByteArray kept = bytesOf(aside);
        const StoreResult<LedgerStore::Written> again = f.store.markDeleted(2, f.store.markNow());
        QVERIFY2(again.ok(), qPrintable(again.reason()));
        QCOMPARE(bytesOf(aside), kept);
        const ChangeFile::Checked fresh = ChangeFile::check(bytesOf(f.folder.changesFile()));
        QVERIFY(fresh.ok());
        QCOMPARE(fresh.entries.size(), 1);
        QCOMPARE(fresh.entries[0].sequence, 1u);
    }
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
    // Whether the folder has a change history already, or the write starts one.
    QTest::addColumn<bool>("withChanges");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("crash");
    QTest::addColumn<qint64>("keepBytes");
    // A second fault after the first: every later step of this kind fails too (the journal
    // that cannot be removed after the undo, a journal that cannot be turned back).
    QTest::addColumn<std::optional<FailingDevice::Kind>>("thenFailing");

    const QList<std::pair<Operation, QString>> operations{
        {Operation::Register, u"register"_s},
        {Operation::Amend, u"amend"_s},
        {Operation::AmendWithoutHistory, u"amend without history"_s},
        {Operation::Delete, u"delete"_s},
        {Operation::Restore, u"restore"_s},
    };
    for (const auto& [operation, operationName] : operations) {
        for (const bool withChanges : {false, true}) {
            const QString name =
                operationName + (withChanges ? u", changes appended"_s : u", changes begun"_s);
            const int steps = dryRun(operation, withChanges).steps;
            // The journal, the ledger's writes, the change entries' and their syncs at the least.
            QVERIFY(steps >= 8);
            for (int step = 0; step < steps; ++step) {
                for (const bool crash : {false, true}) {
                    for (const qint64 keep : {qint64(0), qint64(150)}) {
                        QTest::addRow("%s, step %d, %s, %lld bytes", qPrintable(name), step,
                                      crash ? "crash" : "error", keep)
                            << operation << withChanges << step << crash << keep
                            << std::optional<FailingDevice::Kind>();
                    }
                }
                const std::pair<FailingDevice::Kind, const char*> seconds[]{
                    {FailingDevice::Kind::Remove, "no removal"},
                    {FailingDevice::Kind::Sync, "no sync"},
                    {FailingDevice::Kind::Write, "no write"},
                    {FailingDevice::Kind::Truncate, "no cut"}};
                for (const auto& [kind, what] : seconds) {
                    QTest::addRow("%s, step %d, error, then %s", qPrintable(name), step, what)
                        << operation << withChanges << step << false << qint64(150)
                        << std::optional<FailingDevice::Kind>(kind);
                }
            }
        }
    }
}

void TestLedgerStore::everyFailurePointLeavesThePairAgreeing()
{
    QFETCH(Operation, operation);
    QFETCH(bool, withChanges);
    QFETCH(int, step);
    QFETCH(bool, crash);
    QFETCH(qint64, keepBytes);
    QFETCH(std::optional<FailingDevice::Kind>, thenFailing);
    const DryRun& run = dryRun(operation, withChanges);
    // The write adds to the change history exactly what it changes.
    QVERIFY(run.after.changes.startsWith(run.before.changes));
    QVERIFY(run.after.changes.size() > run.before.changes.size());

    Folder f(operation, withChanges);
    const int error = crash ? EIO : ENOSPC;
    const StoreResult<LedgerStore::Written> written = [&] {
        const FailingDevice device(FailingDevice::Plan{step, keepBytes, error, crash}, thenFailing);
        return perform(f.store, operation);
    }();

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
    // The change history ends where a write stopped or went on whole: it is read to its end.
    if (!files.changes.isEmpty())
        QVERIFY(ChangeFile::check(files.changes).ok());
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
    // Killed after the data file took 150 bytes of the record: the journal finishes it, the
    // change entries with it.
    Folder f(Operation::Register, true);
    const DryRun& run = dryRun(Operation::Register, true);
    {
        const FailingDevice device(FailingDevice::Plan{4, 150, EIO, true}); // 0-3: the journal
        QVERIFY(!f.store.registerRecord({SampleRecords::record(4, u"NEW"_s)}).ok());
    }
    QCOMPARE(bytesOf(f.folder.dataFile()).size(), 3 * 296 + 150);
    QCOMPARE(f.files().changes, run.before.changes);
    QVERIFY(f.journalLeft());

    const StoreResult<QString> recovered = f.store.recover();
    QVERIFY(recovered.ok());
    QCOMPARE(recovered.value(), u"前回中断した登録（整理番号4）を、データファイル、全期間の履歴"
                                u"ファイルと変更履歴に最後まで書き込んで完了しました。"_s);
    QCOMPARE(f.files(), run.after);
    QVERIFY(!f.journalLeft());
    QVERIFY(f.store.recover().value().isEmpty());

    // Killed inside the append of the change entries: the ledger is whole, the entries are
    // finished once, and a second recovery finds nothing to do.
    Folder g(Operation::Register, true);
    // The journal's write, the data file's, the history file's, then the change history's.
    qsizetype changesWrite = -1;
    for (qsizetype i = 0, writes = 0; i < run.kinds.size() && changesWrite < 0; ++i) {
        if (run.kinds[i] == FailingDevice::Kind::Write && ++writes == 4)
            changesWrite = i;
    }
    QVERIFY(changesWrite > 0);
    {
        const FailingDevice device(FailingDevice::Plan{int(changesWrite), 150, EIO, true});
        QVERIFY(!g.store.registerRecord({SampleRecords::record(4, u"NEW"_s)}).ok());
    }
    QCOMPARE(g.files().data, run.after.data);
    QCOMPARE(g.files().changes.size(), run.before.changes.size() + 150);
    QVERIFY(g.store.recover().value().contains(u"最後まで書き込んで完了しました"_s));
    QCOMPARE(g.files(), run.after);
    QVERIFY(g.store.recover().value().isEmpty());
    QCOMPARE(g.files(), run.after);
}

void TestLedgerStore::recoveryTakesBackWhatTheJournalTurnedBack()
{
    // The registration failed, its undo failed too, and the journal was turned back: the data
    // file holds the record, the change history part of its entries.
    Folder f(Operation::Register, true);
    const Files before = f.files();
    LedgerJournal journal;
    journal.operation = LedgerJournal::Operation::Register;
    journal.place = f.store.place();
    const QByteArray added = recordBytes(4, u"NEW"_s);
    journal.entries = {{LedgerJournal::Entry::Target::DataFile, 4, 3 * 296, added, {}},
                       {LedgerJournal::Entry::Target::BackupFile, 6, 5 * 296, added, {}}};
    const ChangeFile::Point end = ChangeFile::check(before.changes).end;
    const QByteArray entries =
        ChangeFile::chain(
            end, {ChangeEntry::change(ChangeEntry::Kind::Registration, ChangeEntry::File::Data, 4,
                                      QByteArray(), added, testTime(), Author),
                  ChangeEntry::change(ChangeEntry::Kind::Registration, ChangeEntry::File::History,
                                      6, QByteArray(), added, testTime(), Author)})
            .value()
            .bytes;
    journal.changes = LedgerJournal::Changes{end, entries};
    QVERIFY(journal.write(f.store.journalPath()).ok());
    QVERIFY(LedgerJournal::turnBack(f.store.journalPath()).ok());
    QVERIFY(writeBytes(f.folder.dataFile(), before.data + added));
    QVERIFY(writeBytes(f.folder.changesFile(), before.changes + entries.first(500)));

    const StoreResult<QString> recovered = f.store.recover();
    QVERIFY(recovered.ok());
    QCOMPARE(recovered.value(), u"前回失敗した登録（整理番号4）を取り消し、データファイル、"
                                u"全期間の履歴ファイルと変更履歴を元に戻しました。"_s);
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
    QTest::newRow("for a change history since put in the place of the one written")
        << u"replaced changes"_s << u"aside"_s << foreign;
    QTest::newRow("for a change history written to since")
        << u"changes written"_s << u"aside"_s << u"変更履歴のファイルが変更されている"_s;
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
        {
            const FailingDevice device(FailingDevice::Plan{4, 0, EIO, true});
            QVERIFY(!other.store.registerRecord({SampleRecords::record(4, u"NEW"_s)}).ok());
        }
        bytes = bytesOf(other.store.journalPath());
        QVERIFY(LedgerJournal::decode(bytes));
    } else if (kind == u"replaced file"_s) {
        // The data file copied over and renamed into place: the same bytes, another file.
        const QByteArray data = bytesOf(f.folder.dataFile());
        QVERIFY(writeBytes(f.folder.path() + u"/copy"_s, data));
        QVERIFY(QFile::remove(f.folder.dataFile()));
        QVERIFY(QFile::rename(f.folder.path() + u"/copy"_s, f.folder.dataFile()));
    } else if (kind == u"replaced changes"_s || kind == u"changes written"_s) {
        // A journal whose change entries go after the folder's change history.
        const QByteArray changes = startingChanges();
        QVERIFY(writeBytes(f.folder.changesFile(), changes));
        journal.place = f.store.place();
        const ChangeFile::Point end = ChangeFile::check(changes).end;
        journal.changes = LedgerJournal::Changes{
            end,
            ChangeFile::chain(
                end, {ChangeEntry::change(ChangeEntry::Kind::Registration, ChangeEntry::File::Data,
                                          4, QByteArray(), added, testTime(), Author)})
                .value()
                .bytes};
        bytes = journal.encode();
        // Half of the registration reached the data file, so there is something to finish.
        QVERIFY(writeBytes(f.folder.dataFile(), bytesOf(f.folder.dataFile()) + added.first(100)));
        if (kind == u"changes written"_s) {
            QVERIFY(writeBytes(f.folder.changesFile(), changes + "another program's"_ba));
        } else {
            QVERIFY(writeBytes(f.folder.path() + u"/copy"_s, changes));
            QVERIFY(QFile::remove(f.folder.changesFile()));
            QVERIFY(QFile::rename(f.folder.path() + u"/copy"_s, f.folder.changesFile()));
        }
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
    journal.place = LedgerJournal::Place{u"/data/Vandrel"_s, {1, 2}, {1, 3}, {1, 4}, {1, 5}};
    ChangeFile::Point point;
    point.length = 123456;
    point.lastSequence = 77;
    point.lastDigest = QByteArray(32, '\x5a');
    journal.changes = LedgerJournal::Changes{point, QByteArray(700, '\x11')};
    const QByteArray bytes = journal.encode();
    QCOMPARE(bytes.first(4), QByteArray("MLJ3"));
    QCOMPARE(bytes[4], char(2)); // 修正
    QCOMPARE(bytes[5], char(2)); // two ledger entries
    QCOMPARE(bytes[6], char(1)); // and the change history's part
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 8), quint32(bytes.size()));
    QCOMPARE(bytes.back(), 'F');
    const std::optional<LedgerJournal> decoded = LedgerJournal::decode(bytes);
    QVERIFY(decoded);
    QCOMPARE(decoded->place.folder, u"/data/Vandrel"_s);
    QCOMPARE(decoded->place.dataIdentity, (FileIdentity{1, 3}));
    QCOMPARE(decoded->place.backupIdentity, (FileIdentity{1, 4}));
    QCOMPARE(decoded->place.changesIdentity, (FileIdentity{1, 5}));
    QVERIFY(decoded->changes);
    QCOMPARE(decoded->changes->point, point);
    QCOMPARE(decoded->changes->bytes, QByteArray(700, '\x11'));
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

    // A renewal carries its change entry alone; without it, or with records, it is no journal.
    LedgerJournal renewal;
    renewal.operation = LedgerJournal::Operation::Renew;
    renewal.place = journal.place;
    renewal.changes = journal.changes;
    QVERIFY(LedgerJournal::decode(renewal.encode()));
    QCOMPARE(LedgerJournal::decode(renewal.encode())->operation, LedgerJournal::Operation::Renew);
    renewal.changes.reset();
    QVERIFY(!LedgerJournal::decode(renewal.encode()));
    renewal.changes = journal.changes;
    renewal.entries = journal.entries;
    QVERIFY(!LedgerJournal::decode(renewal.encode()));
    // A record's write without a change part is read (as an earlier program wrote them).
    journal.changes.reset();
    QVERIFY(LedgerJournal::decode(journal.encode()));
    QVERIFY(!LedgerJournal::decode(journal.encode())->changes);
    // The longest the store writes fits, one longer than the limit is not written.
    journal.place.folder = QString(4096, u'x');
    journal.changes = LedgerJournal::Changes{point, QByteArray(2 * 1700, '\x11')};
    QVERIFY(journal.encode().size() <= LedgerJournal::MaxSize);
    journal.changes->bytes = QByteArray(LedgerJournal::MaxSize, '\x11');
    QTemporaryDir dir;
    const Status refused = journal.write(dir.filePath(u"miltona.journal"_s));
    QVERIFY(!refused.ok());
    QVERIFY(!QFileInfo::exists(dir.filePath(u"miltona.journal"_s)));
}

void TestLedgerStore::journalOfTheEarlierFormatIsStillSettled()
{
    // A registration cut off by a crash under an earlier version of the program, whose journal
    // had no change history: "MLJ2", three identities. It is finished as it was meant, and no
    // change entry is made up for it.
    Folder f(Operation::Register);
    const LedgerJournal::Place place = f.store.place();
    const QByteArray added = recordBytes(4, u"NEW"_s);
    const QByteArray folder = place.folder.toUtf8();
    const auto little = [](auto value) {
        QByteArray bytes(sizeof value, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    QByteArray body = "MLJ2"_ba + char(1) + char(2) + QByteArray(2, '\0') + little(quint32(0));
    for (const FileIdentity& identity :
         {place.folderIdentity, place.dataIdentity, place.backupIdentity})
        body += little(quint64(identity.device)) + little(quint64(identity.file));
    body += little(quint16(folder.size())) + QByteArray(2, '\0') + folder;
    body += char(0) + QByteArray(3, '\0') + little(qint32(4)) + little(qint64(3 * 296)) + added;
    body += char(1) + QByteArray(3, '\0') + little(qint32(6)) + little(qint64(5 * 296)) + added;
    body.replace(8, 4, little(quint32(body.size() + 32 + 1)));
    const QByteArray journal =
        body + QCryptographicHash::hash(body, QCryptographicHash::Sha256) + 'F';
    QVERIFY(writeBytes(f.store.journalPath(), journal));
    QVERIFY(writeBytes(f.folder.dataFile(), bytesOf(f.folder.dataFile()) + added.first(150)));
    const Files before = startingFiles();

    const StoreResult<QString> recovered = f.store.recover();
    QVERIFY2(recovered.ok(), qPrintable(recovered.reason()));
    QCOMPARE(recovered.value(),
             u"前回中断した登録（整理番号4）を、データファイルと全期間の履歴ファイルに最後まで"
             u"書き込んで完了しました。"_s);
    QCOMPARE(f.files(), (Files{before.data + added, before.backup + added, QByteArray()}));
    QVERIFY(!f.journalLeft());
}

void TestLedgerStore::renewalEntryIsThereExactlyWhenTheDataFileWent_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("crash");
    QTest::addColumn<std::optional<FailingDevice::Kind>>("thenFailing");
    int steps = 0;
    {
        Folder f(Operation::Amend, true);
        {
            const FailingDevice device;
            QVERIFY(f.store.renew(f.dir.filePath(u"H15.dat"_s)).ok());
            steps = device.steps();
        }
    }
    for (int step = 0; step < steps; ++step) {
        QTest::addRow("step %d, error", step)
            << step << false << std::optional<FailingDevice::Kind>();
        QTest::addRow("step %d, crash", step)
            << step << true << std::optional<FailingDevice::Kind>();
        QTest::addRow("step %d, error, then no cut", step)
            << step << false << std::optional<FailingDevice::Kind>(FailingDevice::Kind::Truncate);
    }
}

void TestLedgerStore::renewalEntryIsThereExactlyWhenTheDataFileWent()
{
    QFETCH(int, step);
    QFETCH(bool, crash);
    QFETCH(std::optional<FailingDevice::Kind>, thenFailing);
    Folder f(Operation::Amend, true);
    const Files before = f.files();
    const QString year = f.dir.filePath(u"H15.dat"_s);
    const StoreResult<QString> renewed = [&] {
        const FailingDevice device(FailingDevice::Plan{step, 100, crash ? EIO : ENOSPC, crash},
                                   thenFailing);
        return f.store.renew(year);
    }();
    // Told as done, the year is closed whatever comes; told as failed, it stays open unless the
    // data file is already gone.
    const bool dataGone = !QFileInfo::exists(f.folder.dataFile());
    if (!crash)
        QCOMPARE(renewed.ok(), dataGone);

    const StoreResult<QString> recovered = f.store.recover();
    QVERIFY2(recovered.ok(), qPrintable(recovered.reason()));
    QVERIFY(!f.journalLeft());
    QCOMPARE(bytesOf(f.folder.backupFile()), before.backup);
    const QByteArray changes = bytesOf(f.folder.changesFile());
    QVERIFY(changes.startsWith(before.changes));
    const ChangeFile::Checked checked = ChangeFile::check(changes);
    QVERIFY2(checked.ok(), qPrintable(checked.problems.value(0).message));
    if (!dataGone) {
        QCOMPARE(f.files(), before);
        return;
    }
    // The data file went: the year file holds it, and the last entry is the renewal that names
    // the year file by its path and the SHA-256 of its bytes.
    QCOMPARE(bytesOf(year), before.data);
    QCOMPARE(checked.entries.size(), 8);
    const ChangeEntry& renewal = checked.entries.constLast();
    QCOMPARE(renewal.kind, ChangeEntry::Kind::Renewal);
    QCOMPARE(renewal.sequence, 8u);
    QCOMPARE(renewal.note, QFileInfo(year).absoluteFilePath());
    QCOMPARE(renewal.yearFileDigest,
             QCryptographicHash::hash(before.data, QCryptographicHash::Sha256));
    QCOMPARE(renewal.timeliness, ChangeEntry::Timeliness::None);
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

void TestLedgerStore::fullHistoryIsSetAsideRightAfterTheYearIsClosed()
{
    QTemporaryDir dir;
    const DataFolder folder(dir.path());
    const FileLedgerStore store(folder);
    // The history of every period is full, and 年度更新 has just taken the data file away.
    {
        QFile backup(folder.backupFile());
        QVERIFY(backup.open(QIODevice::WriteOnly));
        QVERIFY(backup.resize(qint64(LedgerFile::MaxRecords) * 296));
    }
    QVERIFY(!QFileInfo::exists(folder.dataFile()));
    const QByteArray history = bytesOf(folder.backupFile());
    const StoreResult<LedgerStore::Written> refused =
        store.registerRecord({SampleRecords::record(1)});
    QCOMPARE(refused.kind(), StoreFailure::Kind::HistoryFull);

    // The new period has no record yet: the whole history goes to the copy and the new one
    // starts empty, so that its first record can be registered.
    const QString aside = dir.filePath(u"history-1.dat"_s);
    const StoreResult<QString> setAside = store.setHistoryAside(aside);
    QVERIFY2(setAside.ok(), qPrintable(setAside.reason()));
    QCOMPARE(bytesOf(aside), history);
    QCOMPARE(bytesOf(folder.backupFile()), QByteArray());
    QVERIFY(store.registerRecord({SampleRecords::record(1, u"A"_s)}).ok());
    QCOMPARE(bytesOf(folder.backupFile()).size(), 296);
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
    const StoreResult<LedgerStore::Written> written = [&] {
        const FailingDevice device(FailingDevice::Plan{6, 100, EFBIG, false});
        return f.store.registerRecord({SampleRecords::record(4)});
    }();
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

namespace {

// Where each entry of a change history begins, and its bytes.
struct ChangeLayout {
    QList<qint64> offsets;
    QList<QByteArray> entries;
};

ChangeLayout layoutOf(const QByteArray& file)
{
    ChangeLayout layout;
    qint64 at = ChangeFile::HeaderSize;
    while (at < file.size()) {
        const qint64 length = ChangeEntry::lengthAt(QByteArrayView(file).sliced(at));
        if (length == 0)
            break;
        layout.offsets << at;
        layout.entries << file.mid(at, length);
        at += length;
    }
    return layout;
}

} // namespace

void TestLedgerStore::tamperingIsFound_data()
{
    QTest::addColumn<QString>("tampering");
    // The first problem of the chain, with %1 for the byte where the entry named begins
    // (counted from 1) and %2 for the entry's place; empty: none.
    QTest::addColumn<QString>("problem");
    QTest::addColumn<int>("problemAt"); // the entry (from 0, in the file as tampered) it names
    QTest::addColumn<QString>("disagreement");

    // The history the store writes below: 1, 2 登録 of record 4 (data, history); 3, 4 修正 of
    // record 2 (data, history); 5 削除 of record 2; 6 復元 of record 2.
    QTest::newRow("as written") << u"none"_s << QString() << -1 << QString();
    QTest::newRow("the third entry taken out")
        << u"remove 2"_s
        << u"%2番目の記録（通し番号 4、%1バイト目から）が前の記録とつながっていません。"
           u"通し番号 3 の記録が取り除かれています。"_s
        << 2 << QString();
    QTest::newRow("the fifth entry altered")
        << u"alter 4"_s
        << u"%2番目の記録（%1バイト目から）が壊れています：記録の内容が要約値と合いません"
           u"（書き換えられたか壊れています）。"_s
        << 4 << QString();
    QTest::newRow("the second and the third swapped")
        << u"swap 1"_s
        << u"%2番目の記録（通し番号 3、%1バイト目から）が前の記録とつながっていません。"
           u"記録の順序が入れ替えられています。"_s
        << 1 << QString();
    // The chain of what is left is whole: the data file tells that the restoration is gone.
    QTest::newRow("the last entry taken off")
        << u"remove 5"_s << QString() << -1
        << u"データファイルのレコード 2 が、変更履歴の最後の記録（通し番号 5、削除）の後の内容と"
           u"違います。"_s;
    QTest::newRow("a record changed outside the program")
        << u"outside"_s << QString() << -1
        << u"データファイルのレコード 4 が、変更履歴の最後の記録（通し番号 1、登録）の後の内容と"
           u"違います。"_s;
}

void TestLedgerStore::tamperingIsFound()
{
    QFETCH(QString, tampering);
    QFETCH(QString, problem);
    QFETCH(int, problemAt);
    QFETCH(QString, disagreement);
    Folder f(Operation::Amend);
    QVERIFY(f.store.registerRecord({SampleRecords::record(4, u"NEW"_s)}).ok());
    QVERIFY(f.store.amendRecord(2, SampleRecords::record(2, u"B2"_s), ReadMark()).ok());
    QVERIFY(f.store.markDeleted(2, ReadMark()).ok());
    QVERIFY(f.store.restoreRecord(2, ReadMark()).ok());
    const QByteArray written = bytesOf(f.folder.changesFile());
    const ChangeLayout l = layoutOf(written);
    QCOMPARE(l.entries.size(), 6);

    QByteArray file = written;
    const QStringList words = tampering.split(u' ');
    const int n = words.value(1).toInt();
    if (words[0] == u"remove"_s) {
        file.remove(l.offsets[n], l.entries[n].size());
    } else if (words[0] == u"alter"_s) {
        file[l.offsets[n] + 72] = 'X'; // the user's name
    } else if (words[0] == u"swap"_s) {
        file = ChangeFile::header();
        for (const int i : {0, n + 1, n})
            file += l.entries[i];
        for (int i = n + 2; i < l.entries.size(); ++i)
            file += l.entries[i];
    } else if (words[0] == u"outside"_s) {
        QByteArray data = bytesOf(f.folder.dataFile());
        data.replace(3 * 296 + 62, 5, "OTHER");
        QVERIFY(writeBytes(f.folder.dataFile(), data));
    }
    QVERIFY(writeBytes(f.folder.changesFile(), file));

    const StoreResult<ChangeCheck> checked = f.store.verifyChanges();
    QVERIFY2(checked.ok(), qPrintable(checked.reason()));
    const ChangeLayout now = layoutOf(file);
    if (problem.isEmpty()) {
        QCOMPARE(checked.value().problems, QStringList());
    } else {
        QVERIFY(!checked.value().problems.isEmpty());
        QCOMPARE(checked.value().problems.constFirst(),
                 problem.arg(now.offsets[problemAt] + 1).arg(problemAt + 1));
    }
    QCOMPARE(checked.value().disagreements,
             disagreement.isEmpty() ? QStringList() : QStringList{disagreement});
    QCOMPARE(checked.value().ok(), problem.isEmpty() && disagreement.isEmpty());
    // What changes() hands out says so, with the entries it could read.
    const StoreResult<ChangeList> listed = f.store.changes(std::nullopt);
    QVERIFY(listed.ok());
    QCOMPARE(listed.value().damage.isEmpty(), problem.isEmpty());
    if (!problem.isEmpty())
        QVERIFY2(listed.value().damage.contains(u"Vandrel_Changes.dat"_s) &&
                     listed.value().damage.contains(checked.value().problems.constFirst()),
                 qPrintable(listed.value().damage));

    // Damage further up does not stop the ledger: the next change is chained on after the
    // last entry, and the damage stays where it was found.
    const StoreResult<LedgerStore::Written> next =
        f.store.registerRecord({SampleRecords::record(5, u"NEXT"_s)});
    QVERIFY2(next.ok(), qPrintable(next.reason()));
    const QByteArray after = bytesOf(f.folder.changesFile());
    QVERIFY(after.startsWith(file));
    const ChangeFile::Checked rechecked = ChangeFile::check(after);
    QCOMPARE(rechecked.problems.size(), ChangeFile::check(file).problems.size());
    QCOMPARE(rechecked.entries.constLast().sequence, ChangeFile::check(file).end.lastSequence + 2);
}

void TestLedgerStore::changesOfARecordInEachView_data()
{
    QTest::addColumn<QString>("view"); // current, history, year, other year
    QTest::addColumn<int>("record");
    QTest::addColumn<QList<quint32>>("sequences");

    // What the store writes below: 1, 2 修正 of record 2 (data, history 4); 3 削除 of record
    // 2; 4 年度更新 into H15.dat; 5, 6 登録 of record 1 (data, history 6); 7, 8 修正 of it.
    QTest::newRow("all") << u"all"_s << 0 << QList<quint32>{1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("the current period's first record") << u"current"_s << 1 << QList<quint32>{5, 7};
    QTest::newRow("a record of the current period never changed")
        << u"current"_s << 2 << QList<quint32>();
    QTest::newRow("the history's record of the closed year")
        << u"history"_s << 4 << QList<quint32>{2};
    QTest::newRow("the history's record of this year") << u"history"_s << 6 << QList<quint32>{6, 8};
    QTest::newRow("the closed year's record") << u"year"_s << 2 << QList<quint32>{1, 3};
    QTest::newRow("a year closed before the change history began")
        << u"other year"_s << 2 << QList<quint32>();
}

void TestLedgerStore::changesOfARecordInEachView()
{
    QFETCH(QString, view);
    QFETCH(int, record);
    QFETCH(QList<quint32>, sequences);
    Folder f(Operation::Amend);
    QCOMPARE(f.store.changes(std::nullopt).value().entries.size(), 0);
    const QString year = f.dir.filePath(u"H15.dat"_s);
    const QString otherYear = f.dir.filePath(u"H14.dat"_s);
    QVERIFY(writeBytes(otherYear, recordBytes(1, u"OLD1"_s) + recordBytes(2, u"OLD2"_s)));
    QVERIFY(f.store.amendRecord(2, SampleRecords::record(2, u"B2"_s), ReadMark()).ok());
    QVERIFY(f.store.markDeleted(2, ReadMark()).ok());
    QVERIFY(f.store.renew(year).ok());
    QVERIFY(f.store.registerRecord({SampleRecords::record(1, u"NEW"_s)}).ok());
    QVERIFY(f.store.amendRecord(1, SampleRecords::record(1, u"NEW2"_s), ReadMark()).ok());

    std::optional<ChangeFilter> filter;
    if (view == u"current"_s)
        filter = ChangeFilter{LedgerView::current(), record};
    else if (view == u"history"_s)
        filter = ChangeFilter{LedgerView::history(), record};
    else if (view == u"year"_s)
        filter = ChangeFilter{LedgerView::closedYear(year), record};
    else if (view == u"other year"_s)
        filter = ChangeFilter{LedgerView::closedYear(otherYear), record};
    const StoreResult<ChangeList> listed = f.store.changes(filter);
    QVERIFY2(listed.ok(), qPrintable(listed.reason()));
    QVERIFY(listed.value().damage.isEmpty());
    QList<quint32> found;
    for (const ChangeEntry& entry : listed.value().entries)
        found << entry.sequence;
    QCOMPARE(found, sequences);
    QVERIFY(f.store.verifyChanges().value().ok());
    // A year file that is not there is told, never taken for one without changes.
    QCOMPARE(f.store.changes(ChangeFilter{LedgerView::closedYear(f.dir.filePath(u"none.dat"_s)), 1})
                 .kind(),
             StoreFailure::Kind::Io);
}

void TestLedgerStore::lateEntriesAreMarked_data()
{
    QTest::addColumn<QDateTime>("madeAt");
    QTest::addColumn<int>("doneMonth"); // of the record, processed on 平成15年<month>月28日
    QTest::addColumn<ChangeEntry::Timeliness>("timeliness");
    const auto japan = [](int month, int day, int hour) {
        return QDateTime(QDate(2003, month, day), QTime(hour, 0), Qt::OffsetFromUTC, 9 * 3600);
    };
    using T = ChangeEntry::Timeliness;
    QTest::newRow("the day of the work") << japan(5, 28, 9) << 5 << T::InTime;
    QTest::newRow("the last day of the next month") << japan(6, 30, 23) << 5 << T::InTime;
    QTest::newRow("the day after it") << japan(7, 1, 0) << 5 << T::Late;
    // Still 30 June in UTC, already 1 July where the entry was made.
    QTest::newRow("the day after it, local time")
        << QDateTime(QDate(2003, 6, 30), QTime(20, 0), Qt::UTC).toOffsetFromUtc(9 * 3600) << 5
        << T::Late;
    QTest::newRow("a processing date that is no date") << japan(6, 1, 9) << 13 << T::NoDate;
}

void TestLedgerStore::lateEntriesAreMarked()
{
    QFETCH(QDateTime, madeAt);
    QFETCH(int, doneMonth);
    QFETCH(ChangeEntry::Timeliness, timeliness);
    Folder f(Operation::Register);
    const FileLedgerStore store(f.folder, Author, [madeAt] { return madeAt; });
    LedgerRecord record = SampleRecords::record(4, u"NEW"_s);
    record.DoneMonth = qint16(doneMonth);
    QVERIFY(store.registerRecord({record}).ok());
    const QList<ChangeEntry> entries = store.changes(std::nullopt).value().entries;
    QCOMPARE(entries.size(), 2);
    for (const ChangeEntry& entry : entries) {
        QCOMPARE(entry.timeliness, timeliness);
        QCOMPARE(entry.when(), madeAt);
    }
}

void TestLedgerStore::findReadsTheWholeView_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("withDeleted");
    QTest::addColumn<QList<qint32>>("found");
    // The client at records 1, 1024, 1025 (deleted), 1026, 2048, 2049 and 2500 of a period of
    // 2,500 records: the first and the last of a block of records read, and the next one.
    QTest::newRow("the data file")
        << u"current"_s << false << QList<qint32>{1, 1024, 1026, 2048, 2049, 2500};
    QTest::newRow("the data file, deleted too")
        << u"current"_s << true << QList<qint32>{1, 1024, 1025, 1026, 2048, 2049, 2500};
    // The history holds two records of a closed year first, and never a deletion flag.
    QTest::newRow("the history") << u"history"_s << false
                                 << QList<qint32>{1, 3, 1026, 1027, 1028, 2050, 2051, 2502};
    QTest::newRow("a year file") << u"year"_s << false
                                 << QList<qint32>{1, 1024, 1026, 2048, 2049, 2500};
}

void TestLedgerStore::findReadsTheWholeView()
{
    QFETCH(QString, view);
    QFETCH(bool, withDeleted);
    QFETCH(QList<qint32>, found);
    QTemporaryDir dir;
    const DataFolder folder(dir.path());
    const FileLedgerStore store(folder, Author, testTime);
    const QList<qint32> client{1, 1024, 1025, 1026, 2048, 2049, 2500};
    const QByteArray other = recordBytes(7, u"佐藤商事"_s);
    QByteArray period;
    // The history holds a closed year's two records first, one of them the client's.
    QByteArray history = recordBytes(1, u"山田太郎"_s) + recordBytes(2, u"OLD2"_s);
    for (qint32 n = 1; n <= 2500; ++n) {
        const bool theClient = client.contains(n);
        // Stored with a full-width space the clerk does not type.
        const QByteArray record = theClient ? recordBytes(n, u"山田　太郎"_s) : other;
        history += record;
        period += n == 1025 ? recordBytes(n, u"山田　太郎"_s, 1) : record;
    }
    QVERIFY(writeBytes(folder.dataFile(), period));
    QVERIFY(writeBytes(folder.backupFile(), history));
    const QString year = dir.filePath(u"H15.dat"_s);
    QVERIFY(writeBytes(year, period));

    SearchConditions conditions;
    conditions.client.text = u"山田太郎"_s;
    conditions.includeDeleted = withDeleted;
    const LedgerView shown = view == u"current"_s   ? LedgerView::current()
                             : view == u"history"_s ? LedgerView::history()
                                                    : LedgerView::closedYear(year);
    const StoreResult<QList<qint32>> result = store.find(shown, conditions);
    QVERIFY2(result.ok(), qPrintable(result.reason()));
    QCOMPARE(result.value(), found);
    // Nothing else of the folder is touched.
    QCOMPARE(bytesOf(folder.dataFile()), period);
    QVERIFY(!QFileInfo::exists(folder.changesFile()));
    // A year file that is not there is told, never made.
    QVERIFY(!store.find(LedgerView::closedYear(dir.filePath(u"none.dat"_s)), conditions).ok());
    QVERIFY(!QFileInfo::exists(dir.filePath(u"none.dat"_s)));
}

QTEST_GUILESS_MAIN(TestLedgerStore)
#include "tst_ledgerstore.moc"
