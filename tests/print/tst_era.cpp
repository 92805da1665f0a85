/*
 * Checks Era's conversion of years stored as Heisei years into printed era text. With
 * Style::ToReiwa, dates from the fifth month of Heisei 31 onward are shown as Reiwa, the year
 * reduced by 30, and a first year is written 元; KeepHeisei prints the stored year in Heisei.
 * Precision says how much of the date decides the era: the day, the closing month alone, or the
 * whole calendar year. isPossibleDate rejects parts out of range, and date() leaves an impossible
 * date in Heisei with a ※ mark.
 */
#include "core/print/Era.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Lets the data rows carry these enums through addColumn and QFETCH.
Q_DECLARE_METATYPE(Era::Precision)
Q_DECLARE_METATYPE(Era::Style)

class TestEra final : public QObject {
    Q_OBJECT

private slots:
    void eraYear_data();
    void eraYear();
    void date_data();
    void date();
    void possibleDate_data();
    void possibleDate();
};

void TestEra::eraYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<Era::Precision>("precision");
    QTest::addColumn<Era::Style>("style");
    QTest::addColumn<QString>("expected");

    // Short names keep each row on one line; the year, month and day columns hold the stored
    // values.
    constexpr auto Day = Era::Precision::Day;
    constexpr auto Month = Era::Precision::Month;
    constexpr auto Year = Era::Precision::Year;
    constexpr auto Reiwa = Era::Style::ToReiwa;
    constexpr auto Heisei = Era::Style::KeepHeisei;

    // The last day of Heisei and the first of Reiwa.
    QTest::newRow("H31.4.30") << 31 << 4 << 30 << Day << Reiwa << u"平成31"_s;
    // The switch falls on the fifth month of stored year 31: April 30 stays Heisei, May 1 and all
    // later days of that year are 令和元.
    QTest::newRow("H31.5.1 is R1") << 31 << 5 << 1 << Day << Reiwa << u"令和元"_s;
    QTest::newRow("H31.1.1") << 31 << 1 << 1 << Day << Reiwa << u"平成31"_s;
    QTest::newRow("H31.12.31") << 31 << 12 << 31 << Day << Reiwa << u"令和元"_s;
    QTest::newRow("H30.12.31") << 30 << 12 << 31 << Day << Reiwa << u"平成30"_s;
    // Stored years past 31 are wholly Reiwa, 30 less: 32 gives 令和2, 38 gives 令和8.
    QTest::newRow("H32.1.1 is R2") << 32 << 1 << 1 << Day << Reiwa << u"令和2"_s;
    QTest::newRow("H38 is R8") << 38 << 4 << 1 << Day << Reiwa << u"令和8"_s;
    QTest::newRow("H15 stays") << 15 << 5 << 28 << Day << Reiwa << u"平成15"_s;
    // The first year of an era is 元年, in Heisei as in Reiwa.
    QTest::newRow("H1 is 元年") << 1 << 1 << 8 << Day << Reiwa << u"平成元"_s;
    QTest::newRow("H1 kept is 元年") << 1 << 1 << 8 << Day << Heisei << u"平成元"_s;
    // A zero date (no date entered) and a negative year are not dates of Reiwa.
    QTest::newRow("year 0") << 0 << 0 << 0 << Day << Reiwa << u"平成0"_s;
    QTest::newRow("year -3") << -3 << 1 << 1 << Day << Reiwa << u"平成-3"_s;

    // A closing month (月期): April of Heisei 31 closed in Heisei, May in Reiwa.
    QTest::newRow("H31 April closing") << 31 << 4 << 0 << Month << Reiwa << u"平成31"_s;
    // With month precision the day is 0 and the month alone decides: May of 31 is Reiwa, March and
    // April of 31 are not, and March of 32 is Reiwa 2.
    QTest::newRow("H31 May closing") << 31 << 5 << 0 << Month << Reiwa << u"令和元"_s;
    QTest::newRow("H31 March closing") << 31 << 3 << 0 << Month << Reiwa << u"平成31"_s;
    QTest::newRow("H32 March closing") << 32 << 3 << 0 << Month << Reiwa << u"令和2"_s;

    // A calendar year (年分): 2019 is 令和元年分.
    QTest::newRow("H30 year") << 30 << 0 << 0 << Year << Reiwa << u"平成30"_s;
    // With year precision all of stored year 31 counts as Reiwa, though its first months were
    // Heisei.
    QTest::newRow("H31 year") << 31 << 0 << 0 << Year << Reiwa << u"令和元"_s;
    QTest::newRow("H32 year") << 32 << 0 << 0 << Year << Reiwa << u"令和2"_s;
    QTest::newRow("year 0 year") << 0 << 0 << 0 << Year << Reiwa << u"平成0"_s;

    // 平成のまま: every year as it is stored.
    QTest::newRow("kept H31.5.1") << 31 << 5 << 1 << Day << Heisei << u"平成31"_s;
    QTest::newRow("kept H38") << 38 << 1 << 1 << Day << Heisei << u"平成38"_s;
    QTest::newRow("kept H31 year") << 31 << 0 << 0 << Year << Heisei << u"平成31"_s;
    QTest::newRow("kept H31 May closing") << 31 << 5 << 0 << Month << Heisei << u"平成31"_s;
}

