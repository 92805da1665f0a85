/*
 * Checks the parts of the year-end renewal that run without a window. OwnFiles::refusal turns down
 * a chosen year path that names one of the data folder's own files. Renewal::copyYear copies the
 * data file to the year path, and only after it succeeds does Renewal::removeDataFile delete the
 * data file. Views::openRefusal vets a file chosen for viewing, and Views::chosenYear and
 * yearChoicePrompt pick a kept year by number. init builds a fresh data folder whose data bytes,
 * kept in m_ledger, are what every check compares against. FailingDevice, alive within a block,
 * lists the file steps taken or fails a chosen one.
 */
#include "core/maintenance/OwnFiles.h"
#include "core/maintenance/Renewal.h"
#include "core/maintenance/Views.h"
#include "support/FailingDevice.h"
#include "support/FileBytes.h"
#include "support/ReadOnlyPath.h"
#include "support/SampleRecords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {} // namespace

// The year-end renewal's path checks and its copy, and the check of a file chosen for viewing.
class TestRenewal final : public QObject {
    Q_OBJECT

private slots:
    void init();

    void ownFilesAreRefused_data();
    void ownFilesAreRefused();
    void copyIsTheDataFileByteForByte();
    void failedCopyKeepsTheDataFile();
    void failedDeletionIsReported();
    void everyFailingStepKeepsTheYear_data();
    void renewalThatCannotFinishNeverStarts_data();
    void renewalThatCannotFinishNeverStarts();
    void everyFailingStepKeepsTheYear();
    void viewingWantsAnExistingFile_data();
    void viewingWantsAnExistingFile();
    void keptYearIsChosenByNumber_data();
    void keptYearIsChosenByNumber();

private:
    // Replaced by init for every row, so each row works in a folder of its own.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The data folder inside m_dir; it and its "sub" folder exist before any test runs.
    QString m_folderPath;
    // The data file's bytes as init wrote them: five records of 296 bytes.
    QByteArray m_ledger;
};

void TestRenewal::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_folderPath = m_dir->filePath(u"Vandrel"_s);
    // mkpath creates the data folder and "sub" together; "sub" is what the ".." row walks back out
    // of.
    QVERIFY(QDir().mkpath(m_folderPath + u"/sub"_s));
    const DataFolder folder(m_folderPath);
    const LedgerFile data(folder.dataFile());
    for (qint32 n = 1; n <= 5; ++n)
        QVERIFY(data.write(n, SampleRecords::record(n, u"株式会社%1"_s.arg(n), n == 3)).ok());
    m_ledger = bytesOf(folder.dataFile());
    // Five records of 296 bytes make 1480, so a wrong record size shows here before any other test
    // relies on m_ledger.
    QCOMPARE(m_ledger.size(), 5 * 296);
    // The backup holds the same bytes as the data file, so tests can see that removing the data
    // file leaves the backup alone.
    QVERIFY(writeBytes(folder.backupFile(), m_ledger));
    QVERIFY(writeBytes(folder.officeFile(), "office"));
}

void TestRenewal::ownFilesAreRefused_data()
{
    QTest::addColumn<QString>("chosen"); // relative to the temporary folder
    QTest::addColumn<QString>("link");   // made as a symbolic link to this target first
    QTest::addColumn<QString>("refusedAs");

    QTest::newRow("the data file")
        << u"Vandrel/Vandrel01.dat"_s << QString() << u"データファイル（Vandrel01.dat）"_s;
    QTest::newRow("the backup file") << u"Vandrel/Vandrel_Bup.dat"_s << QString()
                                     << u"バックアップファイル（Vandrel_Bup.dat）"_s;
    QTest::newRow("the office file")
        << u"Vandrel/OfficeReg.csv"_s << QString() << u"事務所データのファイル（OfficeReg.csv）"_s;
    // The path is judged after resolving "..", so "sub/../Vandrel01.dat" is still the data file.
    QTest::newRow("through ..") << u"Vandrel/sub/../Vandrel01.dat"_s << QString()
                                << u"データファイル（Vandrel01.dat）"_s;
    // Here "year.dat" is itself a symbolic link to the data file, and the refusal must follow it.
    QTest::newRow("through a link to the file")
        << u"year.dat"_s << u"Vandrel/Vandrel01.dat"_s << u"データファイル（Vandrel01.dat）"_s;
    // Here the folder "books" is a link to the data folder, so the backup is reached through it.
    QTest::newRow("through a link to the folder") << u"books/Vandrel_Bup.dat"_s << u"Vandrel"_s
                                                  << u"バックアップファイル（Vandrel_Bup.dat）"_s;
    // A new name inside the data folder is allowed; only the folder's own files are refused.
    QTest::newRow("a new year file beside them") << u"Vandrel/H15.dat"_s << QString() << QString();
    QTest::newRow("another folder") << u"H15.dat"_s << QString() << QString();
    // The data file's name in another folder that does not exist is not the data file, so it is
    // accepted.
    QTest::newRow("a new name in a missing folder")
        << u"missing/Vandrel01.dat"_s << QString() << QString();
    // The folder may lie on a file system that does not tell the case apart.
    QTest::newRow("another case") << u"Vandrel/VANDREL01.DAT"_s << QString()
                                  << u"データファイル（Vandrel01.dat）"_s;
    QTest::newRow("the journal") << u"Vandrel/miltona.journal"_s << QString()
                                 << u"書き込みの記録（miltona.journal）"_s;
    QTest::newRow("the lock") << u"Vandrel/miltona.lock"_s << QString()
                              << u"使用中の印のファイル（miltona.lock）"_s;
    // Refused whether or not the first change has made it yet.
    QTest::newRow("the change history")
        << u"Vandrel/Vandrel_Changes.dat"_s << QString() << u"変更履歴（Vandrel_Changes.dat）"_s;
}

