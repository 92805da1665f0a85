#include "core/ledger/ListTexts.h"
#include "core/ledger/ShownLedger.h"
#include "support/SampleRecords.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using LedgerMoves::Move;

Q_DECLARE_METATYPE(ViewMode)
Q_DECLARE_METATYPE(LedgerView::Kind)
Q_DECLARE_METATYPE(SearchConditions)

namespace {

const DataFolder Folder(u"/office/Vandrel"_s);

// The records' bytes back to back: reference numbers as listed, the (1-based) places in deleted
// marked deleted.
QByteArray recordsOf(const QList<qint32>& numbers, const QList<int>& deleted = {})
{
    QByteArray bytes;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const int n = int(i + 1);
        bytes += SampleRecords::record(numbers[i], u"R%1"_s.arg(n), deleted.contains(n) ? 1 : 0)
                     .toBytes()
                     .value();
    }
    return bytes;
}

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
    shown.setCount(qint32(records.size() / LedgerRecord::Size));
    shown.fill(records);
    return shown;
}

LedgerRecord withTexts(LedgerRecord r, const QString& address, const QString& contents,
                       const QString& disposal, const QString& charge)
{
    r.EntrustAddr = LedgerRecord::fixedWidth(address, LedgerRecord::EntrustAddrWidth);
    r.WorkContents = LedgerRecord::fixedWidth(contents, LedgerRecord::WorkContentsWidth);
    r.WorkDisposal = LedgerRecord::fixedWidth(disposal, LedgerRecord::WorkDisposalWidth);
    r.ChargeName = LedgerRecord::fixedWidth(charge, LedgerRecord::ChargeNameWidth);
    return r;
}

LedgerRecord doneOn(LedgerRecord r, qint16 year, qint16 month, qint16 day, qint16 workYear)
{
    r.DoneYear = year;
    r.DoneMonth = month;
    r.DoneDay = day;
    r.WorkYear = workYear;
    return r;
}

LedgerRecord kinds(LedgerRecord r, std::array<qint16, 3> devision, bool attached)
{
    r.Devision = devision;
    r.AppendLetter = attached ? LedgerRecord::Selected : qint16(0);
    r.NonAppendLetter = attached ? qint16(0) : LedgerRecord::Selected;
    return r;
}

// Six records of the office's clients, the third deleted:
//  1 株式会社ミルトナ  法人 東京都          法人税申告 作成     鈴木一郎 15.5.28  年分15 １・３号
//  有 2 山田　太郎        個人 大阪府大阪市    所得税申告 確定申告 鈴木一郎 15.6.1   年分14 １号 無
//  3 山田 太郎 (削除)  個人 大阪府大阪市    所得税申告 確定申告 鈴木一郎 15.6.30  年分15 １号 無 4
//  ヤマダ商店        法人 (空欄)          消費税申告 (空欄)   (空欄)   15.7.1   年分16 ２号     有
//  5 やまだ　はなこ    個人 東京都千代田区  相続税申告 確定申告 佐藤花子 15.12.31 年分15 ３号 有 6
//  さくら商事        法人 東京都          法人税申告 作成     鈴木一郎 16.1.1   年分15 １・２号 無
QByteArray clientsLedger()
{
    using SampleRecords::individual;
    using SampleRecords::record;
    const QList<LedgerRecord> records{
        record(101, u"株式会社ミルトナ"_s),
        kinds(doneOn(withTexts(individual(102, u"山田　太郎"_s), u"大阪府大阪市"_s, u"所得税申告"_s,
                               u"確定申告"_s, u"鈴木一郎"_s),
                     15, 6, 1, 14),
              {1, 0, 0}, false),
        kinds(doneOn(withTexts(individual(103, u"山田 太郎"_s), u"大阪府大阪市"_s, u"所得税申告"_s,
                               u"確定申告"_s, u"鈴木一郎"_s),
                     15, 6, 30, 15),
              {1, 0, 0}, false),
        kinds(doneOn(withTexts(record(104, u"ヤマダ商店"_s), QString(), u"消費税申告"_s, QString(),
                               QString()),
                     15, 7, 1, 16),
              {0, 1, 0}, true),
        kinds(doneOn(withTexts(individual(105, u"やまだ　はなこ"_s), u"東京都千代田区"_s,
                               u"相続税申告"_s, u"確定申告"_s, u"佐藤花子"_s),
                     15, 12, 31, 15),
              {0, 0, 1}, true),
        kinds(doneOn(record(106, u"さくら商事"_s), 16, 1, 1, 15), {1, 1, 0}, false),
    };
    QByteArray bytes;
    for (LedgerRecord r : records) {
        if (r.TurnNum == 103)
            r.Deleted = 1;
        bytes += r.toBytes().value();
    }
    return bytes;
}

} // namespace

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
    void filterShowsTheRecordsFound_data();
    void filterShowsTheRecordsFound();
    void siftedRowsNameTheirRecords();
    void filterStaysThroughFillsUntilReleased();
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
    records[2 * LedgerRecord::Size + 4] = 2; // record 3: a flag that is neither
    const ShownLedger shown = listed(records);
    QCOMPARE(shown.count(), 4);
    QCOMPARE(shown.listedRows(), 4);
    QCOMPARE(shown.deletedFlag(1), qint16(0));
    QCOMPARE(shown.deletedFlag(2), qint16(1));
    QCOMPARE(shown.deletedFlag(3), qint16(2));
    QVERIFY(!shown.isDeleted(1) && shown.isDeleted(2) && !shown.isDeleted(3));
    QVERIFY(!shown.deletedFlag(0));
    QVERIFY(!shown.deletedFlag(5));
    QCOMPARE(shown.listedRecord(3), QByteArrayView(records).sliced(2 * 296, 296));
    QVERIFY(shown.listedRecord(5).isEmpty());
    // The first live row is the first whose flag is 0: a flag of 2 is not live.
    QCOMPARE(shown.firstLive().value_or(0), 1);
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

    const ShownLedger shown = listed(recordsOf(numbers, {1}));
    QCOMPARE(shown.bounds(), (ReferenceBounds{first, last}));
}

