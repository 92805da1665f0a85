/*
 * Checks RangeMarking::rows, which turns two typed reference numbers into 1-based row positions in
 * a list, or refuses them. The list is given by its first and last reference numbers and its row
 * count. The table rows built by the rows helper expect a pair of positions. Those built by
 * refused expect a Problem naming box 0 (the first entry) or box 1 (the last), always with the
 * same out-of-range message.
 */
#include "core/maintenance/RangeMarking.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestRangeMarking final : public QObject {
    Q_OBJECT

private slots:
    void range_data();
    void range();
};

void TestRangeMarking::range_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<qint64>("listFirst"); // the list's first and last reference numbers
    QTest::addColumn<qint64>("listLast");
    QTest::addColumn<qint32>("listRows");
    QTest::addColumn<qint32>("firstRow"); // 0: refused
    QTest::addColumn<qint32>("lastRow");
    QTest::addColumn<int>("box"); // the box at fault when refused

    // Accepted rows carry -1 in the box column, which range never reads when firstRow is positive.
    const auto rows = [](const char* name, const QString& from, const QString& to, qint64 first,
                         qint64 last, qint32 count, qint32 firstRow, qint32 lastRow) {
        QTest::newRow(name) << from << to << first << last << count << firstRow << lastRow << -1;
    };
    // Unless given, the list runs over reference numbers 1 to 10 in 10 rows, so each refusal
    // differs from that list only in its typed text.
    const auto refused = [](const char* name, const QString& from, const QString& to, int box,
                            qint64 first = 1, qint64 last = 10, qint32 count = 10) {
        QTest::newRow(name) << from << to << first << last << count << 0 << 0 << box;
    };

    // A row is the reference number minus the list's first plus one: 3 gives 3 - 1 + 1 = 3 and 5
    // gives 5. With a list from 101, 101 gives row 1.
    rows("3 to 5 of 1..10", u"3"_s, u"5"_s, 1, 10, 10, 3, 5);
    rows("101 to 101 of 101..110", u"101"_s, u"101"_s, 101, 110, 10, 1, 1);
    rows("the whole list", u"1"_s, u"10"_s, 1, 10, 10, 1, 10);
    // Blanks around a number are ignored and full-width digits read as ordinary ones, so "４" gives
    // row 4.
    rows("blanks and full-width digits", u" 2 "_s, u"４"_s, 1, 10, 10, 2, 4);
    // A decimal with nothing after the point counts as a whole number, whereas "2.5" below is
    // refused.
    rows("2.0 is 2", u"2.0"_s, u"3"_s, 1, 10, 10, 2, 3);
    // 32770 - 32760 + 1 = 11 and 32800 - 32760 + 1 = 41, so values past 16 bits must not wrap.
    rows("above 32767", u"32770"_s, u"32800"_s, 32760, 32800, 41, 11, 41);
    // Negative reference numbers work the same way: -5 - (-5) + 1 = 1 and -4 gives 2.
    rows("negative reference numbers", u"-5"_s, u"-4"_s, -5, 4, 10, 1, 2);
    rows("a full list", u"1"_s, u"32766"_s, 1, 32766, 32766, 1, 32766);

    refused("first empty", u""_s, u"5"_s, 0);
    refused("last empty", u"3"_s, u""_s, 1);
    refused("first not a number", u"abc"_s, u"5"_s, 0);
    refused("last not a number", u"3"_s, u"5x"_s, 1);
    refused("first a fraction", u"2.5"_s, u"5"_s, 0);
    refused("last a fraction", u"3"_s, u"4.05"_s, 1);
    refused("first below the list", u"0"_s, u"5"_s, 0);
    refused("last above the list", u"3"_s, u"11"_s, 1);
    // When the first exceeds the last it is box 1, the last entry, that is at fault.
    refused("first above the last", u"8"_s, u"3"_s, 1);
    // Cut to 16 bits, 65539 would read 3.
    refused("not cut to 16 bits", u"65539"_s, u"5"_s, 0);
    // Numbers that do not run on (1 to 4, then 20): 10 would be a row past the list.
    refused("row past the list", u"1"_s, u"10"_s, 1, 1, 20, 5);
    // A row count of 0 makes range pass no bounds at all, and even 1 to 1 is then refused on box
    // 0.
    refused("empty list", u"1"_s, u"1"_s, 0, 0, 0, 0);
}

void TestRangeMarking::range()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(qint64, listFirst);
    QFETCH(qint64, listLast);
    QFETCH(qint32, listRows);
    QFETCH(qint32, firstRow);
    QFETCH(qint32, lastRow);
    QFETCH(int, box);

    // A count of 0 stands for a list with no records, which has no bounds to give.
    const std::optional<ReferenceBounds> list =
        listRows > 0 ? std::optional(ReferenceBounds{listFirst, listLast}) : std::nullopt;
    const auto result = RangeMarking::rows(from, to, list, listRows);
    if (firstRow > 0) {
        // When rows were expected, a refusal fails the row and names the box, which tells more
        // than a plain type mismatch.
        if (const auto* problem = std::get_if<RangeMarking::Problem>(&result))
            QFAIL(qPrintable(u"refused on box %1"_s.arg(problem->box)));
        QCOMPARE(std::get<RangeMarking::Rows>(result), (RangeMarking::Rows{firstRow, lastRow}));
        return;
    }
    QVERIFY(std::holds_alternative<RangeMarking::Problem>(result));
    // The Problem is compared whole, box and message together.
    QCOMPARE(std::get<RangeMarking::Problem>(result),
             (RangeMarking::Problem{box, u"範囲外の数字が入力されました。"_s}));
}

QTEST_GUILESS_MAIN(TestRangeMarking)
#include "tst_rangemarking.moc"
