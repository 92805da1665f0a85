/*
 * Exercises ShownLedger, the state behind what the ledger window lists and shows. It covers which
 * file and label each view mode maps to, the listed records with their deleted flags, the
 * reference-number bounds, the grid's row texts, moves between live rows, and the read marks and
 * shown record that registrations and writes leave behind. Helpers build a run of sample records
 * back to back. listed() then sets the view, the count and the list in that order before each test
 * queries the result. Record bytes are addressed in 296-byte steps, the same length the helpers
 * take from LedgerRecord::Size.
 */
#include "core/ledger/ListTexts.h"
#include "core/ledger/ShownLedger.h"
#include "support/SampleRecords.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using LedgerMoves::Move;

// Registering both enums lets QTest::addColumn and QFETCH carry them through data rows.
Q_DECLARE_METATYPE(ViewMode)
Q_DECLARE_METATYPE(LedgerView::Kind)

namespace {

// Every ledger here uses this folder; the data-view row expects its file at Vandrel01.dat under
// it, and the all-periods row expects Vandrel_Bup.dat.
const DataFolder Folder(u"/office/Vandrel"_s);

// The records' bytes back to back: reference numbers as listed, the (1-based) places in deleted
// marked deleted.
QByteArray recordsOf(const QList<qint32>& numbers, const QList<int>& deleted = {})
{
    QByteArray bytes;
    // A record's label R1, R2, … follows its 1-based place, and that place, not its reference
    // number, decides the flag: runOn(1, 4) with {2, 4} flags the second and fourth records.
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const int n = int(i + 1);
        bytes += SampleRecords::record(numbers[i], u"R%1"_s.arg(n), deleted.contains(n) ? 1 : 0)
                     .toBytes()
                     .value();
    }
    return bytes;
}

// Consecutive numbers from first: runOn(40001, 5) gives 40001 to 40005.
QList<qint32> runOn(qint32 first, int count)
{
    QList<qint32> numbers;
    for (int i = 0; i < count; ++i)
        numbers << first + i;
    return numbers;
}