void TestShownLedger::countRunsAheadOfTheList()
{
    // 新規 counts two more records another program added; the list still holds five.
    ShownLedger shown = listed(recordsOf(runOn(1, 5), {5}));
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

    QCOMPARE(listed(recordsOf(runOn(1, 3)), view).listedDataDiffers(now), differs);
}

void TestShownLedger::listTextsAreTheGridsRows()
{
    const QByteArray records = recordsOf({7, 8}, {2});
    const ShownLedger shown = listed(records);
    const QList<QStringList> texts = shown.listTexts();
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts[0], ListTexts::headerTexts());
    QCOMPARE(texts[1], ListTexts::rowTexts(LedgerRecord::fromBytes(records.first(296))));
    QCOMPARE(texts[2].at(ListTexts::TurnNumColumn), u"8"_s);
    QCOMPARE(texts[2].at(ListTexts::DeletedColumn), u"1"_s);
    QCOMPARE(shown.rows()->bytes(), records);
}

void TestShownLedger::movesOverTheListedFlags()
{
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

    ShownLedger unread(Folder);
    QVERIFY(unread.dataMark().isEmpty());
    QVERIFY(unread.shownRecordMark().isEmpty());
}

void TestShownLedger::shownRecordFollowsItsWrites()
{
    const QByteArray records = recordsOf(runOn(1, 2));
    ShownLedger shown = listed(records, ViewMode::YearFileView);
    shown.setYearFile(u"/kept/year.dat"_s);
    shown.showRecord(2, records.sliced(296));
    QCOMPARE(shown.record().view, ViewMode::YearFileView);
    QCOMPARE(shown.record().path, u"/kept/year.dat"_s);
    QCOMPARE(shown.record().number, 2);

    const ReadMark deletedMark{"after the deletion", 0, {}};
    shown.recordDeleted(deletedMark);
    QByteArray deleted = records.sliced(296);
    deleted[4] = 1;
    QCOMPARE(shown.record().bytes.toHex(), deleted.toHex());
    QCOMPARE(shown.dataMark(), deletedMark);
    const ReadMark writtenMark{"after the amendment", 0, {}};
    shown.recordWritten(records.first(296), writtenMark);
    QCOMPARE(shown.record().bytes, records.first(296));
    QCOMPARE(shown.dataMark(), writtenMark);
    shown.forgetRecord();
    QVERIFY(!shown.record().valid);
    QVERIFY(shown.record().bytes.isEmpty());
}

