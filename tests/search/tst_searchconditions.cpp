/*
 * Tests SearchConditions on its own: parsing a typed date into a StoredDate, the problem that
 * makes conditions unusable, the one-line description printed as the header, and isEmpty. Parsing
 * only splits the text into three numbers that fit 16 bits, while problem decides whether those
 * numbers form a real date, whether years lie in 1 to 99 and whether ranges run forward. problem
 * returns the field at fault with its message, or nothing. describe renders dates and years in the
 * era style it is given, so the same conditions print differently under KeepHeisei and ToReiwa.
 */
#include "core/search/SearchConditions.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// SearchConditions, the era style and the optional field are declared as metatypes so the data
// rows can carry them.
Q_DECLARE_METATYPE(SearchConditions)
Q_DECLARE_METATYPE(Era::Style)
Q_DECLARE_METATYPE(std::optional<SearchField>)

namespace {

SearchConditions clientNamed(const QString& text)
{
    SearchConditions c;
    c.client.text = text;
    return c;
}

} // namespace

class TestSearchConditions final : public QObject {
    Q_OBJECT

private slots:
    void parseDate_data();
    void parseDate();
    void problem_data();
    void problem();
    void describe_data();
    void describe();
    void isEmpty_data();
    void isEmpty();
};

void TestSearchConditions::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");

    // Dots and slashes both separate the parts, full-width digits and dot read as their ASCII
    // forms, and spaces around are trimmed.
    QTest::newRow("dots") << u"30.4.1"_s << true << 30 << 4 << 1;
    QTest::newRow("slashes") << u"30/04/01"_s << true << 30 << 4 << 1;
    QTest::newRow("full-width") << u"３０．４．１"_s << true << 30 << 4 << 1;
    QTest::newRow("spaces around") << u" 31.5.1 "_s << true << 31 << 5 << 1;
    // Numbers that are no date still parse: whether they are one is the check's to say.
    QTest::newRow("no such day") << u"30.4.31"_s << true << 30 << 4 << 31;
    // Exactly three parts are needed, each a non-empty run of digits; anything else gives no date.
    QTest::newRow("two parts") << u"30.4"_s << false << 0 << 0 << 0;
    QTest::newRow("four parts") << u"30.4.1.1"_s << false << 0 << 0 << 0;
    QTest::newRow("letters") << u"H30.4.1"_s << false << 0 << 0 << 0;
    QTest::newRow("empty part") << u"30..1"_s << false << 0 << 0 << 0;
    // 40000 does not fit the 16-bit part, so the parse fails.
    QTest::newRow("beyond 16 bits") << u"40000.1.1"_s << false << 0 << 0 << 0;
    QTest::newRow("empty") << QString() << false << 0 << 0 << 0;
}

void TestSearchConditions::parseDate()
{
    QFETCH(QString, text);
    QFETCH(bool, parsed);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);

    const std::optional<StoredDate> date = StoredDate::parse(text);
    QCOMPARE(date.has_value(), parsed);
    if (parsed) {
        QCOMPARE(date->year, year);
        QCOMPARE(date->month, month);
        QCOMPARE(date->day, day);
    }
}

