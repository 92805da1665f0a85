/*
 * Table-driven checks of NumberText's four functions on the same text. Each row gives a string and
 * what isNumeric, toWholeNumber, hasFraction and isOutOfRange must say about it. Whole is an
 * optional 16-bit value, and an empty one means no whole number could be made. The rows cover
 * rounding of halves, the qint16 limits, full-width characters and rejected text.
 */
#include "core/base/NumberText.h"

#include <QTest>

using Whole = std::optional<qint16>;
// Registers the optional type so that addColumn<Whole> and QFETCH can carry it through the test
// table.
Q_DECLARE_METATYPE(Whole)

class TestNumberText final : public QObject {
    Q_OBJECT

private slots:
    void converts_data();
    void converts();
};

void TestNumberText::converts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<Whole>("whole");
    QTest::addColumn<bool>("fraction");
    QTest::addColumn<bool>("outOfRange");

    // A default-made Whole holds no value; every row that expects no whole number uses it.
    const Whole none;
    QTest::newRow("plain") << u"15"_qs << true << Whole(15) << false << false;
    QTest::newRow("blanks around") << u"  7 "_qs << true << Whole(7) << false << false;
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, while
    // fraction is still true.
    QTest::newRow("2.5 to even") << u"2.5"_qs << true << Whole(2) << true << false;
    QTest::newRow("3.5 to even") << u"3.5"_qs << true << Whole(4) << true << false;
    QTest::newRow("0.4") << u"0.4"_qs << true << Whole(0) << true << false;
    QTest::newRow("-2.5 to even") << u"-2.5"_qs << true << Whole(-2) << true << false;
    // A zero fraction such as 2.0 does not count as a fraction.
    QTest::newRow("2.0 is whole") << u"2.0"_qs << true << Whole(2) << false << false;
    QTest::newRow("15.0 is whole") << u"15.0"_qs << true << Whole(15) << false << false;
    QTest::newRow("15.25") << u"15.25"_qs << true << Whole(15) << true << false;
    QTest::newRow("1.5") << u"1.5"_qs << true << Whole(2) << true << false;
    QTest::newRow("negative") << u"-3"_qs << true << Whole(-3) << false << false;
    QTest::newRow("plus sign") << u"+4"_qs << true << Whole(4) << false << false;
    QTest::newRow("leading point") << u".5"_qs << true << Whole(0) << true << false;
    QTest::newRow("exponent") << u"1e2"_qs << true << Whole(100) << false << false;
    // 32767 and -32768 are the qint16 limits; one step beyond either gives no whole number and
    // counts as out of range.
    QTest::newRow("upper bound") << u"32767"_qs << true << Whole(32767) << false << false;
    QTest::newRow("lower bound") << u"-32768"_qs << true << Whole(-32768) << false << false;
    QTest::newRow("above") << u"32768"_qs << true << none << false << true;
    QTest::newRow("below") << u"-32769"_qs << true << none << false << true;
    // 32767.5 rounds to even, which gives 32768, past the limit, so there is no whole number even
    // though the text is numeric and has a fraction.
    QTest::newRow("rounds above") << u"32767.5"_qs << true << none << true << true;
    // Beyond the 16-bit range the fraction test reads an exponent digit; the range check comes
    // first.
    QTest::newRow("huge") << u"99999999999"_qs << true << none << true << true;
    // Full-width digits, sign, point and ideographic blanks are read like their ASCII forms.
    QTest::newRow("full-width digits") << u"１５"_qs << true << Whole(15) << false << false;
    QTest::newRow("full-width minus") << u"－３"_qs << true << Whole(-3) << false << false;
    QTest::newRow("full-width point") << u"１．５"_qs << true << Whole(2) << true << false;
    QTest::newRow("ideographic blanks") << u"　８　"_qs << true << Whole(8) << false << false;
    // Text that is not numeric gives no whole number and reports neither a fraction nor out of
    // range.
    QTest::newRow("empty") << QString() << false << none << false << false;
    QTest::newRow("blank") << u"   "_qs << false << none << false << false;
    QTest::newRow("letters") << u"abc"_qs << false << none << false << false;
    QTest::newRow("digits and letters") << u"12a"_qs << false << none << false << false;
    QTest::newRow("blank inside") << u"1 2"_qs << false << none << false << false;
    QTest::newRow("two points") << u"1.2.3"_qs << false << none << false << false;
    QTest::newRow("sign only") << u"-"_qs << false << none << false << false;
    QTest::newRow("point only") << u"."_qs << false << none << false << false;
}

// Each of the four functions is called on its own with the same text, so one of them failing does
// not hide the others.
void TestNumberText::converts()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QFETCH(Whole, whole);
    QFETCH(bool, fraction);
    QFETCH(bool, outOfRange);
    QCOMPARE(NumberText::isNumeric(text), numeric);
    QCOMPARE(NumberText::toWholeNumber(text), whole);
    QCOMPARE(NumberText::hasFraction(text), fraction);
    QCOMPARE(NumberText::isOutOfRange(text), outOfRange);
}

// Builds a main without an application object; nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