void TestShownLedger::filterShowsTheRecordsFound_data()
{
    QTest::addColumn<SearchConditions>("conditions");
    QTest::addColumn<QList<qint32>>("records");
    QTest::addColumn<QString>("summary");

    const auto row = [](const char* name, const SearchConditions& c, const QList<qint32>& records,
                        const QString& summary) {
        QTest::newRow(name) << c << records << summary;
    };
    const auto text = [](TextCondition SearchConditions::*field, const QString& typed,
                         bool withDeleted = false) {
        SearchConditions c;
        (c.*field).text = typed;
        c.includeDeleted = withDeleted;
        return c;
    };
    const auto blank = [](TextCondition SearchConditions::*field) {
        SearchConditions c;
        (c.*field).blank = true;
        return c;
    };
    const auto done = [](std::optional<StoredDate> from, std::optional<StoredDate> to,
                         bool withDeleted = false) {
        SearchConditions c;
        c.doneFrom = from;
        c.doneTo = to;
        c.includeDeleted = withDeleted;
        return c;
    };
    const auto years = [](std::optional<qint16> from, std::optional<qint16> to) {
        SearchConditions c;
        c.yearFrom = from;
        c.yearTo = to;
        return c;
    };
    const auto devision = [](bool first, bool second, bool third) {
        SearchConditions c;
        c.devision = {first, second, third};
        return c;
    };
    const QString allLive = u"絞込中：5件／全 5件"_s;

    row("no condition: every live record", SearchConditions(), {1, 2, 4, 5, 6}, allLive);
    SearchConditions everything;
    everything.includeDeleted = true;
    row("no condition, deleted ones too", everything, {1, 2, 3, 4, 5, 6}, u"絞込中：6件／全 6件"_s);

    // 委嘱者 as a clerk types it: 「山田　太郎」 by 山田太郎.
    row("name typed without its space", text(&SearchConditions::client, u"山田太郎"_s), {2},
        u"絞込中：1件／全 5件"_s);
    row("name, deleted ones too", text(&SearchConditions::client, u"山田太郎"_s, true), {2, 3},
        u"絞込中：2件／全 6件"_s);
    row("name with a half-width space", text(&SearchConditions::client, u"山田 太郎"_s), {2},
        u"絞込中：1件／全 5件"_s);
    row("part of a name", text(&SearchConditions::client, u"商"_s), {4, 6},
        u"絞込中：2件／全 5件"_s);
    row("hiragana finds katakana", text(&SearchConditions::client, u"やまだ"_s), {4, 5},
        u"絞込中：2件／全 5件"_s);
    row("half-width katakana", text(&SearchConditions::client, u"ﾔﾏﾀﾞ"_s), {4, 5},
        u"絞込中：2件／全 5件"_s);
    row("part of a company's name", text(&SearchConditions::client, u"ミルトナ"_s), {1},
        u"絞込中：1件／全 5件"_s);
    row("nothing found", text(&SearchConditions::client, u"山田次郎"_s), {},
        u"絞込中：0件／全 5件"_s);

    // 住所, 内容, 処理, 担当税理士: parts, and 空欄.
    row("address", text(&SearchConditions::address, u"千代田"_s), {5}, u"絞込中：1件／全 5件"_s);
    row("address blank", blank(&SearchConditions::address), {4}, u"絞込中：1件／全 5件"_s);
    row("contents", text(&SearchConditions::contents, u"法人税"_s), {1, 6},
        u"絞込中：2件／全 5件"_s);
    row("disposal", text(&SearchConditions::disposal, u"確定"_s), {2, 5}, u"絞込中：2件／全 5件"_s);
    row("disposal blank", blank(&SearchConditions::disposal), {4}, u"絞込中：1件／全 5件"_s);
    row("charge", text(&SearchConditions::charge, u"佐藤"_s), {5}, u"絞込中：1件／全 5件"_s);
    row("charge blank", blank(&SearchConditions::charge), {4}, u"絞込中：1件／全 5件"_s);

    // 業務処理日付: both ends belong to the range.
    row("done from a record's day", done(StoredDate{15, 6, 1}, {}), {2, 4, 5, 6},
        u"絞込中：4件／全 5件"_s);
    row("done to a record's day", done({}, StoredDate{15, 6, 1}), {1, 2}, u"絞込中：2件／全 5件"_s);
    row("done within a range", done(StoredDate{15, 6, 2}, StoredDate{15, 12, 31}), {4, 5},
        u"絞込中：2件／全 5件"_s);
    row("done within a range, deleted ones too",
        done(StoredDate{15, 6, 2}, StoredDate{15, 12, 31}, true), {3, 4, 5},
        u"絞込中：3件／全 6件"_s);
    row("done over the year's end", done(StoredDate{15, 12, 31}, StoredDate{16, 1, 1}), {5, 6},
        u"絞込中：2件／全 5件"_s);

    // 業務処理年分.
    row("one year", years(15, 15), {1, 5, 6}, u"絞込中：3件／全 5件"_s);
    row("up to a year", years({}, 14), {2}, u"絞込中：1件／全 5件"_s);
    row("from a year", years(16, {}), {4}, u"絞込中：1件／全 5件"_s);

    // 業務区分, 法人/個人, 添付書面.
    row("１号", devision(true, false, false), {1, 2, 6}, u"絞込中：3件／全 5件"_s);
    row("１号 and ３号", devision(true, false, true), {1}, u"絞込中：1件／全 5件"_s);
    row("２号", devision(false, true, false), {4, 6}, u"絞込中：2件／全 5件"_s);
    SearchConditions corporations;
    corporations.clientKind = SearchConditions::ClientKind::Corporation;
    row("法人", corporations, {1, 4, 6}, u"絞込中：3件／全 5件"_s);
    SearchConditions individuals;
    individuals.clientKind = SearchConditions::ClientKind::Individual;
    row("個人", individuals, {2, 5}, u"絞込中：2件／全 5件"_s);
    SearchConditions attached;
    attached.attachment = SearchConditions::Attachment::Attached;
    row("添付 有", attached, {1, 4, 5}, u"絞込中：3件／全 5件"_s);
    SearchConditions notAttached;
    notAttached.attachment = SearchConditions::Attachment::NotAttached;
    row("添付 無", notAttached, {2, 6}, u"絞込中：2件／全 5件"_s);

    // Together: every condition holds.
    SearchConditions yamadaCorporations = text(&SearchConditions::client, u"やまだ"_s);
    yamadaCorporations.clientKind = SearchConditions::ClientKind::Corporation;
    row("name and 法人", yamadaCorporations, {4}, u"絞込中：1件／全 5件"_s);
    SearchConditions inTokyoThisYear = text(&SearchConditions::address, u"東京都"_s);
    inTokyoThisYear.yearFrom = 15;
    inTokyoThisYear.yearTo = 15;
    inTokyoThisYear.doneTo = StoredDate{15, 12, 31};
    row("address, year and date", inTokyoThisYear, {1, 5}, u"絞込中：2件／全 5件"_s);
}