void TestRenewal::ownFilesAreRefused()
{
    QFETCH(QString, chosen);
    QFETCH(QString, link);
    QFETCH(QString, refusedAs);
    const QString path = m_dir->filePath(chosen);
    if (!link.isEmpty()) {
        // A link target ending in ".dat" makes the chosen path itself the link; otherwise the
        // chosen path's folder becomes a link to the target folder.
        const QString linkName = link.endsWith(u".dat"_s) ? path : QFileInfo(path).absolutePath();
        QVERIFY(QFile::link(m_dir->filePath(link), linkName));
    }

    const std::optional<QString> refusal =
        OwnFiles::refusal(path, DataFolder(m_folderPath), u"年度ファイル"_s);
    if (refusedAs.isEmpty()) {
        QVERIFY2(!refusal, qPrintable(refusal.value_or(QString())));
        return;
    }
    QVERIFY(refusal);
    // The message carries the path with native separators and the refused file's label, and tells
    // the user to pick another name.
    QCOMPARE(*refusal,
             u"「%1」はミルトナの%2です。年度ファイルには別の名前を指定して下さい。"_s.arg(
                 QDir::toNativeSeparators(path), refusedAs));
}

void TestRenewal::copyIsTheDataFileByteForByte()
{
    const DataFolder folder(m_folderPath);
    const LedgerFile data(folder.dataFile());
    const QString year = m_dir->filePath(u"処理簿_平成15年度"_s); // no extension is added
    // An older file already at the year path must be overwritten in full, and the path is used as
    // given.
    QVERIFY(writeBytes(year, "an older file of that name"));

    const Status copied = Renewal::copyYear(data, year);
    QVERIFY2(copied.ok(), qPrintable(copied.reason()));
    // After the copy, both the year file and the data file hold exactly m_ledger.
    QCOMPARE(bytesOf(year), m_ledger);
    QCOMPARE(bytesOf(folder.dataFile()), m_ledger);

    // Deleting the data file leaves the backup untouched.
    QVERIFY(Renewal::removeDataFile(data, year).ok());
    QVERIFY(!QFile::exists(folder.dataFile()));
    QCOMPARE(bytesOf(folder.backupFile()), m_ledger);
}

void TestRenewal::failedCopyKeepsTheDataFile()
{
    const DataFolder folder(m_folderPath);
    // The year path's folder does not exist, so the copy must fail before anything is made.
    const QString year = m_dir->filePath(u"missing/H15.dat"_s);
    const Status copied = Renewal::copyYear(LedgerFile(folder.dataFile()), year);
    QVERIFY(!copied.ok());
    // The reason opens with a fixed line saying the data file is still there, and then names the
    // year path.
    QVERIFY2(copied.reason().startsWith(
                 u"年度更新を中止しました。データファイルはそのまま残っています。\n"_s),
             qPrintable(copied.reason()));
    QVERIFY2(copied.reason().contains(QDir::toNativeSeparators(year)), qPrintable(copied.reason()));
    QVERIFY(!QFile::exists(year));
    QCOMPARE(bytesOf(folder.dataFile()), m_ledger);

    // A data file that is not there cannot be closed into a year file either.
    const Status none = Renewal::copyYear(LedgerFile(m_dir->filePath(u"none.dat"_s)),
                                          m_dir->filePath(u"H15.dat"_s));
    QVERIFY(!none.ok());
}

