/*
 * Tests VersionRows, which turns one ChangeEntry into a table row of texts plus the changed
 * columns and the deleted and late flags, and which also builds the header, the caption and the
 * restorable check. Each case builds record bytes from one sample record, changed only by an
 * optional Change callback. entryOf wraps those bytes in an entry with a fixed user, computer,
 * instant and offset. In a row, the entry's own columns come before First. The record's list
 * columns follow in ListTexts order, so a record cell is read at First plus a ListTexts index.
 */
#include "core/history/RecordHistory.h"
#include "core/history/VersionRows.h"
#include "core/ledger/ListTexts.h"
#include "core/store/LedgerRecord.h"
#include "support/SampleRecords.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

using K = ChangeEntry::Kind;
using T = ChangeEntry::Timeliness;
using Change = std::function<void(LedgerRecord&)>;

// Index of the first record column; the header test proves six entry columns come before it.
constexpr int First = int(VersionRows::FirstRecordColumn);

QByteArray bytesOf(const LedgerRecord& record)
{
    // The tests take the bytes straight from toBytes' result, relying on the sample always
    // serialising.
    return record.toBytes().value();
}

// With the default empty Change the sample is left as built, so sample() serves as the "before"
// and sample(change) as the "after" of a case, differing only in the fields the callback touches.
QByteArray sample(const Change& change = {})
{
    // Reference number 7 and this name reappear in the caption texts; the address 東京都 and remarks
    // 期限内申告 that recordTexts expects come from this sample too.
    LedgerRecord record = SampleRecords::record(7, u"山田　太郎"_s);
    if (change)
        change(record);
    return bytesOf(record);
}

// Every entry gets the same user, computer and time, so only kind, bytes and timeliness vary
// between cases; timeText overrides the time fields afterwards.
ChangeEntry entryOf(K kind, QByteArray before, QByteArray after, T timeliness = T::InTime)
{
    ChangeEntry e;
    e.kind = kind;
    e.record = 3;
    e.before = std::move(before);
    e.after = std::move(after);
    e.timeliness = timeliness;
    e.user = u"suzuki"_s;
    e.computer = u"OFFICE-PC"_s;
    e.utcMilliseconds =
        QDateTime(QDate(2025, 4, 1), QTime(0, 30, 5), QTimeZone::utc()).toMSecsSinceEpoch();
    e.offsetSeconds = 9 * 3600;
    return e;
}

QString padded(const QString& text, int width)
{
    // Pads to the field's stored width, so a changed value equals the stored form and only a real
    // change differs from the sample.
    return LedgerRecord::fixedWidth(text, width);
}

} // namespace

// Lets a std::function be carried in a QTest data column.
Q_DECLARE_METATYPE(Change)

class TestVersionRows final : public QObject {
    Q_OBJECT

private slots:
    void changedFields_data();
    void changedFields();
    void timeText_data();
    void timeText();
    void lateMark_data();
    void lateMark();
    void recordTexts();
    void renewalNamesItsYearFile();
    void everyFieldHasAColumnOfTheRecord();
    void header();
    void caption_data();
    void caption();
    void restorable_data();
    void restorable();
};