void TestSearchConditions::problem_data()
{
    QTest::addColumn<SearchConditions>("conditions");
    QTest::addColumn<std::optional<SearchField>>("field");
    QTest::addColumn<QString>("message");

    // An empty field column means the conditions must have no problem, and then the message is not
    // compared.
    const auto none = std::optional<SearchField>();
    SearchConditions c;
    QTest::newRow("nothing") << c << none << QString();

    c = clientNamed(u"山田"_s);
    c.client.blank = true;
    QTest::newRow("text beside blank") << c << std::optional(SearchField::Client)
                                       << u"委嘱者は「空欄」を選んだときは文字を入力できません。"_s;
    // Spaces count as no text, so a blank tick with only spaces beside it is accepted.
    c = clientNamed(u"　 "_s);
    c.client.blank = true;
    QTest::newRow("spaces beside blank are nothing") << c << none << QString();
    c = SearchConditions();
    c.charge.text = u"鈴木"_s;
    c.charge.blank = true;
    QTest::newRow("charge text beside blank")
        << c << std::optional(SearchField::Charge)
        << u"担当税理士は「空欄」を選んだときは文字を入力できません。"_s;

    c = SearchConditions();
    // 30.4.31 parses but names no day, so problem rejects it, reporting the end that holds it.
    c.doneFrom = StoredDate{30, 4, 31};
    QTest::newRow("from is no date") << c << std::optional(SearchField::DoneFrom)
                                     << u"業務処理日付の始めの日付が正しくありません。"_s;
    c = SearchConditions();
    c.doneTo = StoredDate{30, 2, 29};
    QTest::newRow("to is no date (not a leap year)")
        << c << std::optional(SearchField::DoneTo)
        << u"業務処理日付の終わりの日付が正しくありません。"_s;
    // Heisei 32 falls on a leap year, so its 29 February is accepted.
    c.doneTo = StoredDate{32, 2, 29};
    QTest::newRow("leap day of H32") << c << none << QString();
    c = SearchConditions();
    c.doneFrom = StoredDate{30, 4, 2};
    c.doneTo = StoredDate{30, 4, 1};
    // A reversed range is blamed on its end, not its start.
    QTest::newRow("reversed dates") << c << std::optional(SearchField::DoneTo)
                                    << u"業務処理日付の終わりの日付が始めの日付より前です。"_s;
    // Equal ends make a one-day range and pass, so the order check is strictly before.
    c.doneTo = StoredDate{30, 4, 2};
    QTest::newRow("one day") << c << none << QString();

    c = SearchConditions();
    c.yearFrom = 0;
    // Each year end must lie in 1 to 99.
    QTest::newRow("year 0") << c << std::optional(SearchField::YearFrom)
                            << u"業務処理年分の始めの年は1から99までの数で入力してください。"_s;
    c = SearchConditions();
    c.yearTo = 100;
    QTest::newRow("year 100") << c << std::optional(SearchField::YearTo)
                              << u"業務処理年分の終わりの年は1から99までの数で入力してください。"_s;
    c = SearchConditions();
    c.yearFrom = 31;
    c.yearTo = 30;
    QTest::newRow("reversed years") << c << std::optional(SearchField::YearTo)
                                    << u"業務処理年分の終わりの年が始めの年より前です。"_s;
    c.yearTo = 31;
    QTest::newRow("one year") << c << none << QString();
}

void TestSearchConditions::problem()
{
    QFETCH(SearchConditions, conditions);
    QFETCH(std::optional<SearchField>, field);
    QFETCH(QString, message);

    const std::optional<SearchProblem> found = conditions.problem();
    QCOMPARE(found.has_value(), field.has_value());
    if (found) {
        QCOMPARE(found->field, *field);
        QCOMPARE(found->message, message);
    }
}

