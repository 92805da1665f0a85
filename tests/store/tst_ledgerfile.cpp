/*
 * Checks LedgerFile, which keeps 296-byte records in one file addressed by record numbers starting
 * at 1, against real files in a fresh temporary folder. The tests cover how count rounds a length
 * that is not a whole number of records, and how a missing file is either created empty or left
 * alone. They also cover how write appends exactly one past the end or replaces in place, and how
 * each call reports a path it cannot use. Helpers write and read raw bytes, and cap the file size
 * to force a short write.
 */
#include "core/store/LedgerFile.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/SampleRecords.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Only the turn number varies between sample records, which lets appendsAndReplaces tell a
// replaced record from the one it replaced.
LedgerRecord sampleRecord(qint32 turnNum)
{
    return SampleRecords::individual(turnNum);
}

} // namespace

class TestLedgerFile final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void countsByLength_data();
    void countsByLength();
    void countingAMissingFileCreatesItEmpty();
    void countingCanLeaveAMissingFileAlone();
    void appendsAndReplaces();
    void refusesRecordNumbersOutsideTheFile();
    void refusesToAppendToAFullFile();
    void readsAHalfRecordZeroFilled();
    void reportsAFileThatCannotBeOpened();
    void failedAppendLeavesNoPartialRecord();
    void copiesAndRemoves();

private:
    // Held by pointer so that init can replace it before every test function, giving each test an
    // empty folder; the old folder goes when the previous QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

void TestLedgerFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Lengths are measured in 296-byte records: 740 is 2.5 records and 444 is 1.5, and both count as 2
// because a half rounds to the even number, while 100 is about a third of a record and counts as
// 0.
void TestLedgerFile::countsByLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("two records") << 592 << 2;
    QTest::newRow("two and a half rounds to even") << 740 << 2;
    QTest::newRow("three records") << 888 << 3;
    QTest::newRow("one and a half rounds to even") << 444 << 2;
    QTest::newRow("less than half a record") << 100 << 0;
}

void TestLedgerFile::countsByLength()
{
    QFETCH(int, length);
    QFETCH(int, count);
    QVERIFY(writeBytes(path(u"a.dat"_qs), QByteArray(length, '\0')));
    const Result<qint32> counted = LedgerFile(path(u"a.dat"_qs)).count();
    QVERIFY(counted.ok());
    QCOMPARE(counted.value(), count);
}

void TestLedgerFile::countingAMissingFileCreatesItEmpty()
{
    // With the default handling of a missing file, counting creates the file with zero length and
    // reports 0 instead of failing.
    const Result<qint32> counted = LedgerFile(path(u"Vandrel01.dat"_qs)).count();
    QVERIFY(counted.ok());
    QCOMPARE(counted.value(), 0);
    QVERIFY(QFile::exists(path(u"Vandrel01.dat"_qs)));
    QCOMPARE(QFile(path(u"Vandrel01.dat"_qs)).size(), 0);
}

void TestLedgerFile::countingCanLeaveAMissingFileAlone()
{
    // WhenMissing::Fail makes count name the path in its reason and create nothing.
    const Result<qint32> counted =
        LedgerFile(path(u"old.dat"_qs)).count(LedgerFile::WhenMissing::Fail);
    QVERIFY(!counted.ok());
    QVERIFY(counted.reason().contains(u"old.dat"_qs));
    QVERIFY(!QFile::exists(path(u"old.dat"_qs)));
}

void TestLedgerFile::appendsAndReplaces()
{
    const LedgerFile file(path(u"Vandrel01.dat"_qs));
    QVERIFY(file.write(1, sampleRecord(1)).ok());
    QCOMPARE(QFile(file.path()).size(), 296);
    QVERIFY(file.write(2, sampleRecord(2)).ok());
    QCOMPARE(QFile(file.path()).size(), 592);

    // Record 1's bytes are kept so the replacement of record 2 can be shown not to touch its
    // neighbour.
    const QByteArray first = bytesOf(file.path()).first(296);
    QVERIFY(file.write(2, sampleRecord(20)).ok());
    QCOMPARE(QFile(file.path()).size(), 592);
    QCOMPARE(bytesOf(file.path()).first(296), first); // record 1 untouched
    // The replacement's turn number, 20, is what now starts record 2 at offset 296.
    QCOMPARE(bytesOf(file.path()).mid(296, 4), QByteArray("\x14\x00\x00\x00", 4));

    const Result<LedgerRecord> read = file.read(2);
    QVERIFY(read.ok());
    QCOMPARE(read.value().TurnNum, 20);
    // The name reads back padded to its field width in characters: four characters plus 26 spaces
    // make 30.
    QCOMPARE(read.value().EntrustName, u"山田太郎"_qs + QString(26, u' '));
}