void TestVersionRows::changedFields_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withBefore");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("kindText");
    QTest::addColumn<QString>("changedText");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<bool>("deleted");

    // Builds a Change that assigns one member through a pointer to member, e.g.
    // set(&LedgerRecord::Deleted, qint16(1)) sets the flag and nothing else.
    const auto set = [](auto member, auto value) -> Change {
        return [member, value](LedgerRecord& r) {
            r.*member = value;
        };
    };
    // A registration has no before bytes, so there is nothing to compare: the changed text is
    // empty and no column is marked.
    QTest::newRow("登録: the record is born, nothing is marked")
        << int(K::Registration) << false << Change() << u"登録"_s << QString() << QList<int>()
        << false;
    QTest::newRow("修正 of the address")
        << int(K::Amendment) << true
        << set(&LedgerRecord::EntrustAddr, padded(u"大阪府"_s, LedgerRecord::EntrustAddrWidth))
        << u"修正"_s << u"委嘱者住所"_s << QList<int>{First + ListTexts::EntrustAddrColumn}
        << false;
    // WorkMonth and WorkYearUnit both map to WorkPeriodColumn: the changed text names both fields,
    // but the column is listed once.
    QTest::newRow("修正 of two fields of one column: one cell")
        << int(K::Amendment) << true << Change([](LedgerRecord& r) {
               r.WorkMonth = 12;
               r.WorkYearUnit = padded(u"年分"_s, LedgerRecord::WorkYearUnitWidth);
           })
        << u"修正"_s << u"決算月、年分・月期"_s << QList<int>{First + ListTexts::WorkPeriodColumn}
        << false;
    QTest::newRow("修正 of the kinds of work")
        << int(K::Amendment) << true << set(&LedgerRecord::Devision, std::array<qint16, 3>{0, 1, 1})
        << u"修正"_s << u"業務区分 １号、業務区分 ２号"_s
        << QList<int>{First + ListTexts::DevisionColumn} << false;
    // Remarks is assigned before EntrustName, yet the expected text and columns put the name
    // first: the order is the record's field order, not the order of assignment.
    QTest::newRow("修正 of the name and the remarks, in the record's order")
        << int(K::Amendment) << true << Change([](LedgerRecord& r) {
               r.Remarks = padded(u"訂正"_s, LedgerRecord::RemarksWidth);
               r.EntrustName = padded(u"山田　花子"_s, LedgerRecord::EntrustNameWidth);
           })
        << u"修正"_s << u"委嘱者法人名・氏名、摘要"_s
        << QList<int>{First + ListTexts::EntrustNameColumn, First + ListTexts::RemarksColumn}
        << false;
    QTest::newRow("修正 of the processing date and the accountant")
        << int(K::Amendment) << true << Change([](LedgerRecord& r) {
               r.DoneDay = 29;
               r.ChargeName = padded(u"佐藤"_s, LedgerRecord::ChargeNameWidth);
           })
        << u"修正"_s << u"業務処理日付（日）、担当税理士"_s
        << QList<int>{First + ListTexts::DoneDateColumn, First + ListTexts::ChargeNameColumn}
        << false;
    // Only the flag changes; it marks DeletedColumn, sets row.deleted and, per the check below,
    // shows 削除 in that cell.
    QTest::newRow("削除: the flag")
        << int(K::Deletion) << true << set(&LedgerRecord::Deleted, qint16(1)) << u"削除"_s
        << u"削除"_s << QList<int>{First + ListTexts::DeletedColumn} << true;
}

void TestVersionRows::changedFields()
{
    QFETCH(int, kind);
    QFETCH(bool, withBefore);
    QFETCH(Change, change);
    QFETCH(QString, kindText);
    QFETCH(QString, changedText);
    QFETCH(QList<int>, columns);
    QFETCH(bool, deleted);

    // withBefore false sends empty before bytes, as a registration has.
    const VersionRows::Row row =
        VersionRows::row(entryOf(K(kind), withBefore ? sample() : QByteArray(), sample(change)));
    // Every row has exactly columnCount texts whatever its kind, so callers can index any column.
    QCOMPARE(row.texts.size(), VersionRows::columnCount());
    QCOMPARE(row.texts.at(VersionRows::KindColumn), kindText);
    QCOMPARE(row.texts.at(VersionRows::ChangedColumn), changedText);
    QCOMPARE(row.changedColumns, columns);
    QCOMPARE(row.deleted, deleted);
    QCOMPARE(row.texts.at(First + ListTexts::DeletedColumn), deleted ? u"削除"_s : QString());

    // 復元 is the same change the other way: the flag marked again, the record live.
    if (K(kind) == K::Deletion) {
        const VersionRows::Row restored =
            VersionRows::row(entryOf(K::Restoration, sample(change), sample()));
        QCOMPARE(restored.texts.at(VersionRows::KindColumn), u"復元"_s);
        QCOMPARE(restored.changedColumns, columns);
        QVERIFY(!restored.deleted);
        QCOMPARE(restored.texts.at(First + ListTexts::DeletedColumn), QString());
    }
}

