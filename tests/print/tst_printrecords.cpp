/*
 * Checks the caption chosen for each print view, and that FileLedgerStore::readAll returns a
 * closed year's records byte for byte while refusing missing files. The caption rows are
 * data-driven. ViewMode and LedgerView are registered as metatypes so QTest columns can hold them.
 * The year-file row builds its expected path with QDir::toNativeSeparators, so the expected text
 * matches on any platform. The store tests work inside a QTemporaryDir, which is removed when it
 * goes out of scope.
 */
#include "core/print/PrintRecords.h"
#include "core/store/FileLedgerStore.h"
#include "support/SampleRecords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// QTest::addColumn can only hold types registered as metatypes, so both enums are declared here.
Q_DECLARE_METATYPE(ViewMode)
Q_DECLARE_METATYPE(LedgerView)

class TestPrintRecords final : public QObject {
    Q_OBJECT

private slots:
    void captionNamesTheView_data();
    void captionNamesTheView();
    void readsTheWholeRecordsAsTheFileHoldsThem();
    void missingFileIsReportedNotMade_data();
    void missingFileIsReportedNotMade();
};

void TestPrintRecords::captionNamesTheView_data()
{
    QTest::addColumn<ViewMode>("view");
    QTest::addColumn<QString>("caption");

    QTest::newRow("data") << ViewMode::DataView
                          << u"印刷する記録：現在の期間（一期間）の業務処理簿"_s;
    // The year-file caption carries the file's path with native separators, so on Windows the
    // expected slashes become backslashes.
    QTest::newRow("year file") << ViewMode::YearFileView
                               << u"印刷する記録：年度ファイル "_s +
                                      QDir::toNativeSeparators(u"/kept/処理簿_令和6年度.dat"_s);
    QTest::newRow("all periods") << ViewMode::AllPeriodsView
                                 << u"印刷する記録：全期間の業務処理簿"_s;
}

void TestPrintRecords::captionNamesTheView()
{
    QFETCH(ViewMode, view);
    QFETCH(QString, caption);
    QCOMPARE(PrintRecords::caption(view, u"/kept/処理簿_令和6年度.dat"_s), caption);
}

void TestPrintRecords::readsTheWholeRecordsAsTheFileHoldsThem()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"year.dat"_s);
    QByteArray records;
    // Sample records 1 to 3 laid end to end; their concatenation is exactly what the read must
    // return.
    for (qint32 n = 1; n <= 3; ++n)
        records += SampleRecords::record(n).toBytes().value();
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A cut-off last record is not printed.
    QCOMPARE(file.write(records + QByteArray(100, 'x')), records.size() + 100);
    file.close();

    // The read must succeed and equal the three whole records, so the trailing bytes are dropped
    // rather than failing the read.
    const StoreResult<QByteArray> read =
        FileLedgerStore(DataFolder(dir.path())).readAll(LedgerView::closedYear(path));
    QVERIFY2(read.ok(), qPrintable(read.reason()));
    QCOMPARE(read.value(), records);
}

void TestPrintRecords::missingFileIsReportedNotMade_data()
{
    QTest::addColumn<LedgerView>("view");
    QTest::addColumn<QString>("file");

    // Each view reads a fixed file name inside the data folder; these rows pin those names.
    QTest::newRow("all periods") << LedgerView::history() << u"Vandrel_Bup.dat"_s;
    QTest::newRow("current period") << LedgerView::current() << u"Vandrel01.dat"_s;
}

void TestPrintRecords::missingFileIsReportedNotMade()
{
    QFETCH(LedgerView, view);
    QFETCH(QString, file);

    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    const StoreResult<QByteArray> read = FileLedgerStore(DataFolder(dir.path())).readAll(view);
    QVERIFY(!read.ok());
    // The reason must name the full native path that was looked for, and the file must still not
    // exist afterwards, so a read never creates it.
    QVERIFY2(read.reason().contains(QDir::toNativeSeparators(path)), qPrintable(read.reason()));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestPrintRecords)
#include "tst_printrecords.moc"
