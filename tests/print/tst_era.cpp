#include "core/print/Era.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(Era::Precision)
Q_DECLARE_METATYPE(Era::Style)

class TestEra final : public QObject {
    Q_OBJECT

private slots:
    void eraYear_data();
    void eraYear();
    void date_data();
    void date();
};

void TestEra::eraYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<Era::Precision>("precision");
    QTest::addColumn<Era::Style>("style");
    QTest::addColumn<QString>("expected");

    constexpr auto Day = Era::Precision::Day;
    constexpr auto Month = Era::Precision::Month;
    constexpr auto Year = Era::Precision::Year;
    constexpr auto Reiwa = Era::Style::ToReiwa;
    constexpr auto Heisei = Era::Style::KeepHeisei;

    // The last day of Heisei and the first of Reiwa.
    QTest::newRow("H31.4.30") << 31 << 4 << 30 << Day << Reiwa << u"平成31"_s;
    QTest::newRow("H31.5.1 is R1") << 31 << 5 << 1 << Day << Reiwa << u"令和元"_s;
    QTest::newRow("H31.1.1") << 31 << 1 << 1 << Day << Reiwa << u"平成31"_s;
    QTest::newRow("H31.12.31") << 31 << 12 << 31 << Day << Reiwa << u"令和元"_s;
    QTest::newRow("H30.12.31") << 30 << 12 << 31 << Day << Reiwa << u"平成30"_s;
    QTest::newRow("H32.1.1 is R2") << 32 << 1 << 1 << Day << Reiwa << u"令和2"_s;
    QTest::newRow("H38 is R8") << 38 << 4 << 1 << Day << Reiwa << u"令和8"_s;
    QTest::newRow("H15 stays") << 15 << 5 << 28 << Day << Reiwa << u"平成15"_s;
    QTest::newRow("H1 stays as the list shows it") << 1 << 1 << 8 << Day << Reiwa << u"平成1"_s;
    // A zero date (no date entered) and a negative year are not dates of Reiwa.
    QTest::newRow("year 0") << 0 << 0 << 0 << Day << Reiwa << u"平成0"_s;
    QTest::newRow("year -3") << -3 << 1 << 1 << Day << Reiwa << u"平成-3"_s;

    // A closing month (月期): April of Heisei 31 closed in Heisei, May in Reiwa.
    QTest::newRow("H31 April closing") << 31 << 4 << 0 << Month << Reiwa << u"平成31"_s;
    QTest::newRow("H31 May closing") << 31 << 5 << 0 << Month << Reiwa << u"令和元"_s;
    QTest::newRow("H31 March closing") << 31 << 3 << 0 << Month << Reiwa << u"平成31"_s;
    QTest::newRow("H32 March closing") << 32 << 3 << 0 << Month << Reiwa << u"令和2"_s;

    // A calendar year (年分): 2019 is 令和元年分.
    QTest::newRow("H30 year") << 30 << 0 << 0 << Year << Reiwa << u"平成30"_s;
    QTest::newRow("H31 year") << 31 << 0 << 0 << Year << Reiwa << u"令和元"_s;
    QTest::newRow("H32 year") << 32 << 0 << 0 << Year << Reiwa << u"令和2"_s;
    QTest::newRow("year 0 year") << 0 << 0 << 0 << Year << Reiwa << u"平成0"_s;

    // 平成のまま: every year as it is stored.
    QTest::newRow("kept H31.5.1") << 31 << 5 << 1 << Day << Heisei << u"平成31"_s;
    QTest::newRow("kept H38") << 38 << 1 << 1 << Day << Heisei << u"平成38"_s;
    QTest::newRow("kept H31 year") << 31 << 0 << 0 << Year << Heisei << u"平成31"_s;
    QTest::newRow("kept H31 May closing") << 31 << 5 << 0 << Month << Heisei << u"平成31"_s;
}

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
    QTest::newRow("zero date") << 0 << 0 << 0 << Era::Style::ToReiwa << u"平成0年0月0日"_s;
    QTest::newRow("kept") << 31 << 5 << 1 << Era::Style::KeepHeisei << u"平成31年5月1日"_s;
}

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

QTEST_GUILESS_MAIN(TestEra)
#include "tst_era.moc"