// The values fit qint16, so the casts keep them unchanged; only the text of the returned value is
// compared.
void TestEra::eraYear()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(Era::Precision, precision);
    QFETCH(Era::Style, style);
    QFETCH(QString, expected);

    QCOMPARE(Era::eraYear(static_cast<qint16>(year), static_cast<qint16>(month),
                          static_cast<qint16>(day), precision, style)
                 .text(),
             expected);
}

// Full dates follow the same switch; 元 is used only for a possible date.
void TestEra::date_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<Era::Style>("style");
    QTest::addColumn<QString>("expected");

    QTest::newRow("last Heisei day")
        << 31 << 4 << 30 << Era::Style::ToReiwa << u"平成31年4月30日"_s;
    QTest::newRow("first Reiwa day") << 31 << 5 << 1 << Era::Style::ToReiwa << u"令和元年5月1日"_s;
    QTest::newRow("R8") << 38 << 1 << 1 << Era::Style::ToReiwa << u"令和8年1月1日"_s;
    QTest::newRow("kept") << 31 << 5 << 1 << Era::Style::KeepHeisei << u"平成31年5月1日"_s;
    QTest::newRow("first day of Heisei")
        << 1 << 1 << 8 << Era::Style::KeepHeisei << u"平成元年1月8日"_s;

    // Numbers that are no date stay as they are stored, in Heisei, marked, never in Reiwa.
    QTest::newRow("zero date") << 0 << 0 << 0 << Era::Style::ToReiwa << u"平成0年0月0日※"_s;
    QTest::newRow("month 13 of H31")
        << 31 << 13 << 1 << Era::Style::ToReiwa << u"平成31年13月1日※"_s;
    QTest::newRow("31 April of H32")
        << 32 << 4 << 31 << Era::Style::ToReiwa << u"平成32年4月31日※"_s;
    // February 30 is impossible, so the stored 1 is printed as a digit rather than 元, unlike the
    // possible 平成元年1月8日.
    QTest::newRow("year 1 as stored")
        << 1 << 2 << 30 << Era::Style::ToReiwa << u"平成1年2月30日※"_s;
    QTest::newRow("kept, marked") << 40 << 0 << 1 << Era::Style::KeepHeisei << u"平成40年0月1日※"_s;
}

// Month must be 1 to 12 and the day must exist in that month, leap years counted; the stored year
// must be at least 1, and 99 is accepted while 100 is not.
void TestEra::possibleDate_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("possible");

    QTest::newRow("H15.5.28") << 15 << 5 << 28 << true;
    QTest::newRow("month 0") << 15 << 0 << 1 << false;
    QTest::newRow("month 13") << 15 << 13 << 1 << false;
    QTest::newRow("month -1") << 15 << -1 << 1 << false;
    QTest::newRow("day 0") << 15 << 5 << 0 << false;
    QTest::newRow("day 32") << 15 << 1 << 32 << false;
    QTest::newRow("31 January") << 15 << 1 << 31 << true;
    QTest::newRow("31 April") << 15 << 4 << 31 << false;
    QTest::newRow("30 April") << 15 << 4 << 30 << true;
    // 平成4年 is 1992, a leap year; 平成5年, 1993, is not; 平成12年 is 2000, which is.
    QTest::newRow("29 February H4") << 4 << 2 << 29 << true;
    QTest::newRow("29 February H5") << 5 << 2 << 29 << false;
    QTest::newRow("29 February H12") << 12 << 2 << 29 << true;
    QTest::newRow("30 February H4") << 4 << 2 << 30 << false;
    QTest::newRow("year 0") << 0 << 5 << 1 << false;
    QTest::newRow("year -3") << -3 << 5 << 1 << false;
    QTest::newRow("year 1") << 1 << 5 << 1 << true;
    QTest::newRow("year 99") << 99 << 12 << 31 << true;
    QTest::newRow("year 100") << 100 << 1 << 1 << false;
    QTest::newRow("year 32737") << 32737 << 1 << 1 << false;
}

// The casts to qint16 leave every row's values as written, since all lie within its range.
void TestEra::possibleDate()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(bool, possible);
    QCOMPARE(Era::isPossibleDate(static_cast<qint16>(year), static_cast<qint16>(month),
                                 static_cast<qint16>(day)),
             possible);
}

// Compares the whole formatted string, mark included.
void TestEra::date()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(Era::Style, style);
    QFETCH(QString, expected);

    QCOMPARE(Era::date(static_cast<qint16>(year), static_cast<qint16>(month),
                       static_cast<qint16>(day), style),
             expected);
}

// Era only formats strings, so no GUI application object is created.
QTEST_GUILESS_MAIN(TestEra)
#include "tst_era.moc"