void TestShownLedger::filterShowsTheRecordsFound()
{
    QFETCH(SearchConditions, conditions);
    QFETCH(QList<qint32>, records);
    QFETCH(QString, summary);

    const QByteArray bytes = clientsLedger();
    ShownLedger shown = listed(bytes);
    QVERIFY(shown.filterSummary().isEmpty());
    shown.setFilter(conditions);
    QVERIFY(shown.isFiltered());
    QCOMPARE(shown.shownRecords(), records);
    QCOMPARE(shown.listedRows(), records.size());
    QCOMPARE(shown.filterSummary(), summary);
    // Each row holds its record, as the grid and the export read it.
    const QList<QStringList> texts = shown.listTexts();
    QCOMPARE(texts.size(), records.size() + 1);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const qint32 row = qint32(i + 1);
        QCOMPARE(shown.recordAt(row), records[i]);
        QCOMPARE(shown.rowOf(records[i]), row);
        QCOMPARE(shown.listedRecord(row),
                 QByteArrayView(bytes).sliced((records[i] - 1) * LedgerRecord::Size, 296));
        QCOMPARE(texts[row].at(ListTexts::TurnNumColumn), QString::number(100 + records[i]));
    }
    // The count stays the file's.
    QCOMPARE(shown.count(), 6);
}