// A ledger of the data view counted and listed as the window fills its list.
ShownLedger listed(const QByteArray& records, ViewMode view = ViewMode::DataView)
{
    ShownLedger shown(Folder);
    shown.setView(view);
    // The count takes whole records only: integer division drops a partial tail, so 3 * Size + 10
    // bytes counts 3.
    shown.setCount(qint32(records.size() / LedgerRecord::Size));
    shown.fill(records);
    return shown;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows that its namesake
// fetches.
class TestShownLedger final : public QObject {
    Q_OBJECT

private slots:
    void fileAndLabelOfTheView_data();
    void fileAndLabelOfTheView();
    void flagsComeFromTheRecords();
    void boundsWhileTheListHoldsEveryRecord_data();
    void boundsWhileTheListHoldsEveryRecord();
    void countRunsAheadOfTheList();
    void listedDataThatDiffers_data();
    void listedDataThatDiffers();
    void listTextsAreTheGridsRows();
    void movesOverTheListedFlags();
    void registrationLeavesTheHistorysNumber();
    void shownRecordFollowsItsWrites();
};

void TestShownLedger::fileAndLabelOfTheView_data()
{
    QTest::addColumn<ViewMode>("view");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("label");
    QTest::addColumn<LedgerView::Kind>("kind");

    QTest::newRow("data") << ViewMode::DataView << u"/office/Vandrel/Vandrel01.dat"_s
                          << u"令和7年度"_s << LedgerView::Kind::Current;
    QTest::newRow("year file") << ViewMode::YearFileView << u"/kept/処理簿_令和6年度.dat"_s
                               << u"処理簿_令和6年度"_s << LedgerView::Kind::Year;
    QTest::newRow("all periods") << ViewMode::AllPeriodsView << u"/office/Vandrel/Vandrel_Bup.dat"_s
                                 << u"全期間"_s << LedgerView::Kind::History;
}

void TestShownLedger::fileAndLabelOfTheView()
{
    QFETCH(ViewMode, view);
    QFETCH(QString, path);
    QFETCH(QString, label);
    QFETCH(LedgerView::Kind, kind);

    ShownLedger shown(Folder);
    // The year file is set before the view, so every row can check that it is kept whichever view
    // is chosen.
    shown.setYearFile(u"/kept/処理簿_令和6年度.dat"_s);
    shown.setView(view);
    Period period;
    period.PeriodFromYear = 37; // 令和7年
    period.PeriodFromMonth = 4;
    period.PeriodFromDay = 1;
    QCOMPARE(shown.path(), path);
    QCOMPARE(shown.label(period), label);
    // The store is asked for the same records: a closed year by its file.
    QCOMPARE(shown.ledgerView().kind, kind);
    QCOMPARE(shown.ledgerView().year,
             kind == LedgerView::Kind::Year ? u"/kept/処理簿_令和6年度.dat"_s : QString());
    // The year file stays chosen whatever is shown.
    QCOMPARE(shown.yearFile(), u"/kept/処理簿_令和6年度.dat"_s);
}

void TestShownLedger::flagsComeFromTheRecords()
{
    QByteArray records = recordsOf(runOn(1, 4), {2, 4});
    // Byte 4 of a record holds its deleted flag, the same offset that recordDeleted sets in the
    // last test; record 3 begins at 2 * Size.
    records[2 * LedgerRecord::Size + 4] = 2; // record 3: a flag that is neither
    const ShownLedger shown = listed(records);
    QCOMPARE(shown.count(), 4);
    QCOMPARE(shown.listedRows(), 4);
    QCOMPARE(shown.deletedFlag(1), qint16(0));
    QCOMPARE(shown.deletedFlag(2), qint16(1));
    QCOMPARE(shown.deletedFlag(3), qint16(2));
    QVERIFY(!shown.isDeleted(1) && shown.isDeleted(2) && !shown.isDeleted(3));
    // Rows outside 1..count read as flag 0 rather than failing, and listedRecord gives an empty
    // view past the list.
    QVERIFY(!shown.deletedFlag(0));
    QVERIFY(!shown.deletedFlag(5));
    QCOMPARE(shown.listedRecord(3), QByteArrayView(records).sliced(2 * 296, 296));
    QVERIFY(shown.listedRecord(5).isEmpty());
    // The first live row is the first whose flag is 0: a flag of 2 is not live.
    QCOMPARE(shown.firstLive().value_or(0), 1);
    // Dropping record 1 leaves flags 1, 2 and 1, so no row is live; flagging places 1 and 2
    // instead makes row 3 the first live one.
    QVERIFY(!listed(records.sliced(296)).firstLive());
    QCOMPARE(listed(recordsOf(runOn(1, 4), {1, 2})).firstLive().value_or(0), 3);
}

void TestShownLedger::boundsWhileTheListHoldsEveryRecord_data()
{
    QTest::addColumn<QList<qint32>>("numbers");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");

    QTest::newRow("1 to 5") << runOn(1, 5) << qint64(1) << qint64(5);
    // Whole, never cut to the 16 bits of the record numbers.
    QTest::newRow("above 32767") << runOn(40001, 5) << qint64(40001) << qint64(40005);
    QTest::newRow("a number typed over its proposal")
        << QList<qint32>{1, 2, 3, 4, 10} << qint64(1) << qint64(10);
    QTest::newRow("negative") << QList<qint32>{-5, -4} << qint64(-5) << qint64(-4);
}

void TestShownLedger::boundsWhileTheListHoldsEveryRecord()
{
    QFETCH(QList<qint32>, numbers);
    QFETCH(qint64, first);
    QFETCH(qint64, last);

    // Record 1 is flagged deleted in every row, yet its number still sets the lower bound: {1, 2,
    // 3, 4, 10} gives 1 to 10.
    const ShownLedger shown = listed(recordsOf(numbers, {1}));
    QCOMPARE(shown.bounds(), (ReferenceBounds{first, last}));
}

void TestShownLedger::countRunsAheadOfTheList()
{
    // 新規 counts two more records another program added; the list still holds five.
    ShownLedger shown = listed(recordsOf(runOn(1, 5), {5}));
    // With a count of 7 and five records listed, bounds are withheld, row 6 reads as flag 0, and
    // listTexts gives the header plus the five listed rows.
    shown.setCount(7);
    QCOMPARE(shown.listedRows(), 5);
    QVERIFY(!shown.bounds());
    QVERIFY(shown.isDeleted(5));
    QVERIFY(!shown.deletedFlag(6));
    QCOMPARE(shown.listTexts().size(), 6);
    // A list that could not be read holds nothing.
    shown.fill(QByteArray());
    QCOMPARE(shown.count(), 7);
    QCOMPARE(shown.listedRows(), 0);
    QVERIFY(!shown.bounds());
    QVERIFY(!shown.firstLive());
    // An empty file.
    QVERIFY(!listed(QByteArray()).bounds());
    QCOMPARE(listed(QByteArray()).listTexts().size(), 1);
}

void TestShownLedger::listedDataThatDiffers_data()
{
    QTest::addColumn<ViewMode>("view");
    QTest::addColumn<QByteArray>("now");
    QTest::addColumn<bool>("differs");

    const QByteArray records = recordsOf(runOn(1, 3));
    QByteArray overwritten = records;
    // Offset 62 inside record 2 changes the bytes without changing the length, so only a byte
    // comparison notices it.
    overwritten[296 + 62] = 'X'; // record 2's client, written over in place
    QTest::newRow("as listed") << ViewMode::DataView << records << false;
    QTest::newRow("written over in place") << ViewMode::DataView << overwritten << true;
    // Another length is the file's own check; a list of another file says nothing.
    QTest::newRow("longer") << ViewMode::DataView << records + recordsOf({4}) << false;
    QTest::newRow("a year file listed") << ViewMode::YearFileView << overwritten << false;
}

void TestShownLedger::listedDataThatDiffers()
{
    QFETCH(ViewMode, view);
    QFETCH(QByteArray, now);
    QFETCH(bool, differs);

    // Every row lists the same three records; only the bytes now read and the view vary.
    QCOMPARE(listed(recordsOf(runOn(1, 3)), view).listedDataDiffers(now), differs);
}

void TestShownLedger::listTextsAreTheGridsRows()
{
    const QByteArray records = recordsOf({7, 8}, {2});
    const ShownLedger shown = listed(records);
    const QList<QStringList> texts = shown.listTexts();
    // Row 0 is the header, followed by one row per listed record; record 8 sits at place 2, so its
    // deleted column reads 1.
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts[0], ListTexts::headerTexts());
    QCOMPARE(texts[1], ListTexts::rowTexts(LedgerRecord::fromBytes(records.first(296))));
    QCOMPARE(texts[2].at(ListTexts::TurnNumColumn), u"8"_s);
    QCOMPARE(texts[2].at(ListTexts::DeletedColumn), u"1"_s);
    // rows() gives back the listed bytes unchanged.
    QCOMPARE(shown.rows()->bytes(), records);
}

