/*
 * Tests the office period and storable-value rules in OfficeValidation, with no window involved.
 * Each case starts from one valid set of six period texts, replaces a single text, and passes the
 * result to checkPeriod, ValidateOffice or checkStorable. The returned problem is then compared
 * for the field it reports, its message and whether it asks to clear the text. An empty problem
 * means the check passed.
 */
#include "core/office/OfficeValidation.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

using Texts = std::array<QString, 6>;
// QTest::addColumn<Texts> and QFETCH can only carry the array in a data row once it is registered
// as a metatype.
Q_DECLARE_METATYPE(Texts)

namespace {

// A period from 15/4/1 to 16/3/31, in the order the period travels: years, months, days.
Texts valid()
{
    return {u"15"_s, u"16"_s, u"4"_s, u"3"_s, u"1"_s, u"31"_s};
}

// Replaces one text, indexed in the order from-year, to-year, from-month, to-month, from-day,
// to-day. For example, with(3, "13") gives {15, 16, 4, 13, 1, 31}, which is a to-month of 13.
Texts with(int field, const QString& text)
{
    Texts texts = valid();
    texts[std::size_t(field)] = text;
    return texts;
}

} // namespace

// The office window's checks, as the save and 次へ both run them.
class TestOfficeValidation final : public QObject {
    Q_OBJECT

private slots:
    void checkPeriod_data();
    void checkPeriod();
    void firstYearBeforeSecondWithinAStep();
    void storableNamesTheValue();
};

void TestOfficeValidation::checkPeriod_data()
{
    QTest::addColumn<Texts>("texts");
    QTest::addColumn<int>("field"); // -1: passes
    QTest::addColumn<QString>("message");
    // The rows show the rule for clearText: year texts that are present but wrong ask to be
    // cleared, while an empty year and any month or day fault leave the text as typed.
    QTest::addColumn<bool>("clearText");

    const QString missing = u"必要事項が入力されていません。"_s;
    const QString wrong = u"入力誤りがあります。"_s;
    QTest::newRow("valid") << valid() << -1 << QString() << false;
    // A whole number with a zero fraction counts as 15, while 15.5 and 15.25 are refused. A
    // fraction is refused, not rounded.
    QTest::newRow("15.0 passes") << with(0, u"15.0"_s) << -1 << QString() << false;
    QTest::newRow("full-width digits") << with(1, u"１６"_s) << -1 << QString() << false;
    // An empty year gives the "missing" message, but an empty month (see the "empty month" row)
    // gives the "wrong" message.
    QTest::newRow("empty year") << with(1, QString()) << 1 << missing << false;
    QTest::newRow("letters") << with(0, u"abc"_s) << 0 << wrong << true;
    QTest::newRow("year 0") << with(0, u"0"_s) << 0 << wrong << true;
    QTest::newRow("year -3") << with(1, u"-3"_s) << 1 << wrong << true;
    QTest::newRow("beyond 16 bits") << with(0, u"40000"_s) << 0 << wrong << true;
    QTest::newRow("15.5") << with(0, u"15.5"_s) << 0 << wrong << true;
    QTest::newRow("15.25") << with(1, u"15.25"_s) << 1 << wrong << true;
    QTest::newRow("month 13") << with(3, u"13"_s) << 3 << wrong << false;
    QTest::newRow("month 0") << with(2, u"0"_s) << 2 << wrong << false;
    QTest::newRow("day 0") << with(4, u"0"_s) << 4 << wrong << false;
    QTest::newRow("day 32") << with(5, u"32"_s) << 5 << wrong << false;
    QTest::newRow("day 2.5") << with(5, u"2.5"_s) << 5 << wrong << false;
    QTest::newRow("empty month") << with(2, QString()) << 2 << wrong << false;
    // Month and day are each checked only against their own range, so 31 with month 2 is not
    // refused.
    QTest::newRow("31 February passes")
        << Texts{u"15"_s, u"16"_s, u"2"_s, u"2"_s, u"31"_s, u"31"_s} << -1 << QString() << false;
}

void TestOfficeValidation::checkPeriod()
{
    QFETCH(Texts, texts);
    QFETCH(int, field);
    QFETCH(QString, message);
    QFETCH(bool, clearText);

    const OfficeValidation::PeriodCheck check = OfficeValidation::checkPeriod(texts);
    // A negative field marks a row that must pass. Only the absence of a problem is checked then.
    if (field < 0) {
        QVERIFY(!check.problem);
        return;
    }
    QVERIFY(check.problem);
    QCOMPARE(check.problem->field, field);
    QCOMPARE(check.problem->message, message);
    QCOMPARE(check.problem->clearText, clearText);
}

void TestOfficeValidation::firstYearBeforeSecondWithinAStep()
{
    // Each step looks at both years before the next step: an empty second year is reported
    // before letters in the first.
    const Texts texts{u"abc"_s, QString(), u"4"_s, u"3"_s, u"1"_s, u"31"_s};
    const auto problem = OfficeValidation::ValidateOffice(texts);
    QVERIFY(problem);
    QCOMPARE(problem->field, 1);

    const OfficeValidation::PeriodCheck check = OfficeValidation::checkPeriod(valid());
    // values() gives the six parsed numbers in the same order as the texts.
    QCOMPARE(check.period.values(), (std::array<qint16, 6>{15, 16, 4, 3, 1, 31}));
}

void TestOfficeValidation::storableNamesTheValue()
{
    OfficeRecord record;
    record.AccountantName[2] = u"山\"田"_s;
    const auto problem = OfficeValidation::checkStorable(valid(), record);
    QVERIFY(problem);
    // A name slot is reported as 9 plus its zero-based index, and its message names the slot
    // counting from one, so index 2 is named 税理士名3.
    QCOMPARE(problem->field, 9 + 2);
    QVERIFY2(problem->message.contains(u"税理士名3"_s), qPrintable(problem->message));

    record.AccountantName[2] = u"山田"_s;
    // A character that code page 932 cannot hold is refused, just as a double quote is. Retirement
    // slot 11 is reported as 21 + 11.
    record.RetireText[11] = u"😀"_s;
    const auto unencodable = OfficeValidation::checkStorable(valid(), record);
    QVERIFY(unencodable);
    QCOMPARE(unencodable->field, 21 + 11);
    // A default record with every name and retirement text empty passes together with the valid
    // period.
    QVERIFY(!OfficeValidation::checkStorable(valid(), OfficeRecord()));
}

QTEST_GUILESS_MAIN(TestOfficeValidation)
#include "tst_officevalidation.moc"