void TestRenewal::failedDeletionIsReported()
{
    // A folder standing where the data file should be cannot be deleted as a file.
    const QString blocked = m_dir->filePath(u"blocked"_s);
    QVERIFY(QDir().mkpath(blocked + u"/inside"_s));
    const QString year = m_dir->filePath(u"H15.dat"_s);
    // The year path here only feeds the message; this call never touches that file.
    const Result<QString> removed = Renewal::removeDataFile(LedgerFile(blocked), year);
    QVERIFY(!removed.ok());
    // The reason first states that the year file was made, then that the data file could not be
    // deleted, so the user knows which half happened.
    QVERIFY2(removed.reason().startsWith(
                 u"年度ファイル「%1」は作成しましたが、データファイルを"
                 u"削除できませんでした。"_s.arg(QDir::toNativeSeparators(year))),
             qPrintable(removed.reason()));
    QVERIFY(QFileInfo(blocked).isDir());
}

void TestRenewal::everyFailingStepKeepsTheYear_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("error");

    // The steps of a renewal that goes through: the year file is written and synced before it
    // takes its name, and only then does the data file go.
    QTemporaryDir dir;
    const DataFolder folder(dir.path());
    // Three records' worth of filler bytes is enough to take every step of a copy and a deletion.
    QVERIFY(writeBytes(folder.dataFile(), QByteArray(3 * 296, 'r')));
    QList<FailingDevice::Kind> kinds;
    {
        // With no plan, the device only records the kind of each file step, in the order taken.
        const FailingDevice device;
        QVERIFY(Renewal::copyYear(LedgerFile(folder.dataFile()), dir.filePath(u"H15.dat"_s)).ok());
        QVERIFY(Renewal::removeDataFile(LedgerFile(folder.dataFile()), u"H15.dat"_s).ok());
        kinds = device.kinds();
    }
    using Kind = FailingDevice::Kind;
    // The first sync must come before the first rename, and the rename before the remove;
    // otherwise a crash could leave a partial year file under its final name.
    const qsizetype synced = kinds.indexOf(Kind::Sync);
    QVERIFY2(synced >= 0 && synced < kinds.indexOf(Kind::Rename) &&
                 kinds.indexOf(Kind::Rename) < kinds.indexOf(Kind::Remove),
             "the year file is not synced before it replaces its name and the data file goes");

    // One row per recorded step and per error, so every step of a renewal is made to fail once
    // with EIO and once with ENOSPC.
    for (int step = 0; step < kinds.size(); ++step) {
        for (const int error : {EIO, ENOSPC})
            QTest::addRow("step %d (%d), %s", step, int(kinds[step]),
                          error == EIO ? "EIO" : "ENOSPC")
                << step << error;
    }
}

void TestRenewal::everyFailingStepKeepsTheYear()
{
    QFETCH(int, step);
    QFETCH(int, error);
    const DataFolder folder(m_folderPath);
    const LedgerFile data(folder.dataFile());
    const QString year = m_dir->filePath(u"H15.dat"_s);

    Status copied = Status::success();
    Result<QString> removed = Result<QString>::failure(QString());
    {
        // The plan fails the step at the index taken from the table, with the errno taken from it.
        const FailingDevice device(FailingDevice::Plan{step, 0, error, false});
        copied = Renewal::copyYear(data, year);
        // removeDataFile is called only after a successful copy, as a renewal would call it.
        if (copied.ok())
            removed = Renewal::removeDataFile(data, year);
    }

    // Every failure is told with its reason; the data file goes only after a year file that
    // holds every byte of it, and a year file is there whole or not at all.
    QVERIFY(!copied.ok() || !removed.ok() || !removed.value().isEmpty());
    // The text checked is whichever was reported last: the removal's text or reason, or the copy's
    // reason when the copy failed.
    const QString told =
        copied.ok() ? (removed.ok() ? removed.value() : removed.reason()) : copied.reason();
    // EIO and ENOSPC each map to their own message, which must appear in the text.
    QVERIFY2(told.contains(error == EIO ? u"ディスクの読み書きでエラーが発生しました"_s
                                        : u"ディスクの空き容量が足りません"_s),
             qPrintable(told));
    // A year file, where one exists, holds every byte of the data file, never a part.
    if (QFile::exists(year))
        QCOMPARE(bytesOf(year), m_ledger);
    // If the data file survived, it is unchanged and the renewal must not have been reported as
    // done.
    if (QFile::exists(folder.dataFile())) {
        QCOMPARE(bytesOf(folder.dataFile()), m_ledger);
        QVERIFY2(!copied.ok() || !removed.ok(),
                 "the data file stayed after a renewal told as done");
    } else {
        // If the data file is gone, the year file must hold it whole and both calls must have
        // succeeded.
        QCOMPARE(bytesOf(year), m_ledger);
        QVERIFY2(copied.ok() && removed.ok(), qPrintable(told));
    }
}