void TestLedgerFile::refusesRecordNumbersOutsideTheFile()
{
    const LedgerFile file(path(u"a.dat"_qs));
    QVERIFY(file.write(1, sampleRecord(1)).ok());
    // With one record in the file, only numbers 1 and 2 can be written: 3 would leave a gap and 0
    // is below the first record, and neither refusal changes the file's 296 bytes.
    const Status gap = file.write(3, sampleRecord(3));
    QVERIFY(!gap.ok());
    QVERIFY(!file.write(0, sampleRecord(0)).ok());
    QCOMPARE(QFile(file.path()).size(), 296);
    QVERIFY(!file.read(2).ok());
    QVERIFY(!file.read(0).ok());
}

void TestLedgerFile::refusesToAppendToAFullFile()
{
    const LedgerFile file(path(u"full.dat"_qs));
    {
        QFile raw(file.path());
        QVERIFY(raw.open(QIODevice::WriteOnly));
        // Sizing the file to MaxRecords records at once avoids writing each one; the zero-filled
        // content is never read.
        QVERIFY(raw.resize(qint64(LedgerFile::MaxRecords) * 296));
    }
    const Status appended = file.write(LedgerFile::MaxRecords + 1, sampleRecord(1));
    QVERIFY(!appended.ok());
    QVERIFY2(appended.reason().contains(u"32767"_qs), qPrintable(appended.reason()));
    QCOMPARE(QFile(file.path()).size(), qint64(LedgerFile::MaxRecords) * 296);
    // The limit holds for appending only, so the last existing record can still be replaced.
    QVERIFY(file.write(LedgerFile::MaxRecords, sampleRecord(1)).ok()); // replacing still works
}

void TestLedgerFile::readsAHalfRecordZeroFilled()
{
    const Result<QByteArray> whole = sampleRecord(9).toBytes();
    QVERIFY(whole.ok());
    // 496 bytes is one whole record and the first 200 bytes of a second; 496/296 is about 1.68,
    // which counts as 2.
    QVERIFY(writeBytes(path(u"a.dat"_qs), whole.value() + whole.value().first(200)));
    const LedgerFile file(path(u"a.dat"_qs));
    QCOMPARE(file.count().value(), 2);
    const Result<LedgerRecord> half = file.read(2);
    QVERIFY(half.ok());
    QCOMPARE(half.value().TurnNum, 9);
    // Remarks starts at byte 216 of a record, past the 200 bytes present, so it comes from the
    // zero fill yet still decodes to its full 80-character width.
    QCOMPARE(half.value().Remarks.size(), 80);
}

void TestLedgerFile::reportsAFileThatCannotBeOpened()
{
    // The parent folder does not exist, so even count, which would otherwise create a missing
    // file, fails here.
    const LedgerFile file(path(u"missing-folder/a.dat"_qs));
    const Status written = file.write(1, sampleRecord(1));
    QVERIFY(!written.ok());
    QVERIFY(written.reason().contains(u"a.dat"_qs));
    QVERIFY(!file.count().ok());
    QVERIFY(!file.read(1).ok());
}

void TestLedgerFile::failedAppendLeavesNoPartialRecord()
{
#ifdef Q_OS_LINUX
    const LedgerFile file(path(u"a.dat"_qs));
    QVERIFY(file.write(1, sampleRecord(1)).ok());
    const QByteArray before = bytesOf(file.path());

    // Let the system accept only part of the next record, as a full disk would.
    Status appended = Status::success();
    {
        // A cap of 396 bytes lets the system accept 100 bytes of the second record before
        // refusing; the write must then leave the file with its earlier bytes.
        const FileSizeLimit limit(296 + 100);
        QVERIFY(limit.active());
        appended = file.write(2, sampleRecord(2));
    }

    QVERIFY(!appended.ok());
    QVERIFY(appended.reason().contains(u"a.dat"_qs));
    QCOMPARE(bytesOf(file.path()), before);
#else
    QSKIP("needs a file size limit");
#endif
}

void TestLedgerFile::copiesAndRemoves()
{
    const LedgerFile file(path(u"Vandrel01.dat"_qs));
    QVERIFY(file.write(1, sampleRecord(1)).ok());
    QVERIFY(file.write(2, sampleRecord(2)).ok());
    // The target already exists with other content, so copyTo must replace it, not fail.
    QVERIFY(writeBytes(path(u"H15.dat"_qs), QByteArray("old")));
    QVERIFY(file.copyTo(path(u"H15.dat"_qs)).ok());
    QCOMPARE(bytesOf(path(u"H15.dat"_qs)), bytesOf(file.path()));

    QVERIFY(!file.copyTo(path(u"no-such-folder/H15.dat"_qs)).ok());

    QVERIFY(file.remove().ok());
    QVERIFY(!QFile::exists(file.path()));
    QVERIFY(file.remove().ok()); // already gone is not a failure
}

// Runs the tests without creating an application object; the moc include supplies the meta-object
// code for the class declared in this source file.
QTEST_APPLESS_MAIN(TestLedgerFile)
#include "tst_ledgerfile.moc"
