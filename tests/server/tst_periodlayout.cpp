// Where the periods of an office's files lie in its history: the year files given mark them,
// the rest of the history forms periods whose own file is not kept, the data file's records are
// the history's last ones. Expected layouts are written out by hand for each case.

#include "ServerFixtures.h"
#include "core/server/PeriodLayout.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ServerFixtures;

namespace {

// "Y0@1+2": year file 0 from history record 1, 2 records; "H@3+1": history only; "C@7+2": the
// current period; "@0+0" where the period has no history records.
QString describe(const PeriodLayout& layout)
{
    QStringList periods;
    for (const PeriodLayout::Period& p : layout.periods) {
        QString kind = p.kind == PeriodLayout::Period::Kind::Year ? u"Y%1"_s.arg(p.yearIndex)
                       : p.kind == PeriodLayout::Period::Kind::HistoryOnly ? u"H"_s
                                                                           : u"C"_s;
        periods << u"%1@%2+%3"_s.arg(kind).arg(p.historyFirst).arg(p.historyCount);
    }
    return periods.join(u' ');
}

// For each history record: its period's index and the record it pairs with ("2:1").
QString pairs(const PeriodLayout& layout)
{
    QStringList items;
    for (qsizetype i = 0; i < layout.historyPeriod.size(); ++i)
        items << u"%1:%2"_s.arg(layout.historyPeriod[i]).arg(layout.historyPairedRecord[i]);
    return items.join(u' ');
}

FolderLedger::YearFile year(const QString& name, const QByteArray& bytes)
{
    return FolderLedger::YearFile{name, bytes, std::nullopt};
}

} // namespace

Q_DECLARE_METATYPE(FolderLedger)

class PeriodLayoutTest final : public QObject {
    Q_OBJECT

private slots:
    void laidOut_data()
    {
        QTest::addColumn<FolderLedger>("ledger");
        QTest::addColumn<QString>("periods");
        QTest::addColumn<QString>("pairs");

        const QByteArray a = records(1, 2, "A");
        const QByteArray b = records(1, 3, "B");
        const QByteArray c = records(1, 2, "C");

        QTest::newRow("empty") << FolderLedger{} << u"C@0+0"_s << QString();
        QTest::newRow("one period") << FolderLedger{c, c, {}, {}} << u"C@1+2"_s << u"0:1 0:2"_s;
        // The year files are given newest first; the history says which came first. A year
        // file's deletion flags are its own.
        QTest::newRow("two closed periods")
            << FolderLedger{c,
                            a + b + c,
                            {},
                            {year(u"b.dat"_s, withDeleted(b, 2)), year(u"a.dat"_s, a)}}
            << u"Y1@1+2 Y0@3+3 C@6+2"_s << u"0:1 0:2 1:1 1:2 1:3 2:1 2:2"_s;
        QTest::newRow("a period whose year file is not given")
            << FolderLedger{c, a + b + c, {}, {year(u"b.dat"_s, b)}} << u"H@1+2 Y0@3+3 C@6+2"_s
            << u"0:0 0:0 1:1 1:2 1:3 2:1 2:2"_s;
        QTest::newRow("the first period only")
            << FolderLedger{c, a + b + c, {}, {year(u"a.dat"_s, a)}} << u"Y0@1+2 H@3+3 C@6+2"_s
            << u"0:1 0:2 1:0 1:0 1:0 2:1 2:2"_s;
        // After a full history was set aside, the history holds the current period alone.
        QTest::newRow("a year file the history does not hold")
            << FolderLedger{c, c, {}, {year(u"a.dat"_s, a)}} << u"Y0@0+0 C@1+2"_s << u"1:1 1:2"_s;
        // Deleted in the data file, never in the history.
        QTest::newRow("deleted records pair")
            << FolderLedger{withDeleted(c, 2), c, {}, {}} << u"C@1+2"_s << u"0:1 0:2"_s;
        QTest::newRow("a record that disagrees stays unpaired")
            << FolderLedger{c, c.first(296) + records(9, 1, "X"), {}, {}} << u"C@1+2"_s
            << u"0:1 0:0"_s;
        // The data file runs ahead of a shorter history: its last records pair.
        QTest::newRow("history shorter than the data file")
            << FolderLedger{c, c.sliced(296), {}, {}} << u"C@1+1"_s << u"0:2"_s;
        QTest::newRow("a fresh period after the renewal")
            << FolderLedger{QByteArray(), a, {}, {year(u"a.dat"_s, a)}} << u"Y0@1+2 C@0+0"_s
            << u"0:1 0:2"_s;
    }

    void laidOut()
    {
        QFETCH(FolderLedger, ledger);
        const Result<PeriodLayout> layout = PeriodLayout::of(ledger);
        QVERIFY2(layout.ok(), qPrintable(layout.reason()));
        QTEST(describe(layout.value()), "periods");
        QTEST(pairs(layout.value()), "pairs");
    }

    void sameYearTwice()
    {
        const QByteArray a = records(1, 2, "A");
        const FolderLedger ledger{
            QByteArray(), a + a, {}, {year(u"a.dat"_s, a), year(u"copy of a.dat"_s, a)}};
        // Two equal year files each find the first place; they cannot share it.
        const Result<PeriodLayout> layout = PeriodLayout::of(ledger);
        QVERIFY(!layout.ok());
        QVERIFY2(layout.reason().contains(u"同じ所にあります"_s), qPrintable(layout.reason()));
    }
};

QTEST_GUILESS_MAIN(PeriodLayoutTest)
#include "tst_periodlayout.moc"