void TestVersionRows::timeText_data()
{
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("text");

    // One instant shown under several offsets: +9:00 gives 09:30:05, while -5:30 goes back over
    // midnight to 19:00:05 of the previous day.
    const QDateTime morning(QDate(2025, 4, 1), QTime(0, 30, 5), QTimeZone::utc());
    QTest::newRow("Japan") << morning << 9 * 3600 << u"2025/04/01 09:30:05 +09:00"_s;
    QTest::newRow("UTC") << morning << 0 << u"2025/04/01 00:30:05 +00:00"_s;
    QTest::newRow("behind UTC, the day before")
        << morning << -(5 * 3600 + 30 * 60) << u"2025/03/31 19:00:05 -05:30"_s;
    // 14:59:59 UTC plus nine hours is 23:59:59 local, the last second before the local date turns.
    QTest::newRow("the year's last second in Japan")
        << QDateTime(QDate(2024, 12, 31), QTime(14, 59, 59), QTimeZone::utc()) << 9 * 3600
        << u"2024/12/31 23:59:59 +09:00"_s;
}

void TestVersionRows::timeText()
{
    QFETCH(QDateTime, utc);
    QFETCH(int, offset);
    QFETCH(QString, text);

    ChangeEntry entry = entryOf(K::Registration, {}, sample());
    entry.utcMilliseconds = utc.toMSecsSinceEpoch();
    entry.offsetSeconds = offset;
    // The text from timeText must match the row's TimeColumn, so both paths format time the same
    // way.
    QCOMPARE(VersionRows::timeText(entry), text);
    QCOMPARE(VersionRows::row(entry).texts.at(VersionRows::TimeColumn), text);
}

void TestVersionRows::lateMark_data()
{
    QTest::addColumn<int>("timeliness");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("late");

    QTest::newRow("in time") << int(T::InTime) << QString() << false;
    QTest::newRow("late") << int(T::Late) << u"遅延"_s << true;
    // NoDate shows a text but does not set row.late; only Late does.
    QTest::newRow("no processing date") << int(T::NoDate) << u"日付なし"_s << false;
}

void TestVersionRows::lateMark()
{
    QFETCH(int, timeliness);
    QFETCH(QString, text);
    QFETCH(bool, late);

    const VersionRows::Row row =
        VersionRows::row(entryOf(K::Amendment, sample(), sample(), T(timeliness)));
    QCOMPARE(row.texts.at(VersionRows::LateColumn), text);
    QCOMPARE(row.late, late);
}

void TestVersionRows::recordTexts()
{
    // The record as the change left it, in the list's words without the pad spaces; the user and
    // the computer as the entry names them.
    const VersionRows::Row row =
        VersionRows::row(entryOf(K::Amendment, sample(), sample([](LedgerRecord& r) {
                                     r.EntrustName =
                                         padded(u"山田　花子"_s, LedgerRecord::EntrustNameWidth);
                                 })));
    QCOMPARE(row.texts.at(VersionRows::UserColumn), u"suzuki"_s);
    QCOMPARE(row.texts.at(VersionRows::ComputerColumn), u"OFFICE-PC"_s);
    // Record cells are the after record's texts with pad spaces dropped, unlike
    // ListTexts::rowTexts, which keeps them.
    QCOMPARE(row.texts.at(First + ListTexts::TurnNumColumn), u"7"_s);
    QCOMPARE(row.texts.at(First + ListTexts::EntrustNameColumn), u"山田　花子"_s);
    QCOMPARE(row.texts.at(First + ListTexts::EntrustAddrColumn), u"東京都"_s);
    QCOMPARE(row.texts.at(First + ListTexts::RemarksColumn), u"期限内申告"_s);

    // A deletion's record is the one after it: every field kept, the flag set.
    const VersionRows::Row deleted = VersionRows::row(
        entryOf(K::Deletion, sample(), sample([](LedgerRecord& r) { r.Deleted = 1; })));
    // The name is unchanged by the deletion, so the after record still shows it.
    QCOMPARE(deleted.texts.at(First + ListTexts::EntrustNameColumn), u"山田　太郎"_s);
}

