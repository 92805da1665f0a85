/*
 * Tests SearchForm::conditions, which turns the boxes as typed into SearchConditions, or into a
 * SearchProblem naming the box at fault. Accepted rows are checked through describe with
 * KeepHeisei, so one string covers every field that was read. Refused rows compare the field and
 * message instead. Date boxes accept dots, slashes, full-width digits and spaces around them. Year
 * boxes must be whole numbers from 1 to 99. Text boxes pass through untouched.
 */
#include "core/search/SearchForm.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(SearchForm)
Q_DECLARE_METATYPE(std::optional<SearchField>)

class TestSearchForm final : public QObject {
    Q_OBJECT

private slots:
    void conditions_data();
    void conditions();
    void textsStayAsTyped();
};

void TestSearchForm::conditions_data()
{
    QTest::addColumn<SearchForm>("form");
    // The conditions read, as the printed header says them; or the box at fault and why.
    QTest::addColumn<QString>("described");
    QTest::addColumn<std::optional<SearchField>>("field");
    QTest::addColumn<QString>("message");

    const std::optional<SearchField> none;
    // found adds a row that must be accepted with this header line; refused adds one that must
    // fail at the given box with the given message, its line left empty.
    const auto found = [&none](const char* name, const SearchForm& form, const QString& line) {
        QTest::newRow(name) << form << line << none << QString();
    };
    const auto refused = [](const char* name, const SearchForm& form, SearchField field,
                            const QString& message) {
        QTest::newRow(name) << form << QString() << std::optional(field) << message;
    };

    found("nothing typed", SearchForm(), u"絞込条件：なし"_s);
    SearchForm f;
    f.client = u"山田太郎"_s;
    found("client", f, u"絞込条件：委嘱者「山田太郎」"_s);

    f = SearchForm();
    // Full-width digits and dot, slashes and spaces around are all read, and year boxes take
    // full-width digits too.
    f.doneFrom = u"３０．４．１"_s;
    f.doneTo = u" 30/6/30 "_s;
    found("dates with full-width digits and slashes", f,
          u"絞込条件：業務処理日付 平成30年4月1日～平成30年6月30日"_s);
    f = SearchForm();
    f.doneTo = u"31.4.30"_s;
    f.yearFrom = u"１５"_s;
    f.yearTo = u" 16 "_s;
    found("open date range, years", f,
          u"絞込条件：業務処理日付 平成31年4月30日まで、業務処理年分 平成15年～平成16年"_s);
    f = SearchForm();
    // A date or year box holding only spaces is left unset rather than refused.
    f.doneFrom = u"　"_s;
    f.yearTo = u" "_s;
    found("spaces alone are no condition", f, u"絞込条件：なし"_s);

    f = SearchForm();
    f.clientBlank = true;
    f.contents = u"法人税"_s;
    f.chargeBlank = true;
    found("blanks beside a text", f, u"絞込条件：委嘱者 空欄、内容「法人税」、担当税理士 空欄"_s);
    f = SearchForm();
    f.address = u"千代田"_s;
    f.disposal = u"確定申告"_s;
    f.charge = u"鈴木"_s;
    f.devision = {true, false, true};
    f.clientKind = SearchConditions::ClientKind::Corporation;
    f.attachment = SearchConditions::Attachment::NotAttached;
    f.includeDeleted = true;
    found("every other box", f,
          u"絞込条件：住所「千代田」、処理「確定申告」、担当税理士「鈴木」、業務区分 １号・３号、"
          u"法人、添付書面 無、削除したものも含む"_s);

    // Dates: written 年.月.日, and a day that is.
    f = SearchForm();
    // A date that does not parse gets the format message; one that parses but names no real day
    // gets the message SearchConditions::problem gives.
    f.doneFrom = u"30.4"_s;
    refused("date without its day", f, SearchField::DoneFrom,
            u"業務処理日付の始めの日付は「年.月.日」の形（例 30.4.1）で入力してください。"_s);
    f = SearchForm();
    f.doneTo = u"平成30年4月1日"_s;
    refused("date written in words", f, SearchField::DoneTo,
            u"業務処理日付の終わりの日付は「年.月.日」の形（例 30.4.1）で入力してください。"_s);
    f = SearchForm();
    f.doneFrom = u"30.2.30"_s;
    refused("no such day", f, SearchField::DoneFrom,
            u"業務処理日付の始めの日付が正しくありません。"_s);
    f = SearchForm();
    f.doneFrom = u"30.6.1"_s;
    f.doneTo = u"30.5.31"_s;
    refused("dates reversed", f, SearchField::DoneTo,
            u"業務処理日付の終わりの日付が始めの日付より前です。"_s);

    // Years: whole numbers from 1 to 99.
    const QString fromYear = u"業務処理年分の始めの年は1から99までの数で入力してください。"_s;
    const QString toYear = u"業務処理年分の終わりの年は1から99までの数で入力してください。"_s;
    f = SearchForm();
    f.yearFrom = u"abc"_s;
    refused("year not a number", f, SearchField::YearFrom, fromYear);
    f = SearchForm();
    // A year must be a whole number: a fraction, letters or a number past 16 bits give the same
    // range message as 0 or 100.
    f.yearFrom = u"15.5"_s;
    refused("year with a fraction", f, SearchField::YearFrom, fromYear);
    f = SearchForm();
    f.yearTo = u"0"_s;
    refused("year 0", f, SearchField::YearTo, toYear);
    f = SearchForm();
    f.yearTo = u"100"_s;
    refused("year 100", f, SearchField::YearTo, toYear);
    f = SearchForm();
    f.yearTo = u"70000"_s;
    refused("year beyond 16 bits", f, SearchField::YearTo, toYear);
    f = SearchForm();
    f.yearFrom = u"16"_s;
    f.yearTo = u"15"_s;
    refused("years reversed", f, SearchField::YearTo,
            u"業務処理年分の終わりの年が始めの年より前です。"_s);

    // The order the boxes are checked in.
    f = SearchForm();
    // Text beside a blank tick is dropped here, whereas SearchConditions::problem refuses the same
    // pair.
    f.charge = u"山田"_s;
    f.chargeBlank = true;
    found("text beside blank put aside", f, u"絞込条件：担当税理士 空欄"_s);
    f = SearchForm();
    // Both boxes are wrong, and the date box is reported because dates are checked before years.
    f.doneTo = u"x"_s;
    f.yearFrom = u"x"_s;
    refused("the date before the year", f, SearchField::DoneTo,
            u"業務処理日付の終わりの日付は「年.月.日」の形（例 30.4.1）で入力してください。"_s);
}