void TestSearchConditions::describe_data()
{
    QTest::addColumn<SearchConditions>("conditions");
    QTest::addColumn<Era::Style>("style");
    QTest::addColumn<QString>("line");

    // KeepHeisei prints every year in Heisei numbers; under ToReiwa, 31.5.1 prints as 令和元年5月1日 and
    // year 31 as 令和元年.
    const auto heisei = Era::Style::KeepHeisei;
    QTest::newRow("none") << SearchConditions() << heisei << u"絞込条件：なし"_s;
    QTest::newRow("spaces are no condition")
        << clientNamed(u"　 "_s) << heisei << u"絞込条件：なし"_s;
    // The client text is trimmed and each run of spaces of either width becomes one half-width
    // space.
    QTest::newRow("client as typed, spaces folded")
        << clientNamed(u" 山田　 太郎 "_s) << heisei << u"絞込条件：委嘱者「山田 太郎」"_s;

    SearchConditions c;
    c.address.blank = true;
    c.doneFrom = StoredDate{30, 4, 1};
    c.doneTo = StoredDate{30, 6, 30};
    // Conditions are joined with 、, blank fields print as 空欄, and a closed range puts ～ between
    // its ends.
    QTest::newRow("blank and a date range")
        << c << heisei << u"絞込条件：住所 空欄、業務処理日付 平成30年4月1日～平成30年6月30日"_s;

    c = SearchConditions();
    // An open range prints its start alone with から, or its end alone with まで.
    c.doneFrom = StoredDate{31, 5, 1};
    c.yearTo = 31;
    QTest::newRow("open ends in Reiwa")
        << c << Era::Style::ToReiwa
        << u"絞込条件：業務処理日付 令和元年5月1日から、業務処理年分 令和元年まで"_s;
    QTest::newRow("open ends kept in Heisei")
        << c << heisei << u"絞込条件：業務処理日付 平成31年5月1日から、業務処理年分 平成31年まで"_s;

    c = SearchConditions();
    // Year 1 prints as 元年.
    c.doneTo = StoredDate{1, 1, 8};
    c.yearFrom = 29;
    c.yearTo = 30;
    QTest::newRow("first year, year range")
        << c << heisei
        << u"絞込条件：業務処理日付 平成元年1月8日まで、業務処理年分 平成29年～平成30年"_s;

    c = SearchConditions();
    c.contents.text = u"法人税"_s;
    c.disposal.text = u"申告書作成"_s;
    c.charge.text = u"鈴木"_s;
    c.devision = {true, false, true};
    c.clientKind = SearchConditions::ClientKind::Individual;
    c.attachment = SearchConditions::Attachment::NotAttached;
    c.includeDeleted = true;
    // The expected line pins the order in which describe lists these conditions, kinds joined with
    // ・ and the deleted flag last.
    QTest::newRow("every other condition") << c << heisei
                                           << u"絞込条件：内容「法人税」、処理「申告書作成」、担当"
                                              u"税理士「鈴木」、業務区分 １号・３号、"
                                              u"個人、添付書面 無、削除したものも含む"_s;

    c = SearchConditions();
    c.clientKind = SearchConditions::ClientKind::Corporation;
    c.attachment = SearchConditions::Attachment::Attached;
    c.devision = {false, true, false};
    QTest::newRow("corporation, attached")
        << c << heisei << u"絞込条件：業務区分 ２号、法人、添付書面 有"_s;
}

void TestSearchConditions::describe()
{
    QFETCH(SearchConditions, conditions);
    QFETCH(Era::Style, style);
    QFETCH(QString, line);
    QCOMPARE(conditions.describe(style), line);
}

void TestSearchConditions::isEmpty_data()
{
    QTest::addColumn<SearchConditions>("conditions");
    QTest::addColumn<bool>("empty");

    QTest::newRow("nothing") << SearchConditions() << true;
    SearchConditions c;
    c.includeDeleted = true;
    // includeDeleted alone and texts of spaces alone count as no condition; a blank tick, a year
    // or a kind does count.
    QTest::newRow("deleted too") << c << true;
    QTest::newRow("spaces") << clientNamed(u"　"_s) << true;
    QTest::newRow("a name") << clientNamed(u"山"_s) << false;
    c = SearchConditions();
    c.charge.blank = true;
    QTest::newRow("blank") << c << false;
    c = SearchConditions();
    c.yearTo = 30;
    QTest::newRow("a year") << c << false;
    c = SearchConditions();
    // Index 2 of devision is the third kind.
    c.devision[2] = true;
    QTest::newRow("a kind") << c << false;
}

void TestSearchConditions::isEmpty()
{
    QFETCH(SearchConditions, conditions);
    QFETCH(bool, empty);
    QCOMPARE(conditions.isEmpty(), empty);
}

QTEST_GUILESS_MAIN(TestSearchConditions)
#include "tst_searchconditions.moc"