void TestVersionRows::renewalNamesItsYearFile()
{
    // A renewal carries no record bytes and no timeliness; its note becomes the changed text, and
    // the record and late cells stay empty.
    ChangeEntry renewal = entryOf(K::Renewal, {}, {}, T::None);
    renewal.note = u"/data/2024.dat"_s;
    const VersionRows::Row row = VersionRows::row(renewal);
    QCOMPARE(row.texts.size(), VersionRows::columnCount());
    QCOMPARE(row.texts.at(VersionRows::KindColumn), u"年度更新"_s);
    QCOMPARE(row.texts.at(VersionRows::ChangedColumn), u"/data/2024.dat"_s);
    QCOMPARE(row.texts.at(VersionRows::LateColumn), QString());
    QCOMPARE(row.texts.at(First + ListTexts::EntrustNameColumn), QString());
    QVERIFY(row.changedColumns.isEmpty());
}

void TestVersionRows::everyFieldHasAColumnOfTheRecord()
{
    // A change to any field marks a cell of the record; a field outside the table none.
    for (int field = 0; field < int(LedgerFields.size()); ++field) {
        const int column = VersionRows::columnOfField(field);
        QVERIFY2(column >= First && column < VersionRows::columnCount(),
                 qPrintable(RecordHistory::fieldCaption(field)));
    }
    QCOMPARE(VersionRows::columnOfField(-1), -1);
    QCOMPARE(VersionRows::columnOfField(int(LedgerFields.size())), -1);
}

void TestVersionRows::header()
{
    const QStringList texts = VersionRows::headerTexts();
    QCOMPARE(texts.size(), VersionRows::columnCount());
    // Entry columns in order: time, kind, late, user, computer, changed fields.
    QCOMPARE(texts.mid(0, First), (QStringList{u"日時"_s, u"種類"_s, u"遅延"_s, u"利用者"_s,
                                               u"コンピューター"_s, u"変更した項目"_s}));
    QCOMPARE(texts.at(First + ListTexts::DeletedColumn), u"削除"_s);
    QCOMPARE(texts.at(First + ListTexts::TurnNumColumn), u"整理番号"_s);
}

void TestVersionRows::caption_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<qint16>("deleted");
    QTest::addColumn<QString>("text");

    // The view kind picks the file's name prefix, 3 becomes 3件目, and a set deletion flag adds
    // （削除済み） after the reference number and name.
    QTest::newRow("data file") << int(LedgerView::Kind::Current) << qint16(0)
                               << u"データファイルの3件目　整理番号 7　山田　太郎"_s;
    QTest::newRow("deleted") << int(LedgerView::Kind::Current) << qint16(1)
                             << u"データファイルの3件目　整理番号 7　山田　太郎（削除済み）"_s;
    QTest::newRow("year file") << int(LedgerView::Kind::Year) << qint16(0)
                               << u"年度ファイルの3件目　整理番号 7　山田　太郎"_s;
    QTest::newRow("all periods") << int(LedgerView::Kind::History) << qint16(0)
                                 << u"全期間の履歴ファイルの3件目　整理番号 7　山田　太郎"_s;
}

void TestVersionRows::caption()
{
    QFETCH(int, view);
    QFETCH(qint16, deleted);
    QFETCH(QString, text);
    QCOMPARE(VersionRows::caption(LedgerView::Kind(view), 3,
                                  sample([deleted](LedgerRecord& r) { r.Deleted = deleted; })),
             text);
}

void TestVersionRows::restorable_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<qint16>("deleted");
    QTest::addColumn<bool>("restorable");

    // Only a deleted record in the current data file can be restored; year and all-periods views
    // never can, whatever the flag.
    QTest::newRow("deleted in the data file")
        << int(LedgerView::Kind::Current) << qint16(1) << true;
    QTest::newRow("live in the data file") << int(LedgerView::Kind::Current) << qint16(0) << false;
    QTest::newRow("deleted in a year file") << int(LedgerView::Kind::Year) << qint16(1) << false;
    QTest::newRow("deleted in all periods") << int(LedgerView::Kind::History) << qint16(1) << false;
}

void TestVersionRows::restorable()
{
    QFETCH(int, view);
    QFETCH(qint16, deleted);
    QFETCH(bool, restorable);
    QCOMPARE(VersionRows::restorable(LedgerView::Kind(view),
                                     sample([deleted](LedgerRecord& r) { r.Deleted = deleted; })),
             restorable);
    // Empty bytes are never restorable in any view.
    QVERIFY(!VersionRows::restorable(LedgerView::Kind(view), QByteArray()));
}

QTEST_GUILESS_MAIN(TestVersionRows)
#include "tst_versionrows.moc"