void TestSearchForm::conditions()
{
    QFETCH(SearchForm, form);
    QFETCH(QString, described);
    QFETCH(std::optional<SearchField>, field);
    QFETCH(QString, message);

    const std::variant<SearchConditions, SearchProblem> read = form.conditions();
    if (field) {
        // A refused row must yield a problem; the described column is not checked then.
        const auto* problem = std::get_if<SearchProblem>(&read);
        QVERIFY(problem != nullptr);
        QCOMPARE(problem->field, *field);
        QCOMPARE(problem->message, message);
        return;
    }
    if (const auto* problem = std::get_if<SearchProblem>(&read))
        QFAIL(qPrintable(problem->message));
    const SearchConditions& conditions = std::get<SearchConditions>(read);
    QCOMPARE(conditions.describe(Era::Style::KeepHeisei), described);
    // includeDeleted is copied from the form as it stands.
    QCOMPARE(conditions.includeDeleted, form.includeDeleted);
}

void TestSearchForm::textsStayAsTyped()
{
    // The texts go to the search as typed: the search folds them, the header shows them.
    SearchForm f;
    f.client = u"　山田　太郎 "_s;
    f.address = u"ﾄｳｷｮｳ"_s;
    const SearchConditions c = std::get<SearchConditions>(f.conditions());
    QCOMPARE(c.client.text, u"　山田　太郎 "_s);
    QCOMPARE(c.address.text, u"ﾄｳｷｮｳ"_s);
    // Only the typed boxes are set; the blank tick and the date and year conditions stay at their
    // defaults.
    QVERIFY(!c.client.blank);
    QVERIFY(!c.doneFrom && !c.doneTo);
    QVERIFY(!c.yearFrom && !c.yearTo);
}

QTEST_GUILESS_MAIN(TestSearchForm)
#include "tst_searchform.moc"