void TestShownLedger::movesOverTheListedFlags()
{
    // Places 3 and 5 are deleted, which leaves live rows 1, 2 and 4. Next from 2 skips to 4 and
    // Last stops at 4. Next from 4, or Previous from 1, gives a refusal text instead of a row.
    ShownLedger shown = listed(recordsOf(runOn(1, 5), {3, 5}));
    shown.setCurrent(2);
    QCOMPARE(shown.step(Move::Next), (LedgerMoves::Step{4, {}}));
    QCOMPARE(shown.step(Move::Last), (LedgerMoves::Step{4, {}}));
    shown.setCurrent(4);
    QCOMPARE(shown.step(Move::Next).refusal, u"最終レコードが表示されています。"_s);
    QCOMPARE(shown.step(Move::Previous), (LedgerMoves::Step{2, {}}));
    shown.setCurrent(1);
    QCOMPARE(shown.step(Move::Previous).refusal, u"先頭レコードが表示されています。"_s);
}

void TestShownLedger::registrationLeavesTheHistorysNumber()
{
    ShownLedger shown = listed(recordsOf(runOn(1, 2)));
    shown.setDataMark(ReadMark{"as counted", 0, {}});
    const QByteArray added = recordsOf({3});
    const ReadMark after{"as registered", 0, {}};

    // Written carries record number 3 and the value 9, which becomes both the count and the
    // current row; the list itself keeps its two rows.
    shown.registered(LedgerStore::Written{3, 9, after}, added);
    QCOMPARE(shown.count(), 9);
    QCOMPARE(shown.current(), 9);
    QCOMPARE(shown.listedRows(), 2); // listed again by 表示
    QVERIFY(shown.record().valid);
    QCOMPARE(shown.record().view, ViewMode::DataView);
    QCOMPARE(shown.record().path, Folder.dataFile());
    QCOMPARE(shown.record().number, 3);
    QCOMPARE(shown.record().bytes, added);
    // The next write is checked against the ledger as the registration left it.
    QCOMPARE(shown.dataMark(), after);
    // What a write of the shown record checks against: the ledger as read, holding the record
    // as the panel read it.
    QCOMPARE(shown.shownRecordMark(), after.withRecord(3, added));

    // A ledger that was never read holds empty marks for both checks.
    ShownLedger unread(Folder);
    QVERIFY(unread.dataMark().isEmpty());
    QVERIFY(unread.shownRecordMark().isEmpty());
}

void TestShownLedger::shownRecordFollowsItsWrites()
{
    const QByteArray records = recordsOf(runOn(1, 2));
    // The year-file view is listed before the year file is set, yet the shown record still takes
    // the path chosen last.
    ShownLedger shown = listed(records, ViewMode::YearFileView);
    shown.setYearFile(u"/kept/year.dat"_s);
    shown.showRecord(2, records.sliced(296));
    QCOMPARE(shown.record().view, ViewMode::YearFileView);
    QCOMPARE(shown.record().path, u"/kept/year.dat"_s);
    QCOMPARE(shown.record().number, 2);

    const ReadMark deletedMark{"after the deletion", 0, {}};
    // recordDeleted marks the shown copy by setting its flag byte to 1 and adopts the new mark, so
    // the next write checks against the ledger as the deletion left it.
    shown.recordDeleted(deletedMark);
    QByteArray deleted = records.sliced(296);
    deleted[4] = 1;
    QCOMPARE(shown.record().bytes.toHex(), deleted.toHex());
    QCOMPARE(shown.dataMark(), deletedMark);
    const ReadMark writtenMark{"after the amendment", 0, {}};
    // recordWritten replaces the shown bytes with what was written and takes its mark.
    shown.recordWritten(records.first(296), writtenMark);
    QCOMPARE(shown.record().bytes, records.first(296));
    QCOMPARE(shown.dataMark(), writtenMark);
    // After forgetRecord, no record is valid and no bytes are kept.
    shown.forgetRecord();
    QVERIFY(!shown.record().valid);
    QVERIFY(shown.record().bytes.isEmpty());
}

// Runs without a GUI application, since nothing here draws.
QTEST_GUILESS_MAIN(TestShownLedger)
#include "tst_shownledger.moc"