void TestShownLedger::siftedRowsNameTheirRecords()
{
    const QByteArray bytes = clientsLedger();
    ShownLedger shown = listed(bytes);
    SearchConditions yamada;
    yamada.client.text = u"山田"_s;
    yamada.includeDeleted = true;
    shown.setFilter(yamada);

    // Records 2 and 3, the deleted one a row of its own to be seen.
    QCOMPARE(shown.shownRecords(), (QList<qint32>{2, 3}));
    QVERIFY(shown.showsDeletedRows());
    QCOMPARE(shown.deletedFlag(2), qint16(1));
    QCOMPARE(shown.recordAt(0), 0);
    QCOMPARE(shown.recordAt(3), 0);
    QVERIFY(!shown.rowOf(1));
    QVERIFY(!shown.rowOf(4));
    // Its rows do not run through the reference numbers: no range of them is marked.
    QVERIFY(!shown.bounds());

    // The moves stop at every row found, the deleted one too.
    QCOMPARE(shown.firstLive(), 1);
    shown.setCurrent(1);
    QCOMPARE(shown.step(Move::Next), (LedgerMoves::Step{2, {}}));
    QCOMPARE(shown.step(Move::Last), (LedgerMoves::Step{2, {}}));
    QCOMPARE(shown.step(Move::Previous).refusal, u"先頭レコードが表示されています。"_s);
    shown.setCurrent(2);
    QCOMPARE(shown.step(Move::Next).refusal, u"最終レーコドが表示されています。"_s);
    QCOMPARE(shown.step(Move::First), (LedgerMoves::Step{1, {}}));

    // Without deleted ones, the deleted record is no row; what is written over in place is
    // still told from the whole file's bytes.
    yamada.includeDeleted = false;
    shown.setFilter(yamada);
    QCOMPARE(shown.shownRecords(), QList<qint32>{2});
    QVERIFY(!shown.showsDeletedRows());
    QVERIFY(!shown.listedDataDiffers(bytes));
    QCOMPARE(shown.listedBytes(), bytes);
    QByteArray overwritten = bytes;
    overwritten[4 * 296 + 62] = 'X';
    QVERIFY(shown.listedDataDiffers(overwritten));

    // The count runs ahead of the list (新規): the rows stay those listed.
    shown.setCount(9);
    QCOMPARE(shown.listedRows(), 1);
    QCOMPARE(shown.recordAt(1), 2);
}

void TestShownLedger::filterStaysThroughFillsUntilReleased()
{
    const QByteArray bytes = clientsLedger();
    ShownLedger shown = listed(bytes);
    shown.setCurrent(4);
    SearchConditions individuals;
    individuals.clientKind = SearchConditions::ClientKind::Individual;
    shown.setFilter(individuals);
    QCOMPARE(shown.shownRecords(), (QList<qint32>{2, 5}));

    // 表示 or another view reads records anew: they are sifted by the same conditions.
    QByteArray more = bytes + SampleRecords::individual(107, u"新井一郎"_s).toBytes().value();
    shown.setCount(7);
    shown.fill(more);
    QCOMPARE(shown.shownRecords(), (QList<qint32>{2, 5, 7}));
    QCOMPARE(shown.filterSummary(), u"絞込中：3件／全 6件"_s);
    shown.setView(ViewMode::AllPeriodsView);
    shown.fill(bytes.first(2 * 296));
    QCOMPARE(shown.shownRecords(), QList<qint32>{2});

    // Released: every record again, row n record n.
    shown.setView(ViewMode::DataView);
    shown.fill(more);
    shown.setFilter(std::nullopt);
    QVERIFY(!shown.isFiltered());
    QVERIFY(shown.filterSummary().isEmpty());
    QCOMPARE(shown.listedRows(), 7);
    QCOMPARE(shown.shownRecords(), (QList<qint32>{1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(shown.recordAt(3), 3);
    QCOMPARE(shown.rowOf(7), 7);
    QCOMPARE(shown.rows()->bytes(), more);
    QCOMPARE(shown.bounds(), (ReferenceBounds{101, 107}));
    QVERIFY(shown.isDeleted(3));
    QVERIFY(!shown.showsDeletedRows());
}

QTEST_GUILESS_MAIN(TestShownLedger)
#include "tst_shownledger.moc"