void TestRenewal::renewalThatCannotFinishNeverStarts_data()
{
    QTest::addColumn<QString>("readOnly"); // in the data folder; "." the folder itself
    QTest::addColumn<bool>("mayRenew");    // whether the data file can still go
    // A data folder that cannot be written would keep the data file from being deleted, so the
    // renewal must be refused before the copy.
    QTest::newRow("a data folder that cannot be written") << u"."_s << false;
    // Depending on how the system holds it: a file only without write permission goes with
    // its folder's leave, one held against removal does not.
    QTest::newRow("a data file that cannot be written") << u"Vandrel01.dat"_s << true;
}

void TestRenewal::renewalThatCannotFinishNeverStarts()
{
    QFETCH(QString, readOnly);
    QFETCH(bool, mayRenew);
    const DataFolder folder(m_folderPath);
    const LedgerFile data(folder.dataFile());
    const QString year = m_dir->filePath(u"H15.dat"_s);
    Status copied = Status::success();
    Result<QString> removed = Result<QString>::failure(QString());
    {
        // The path is made read-only only within this block.
        const ReadOnlyPath locked(QDir(m_folderPath).filePath(readOnly));
        if (!locked.active())
            QSKIP("this system cannot make it read-only");
        copied = Renewal::copyYear(data, year);
        if (copied.ok())
            removed = Renewal::removeDataFile(data, year);
    }
    // Where the data file can still be deleted and the copy went ahead, the whole renewal must
    // complete.
    if (mayRenew && copied.ok()) {
        QVERIFY2(removed.ok(), qPrintable(removed.reason()));
        QCOMPARE(bytesOf(year), m_ledger);
        QVERIFY(!QFile::exists(folder.dataFile()));
        return;
    }
    // Refused before the year file is made: no half-done renewal to press again for.
    QVERIFY(!copied.ok());
    // The refusal names the data folder and leaves no year file, so nothing is half done.
    QVERIFY2(copied.reason().startsWith(
                 u"年度更新を中止しました。データファイルはそのまま残っています。\n"_s) &&
                 copied.reason().contains(QDir::toNativeSeparators(m_folderPath)),
             qPrintable(copied.reason()));
    QVERIFY(!QFile::exists(year));
    QCOMPARE(bytesOf(folder.dataFile()), m_ledger);
}

void TestRenewal::viewingWantsAnExistingFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // %1: the path; empty: viewed
    QTest::newRow("a year file") << u"file"_s << QString();
    // An empty file is accepted: zero bytes is a multiple of 296.
    QTest::newRow("an empty file") << u"empty"_s << QString();
    QTest::newRow("a name that does not exist")
        << u"missing"_s << u"ファイル「%1」が見つかりません。ファイル名を確かめて下さい。"_s;
    QTest::newRow("a folder") << u"folder"_s << u"「%1」はファイルではないため読み込めません。"_s;
    // Shown as records, a CSV would fill the list with rows of its text.
    QTest::newRow("a CSV export")
        << u"csv"_s
        << u"「%1」は業務処理簿のファイルではないため読み込めません。長さ33バイトがレコードの"
           u"長さ296バイトの倍数ではありません。"_s;
    // 1400 is not a multiple of 296 (296 × 4 = 1184, 296 × 5 = 1480), so a cut file is caught by
    // its length alone.
    QTest::newRow("a year file cut short")
        << u"cut"_s
        << u"「%1」は業務処理簿のファイルではないため読み込めません。長さ1400バイトがレコードの"
           u"長さ296バイトの倍数ではありません。"_s;
    // 592 bytes is exactly two records, so only the content of record 1's reference number shows
    // that this is not a ledger.
    QTest::newRow("text as long as two records")
        << u"text"_s
        << u"「%1」は業務処理簿のファイルではないため読み込めません。レコード1の整理番号の値が"
           u"業務処理簿のものではありません。"_s;
#ifdef Q_OS_UNIX
    // A FIFO is refused as not being a file, just as a folder is.
    QTest::newRow("a pipe") << u"fifo"_s << u"「%1」はファイルではないため読み込めません。"_s;
#endif
}

void TestRenewal::viewingWantsAnExistingFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString path = m_dir->filePath(u"H15.dat"_s);
    if (kind == u"file"_s)
        QVERIFY(writeBytes(path, m_ledger));
    else if (kind == u"empty"_s)
        QVERIFY(writeBytes(path, QByteArray()));
    else if (kind == u"folder"_s)
        QVERIFY(QDir().mkpath(path));
    else if (kind == u"csv"_s)
        QVERIFY(writeBytes(path, "\"1\",\"0\",\"corp\"\r\n\"2\",\"1\",\"ind\"\r\n\r\n"));
    else if (kind == u"cut"_s)
        QVERIFY(writeBytes(path, m_ledger.first(1400)));
    else if (kind == u"text"_s)
        QVERIFY(writeBytes(path, QByteArray(2 * 296, ',')));
#ifdef Q_OS_UNIX
    else if (kind == u"fifo"_s)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif

    const std::optional<QString> refusal = Views::openRefusal(path);
    if (message.isEmpty()) {
        QVERIFY2(!refusal, qPrintable(refusal.value_or(QString())));
    } else {
        QVERIFY(refusal);
        // The expected message gets the path with native separators, as openRefusal writes it.
        QCOMPARE(*refusal, message.arg(QDir::toNativeSeparators(path)));
    }
    // Looking never makes the file.
    QCOMPARE(QFileInfo::exists(path), kind != u"missing"_s);
}

void TestRenewal::keptYearIsChosenByNumber_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");  // empty: nothing chosen
    QTest::addColumn<QString>("problem"); // empty: none
    const QStringList two{u"処理簿_平成29年度.dat"_s, u"処理簿_平成30年度.dat"_s};
    // Typed text is a 1-based number into the list of names, so "1" picks the first name.
    QTest::newRow("the first") << two << u"1"_s << two.at(0) << QString();
    // Blanks are ignored and full-width digits read as ordinary ones.
    QTest::newRow("the last, with spaces") << two << u" 2 "_s << two.at(1) << QString();
    QTest::newRow("full-width digits") << two << u"２"_s << two.at(1) << QString();
    // Nothing typed is a success with no year chosen, which stands for a cancel rather than an
    // error.
    QTest::newRow("nothing typed: cancelled") << two << QString() << QString() << QString();
    const QString range = u"年度の番号は 1 から 2 までを入力して下さい。"_s;
    // 0, 3, a fraction or a file name all give the same message, which states the allowed range 1
    // to 2.
    QTest::newRow("zero") << two << u"0"_s << QString() << range;
    QTest::newRow("past the last") << two << u"3"_s << QString() << range;
    QTest::newRow("a fraction") << two << u"1.5"_s << QString() << range;
    QTest::newRow("a name") << two << u"処理簿_平成29年度.dat"_s << QString() << range;
    // With a single name the message asks for 1 alone instead of giving a range.
    QTest::newRow("one year only")
        << QStringList{two.at(0)} << u"2"_s << QString() << u"年度の番号は 1 を入力して下さい。"_s;
}

void TestRenewal::keptYearIsChosenByNumber()
{
    QFETCH(QStringList, names);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(QString, problem);
    // The Result separates a refusal from a cancel: a failure carries the message, while success
    // may hold no name.
    const Result<std::optional<QString>> year = Views::chosenYear(typed, names);
    if (!problem.isEmpty()) {
        QVERIFY(!year.ok());
        QCOMPARE(year.reason(), problem);
        return;
    }
    QVERIFY2(year.ok(), qPrintable(year.reason()));
    QCOMPARE(year.value().value_or(QString()), chosen);
    // Every name stands in the prompt after its number.
    const QString prompt = Views::yearChoicePrompt(names);
    // Each name must follow its 1-based number and a full-width colon in the prompt, so the
    // numbers typed match what was shown.
    for (qsizetype i = 0; i < names.size(); ++i)
        QVERIFY(prompt.contains(u"%1：%2"_s.arg(i + 1).arg(names.at(i))));
}

QTEST_GUILESS_MAIN(TestRenewal)
#include "tst_renewal.moc"
