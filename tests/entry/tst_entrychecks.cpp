// The checks of the entry panel over plain values: ValidateEntry (the ledger's rules, in their
// fixed order) and ReadEntry (what the record can hold). The window's own part, the marked and
// focused box, is tested in tst_ledgerregistration with one row per box.
#include "core/entry/EntryRecord.h"
#include "core/entry/EntryValidation.h"

#include <QTest>

#include <functional>
#include <map>

using namespace Qt::Literals::StringLiterals;

// What a record built from the entry must hold.
using Holds = std::function<bool(const LedgerRecord&)>;

// Registers both column types with Qt's meta-type system, which QTest::addColumn and QFETCH need
// to store them in a data row and read them back; without it the rows below do not compile.
Q_DECLARE_METATYPE(EntryField)
Q_DECLARE_METATYPE(Holds)

namespace {

// A new corporate entry that passes every check in the period 15/4/1 to 16/3/31, as the panel
// holds it after 新規 and a user's typing.
EntryForm validForm()
{
    // Members not set below, such as Individual, AppendLetter, ChargeName and Remarks, keep
    // whatever EntryForm's own construction gives them, and each row's changes start from these
    // values.
    EntryForm form;
    form.TurnNum = u"1"_s;
    form.Delete = u"0"_s;
    // Only the first kind of work is checked, so the single change Devision0=0 is enough to leave
    // no kind of work chosen.
    form.Devision = {1, 0, 0};
    // Individual is left alone here; the change "Individual=1" turns Corporation off itself, so no
    // row has to clear it.
    form.Corporation = true;
    form.EntrustAddr = u"東京都"_s;
    form.EntrustName = u"ABC"_s;
    form.WorkYear = u"15"_s;
    form.WorkMonth = u"3"_s;
    form.WorkYearUnit = u"月期"_s;
    form.WorkContents = u"法人税申告"_s;
    form.WorkDisposal = u"確定申告"_s;
    // The processing date 15/5/20 lies inside all three periods used below (April1, April10 and
    // Heisei14), so rows that change other fields are not refused over this date.
    form.DoneYear = u"15"_s;
    form.DoneMonth = u"5"_s;
    form.DoneDay = u"20"_s;
    // With NonAppendLetter on and AppendLetter off, the certificate date is not compared with the
    // period, which is why 0/0/0 below passes.
    form.NonAppendLetter = true;
    form.ProxyYear = u"0"_s;
    form.ProxyMonth = u"0"_s;
    form.ProxyDay = u"0"_s;
    form.Charge = {true, false};
    return form;
}

// Changes to the valid form, each "Field=text". A check box is Devision0..2 with its state; an
// option is on with "1", and the options of one group exclude each other as on the panel.
void change(EntryForm& form, const QString& change)
{
    // section(u'=', 1) keeps everything after the first '=', so "EntrustAddr=" gives an empty text
    // and "EntrustAddr= " gives a single space, the two cases the address rows tell apart.
    const QString field = change.section(u'=', 0, 0);
    const QString text = change.section(u'=', 1);
    // Only the exact text "1" turns an option on; "0" or any other text turns it off.
    const bool on = text == u"1"_s;
    // Maps each text box's name to a pointer to its member, so a single assignment covers every
    // text box. The map is built again on each call.
    const std::map<QString, QString EntryForm::*> texts{
        {u"TurnNum"_s, &EntryForm::TurnNum},
        {u"Delete"_s, &EntryForm::Delete},
        {u"EntrustAddr"_s, &EntryForm::EntrustAddr},
        {u"EntrustName"_s, &EntryForm::EntrustName},
        {u"WorkYear"_s, &EntryForm::WorkYear},
        {u"WorkMonth"_s, &EntryForm::WorkMonth},
        {u"WorkYearUnit"_s, &EntryForm::WorkYearUnit},
        {u"WorkContents"_s, &EntryForm::WorkContents},
        {u"WorkDisposal"_s, &EntryForm::WorkDisposal},
        {u"DoneYear"_s, &EntryForm::DoneYear},
        {u"DoneMonth"_s, &EntryForm::DoneMonth},
        {u"DoneDay"_s, &EntryForm::DoneDay},
        {u"ProxyYear"_s, &EntryForm::ProxyYear},
        {u"ProxyMonth"_s, &EntryForm::ProxyMonth},
        {u"ProxyDay"_s, &EntryForm::ProxyDay},
        {u"ChargeName"_s, &EntryForm::ChargeName},
        {u"Remarks"_s, &EntryForm::Remarks},
    };
    if (const auto box = texts.find(field); box != texts.end()) {
        form.*(box->second) = text;
    } else if (field.startsWith(u"Devision"_s)) {
        // The last character of the name is the index, so "Devision2=2" sets Devision[2] to 2. A
        // text that toShort cannot read gives 0.
        form.Devision[size_t(field.back().digitValue())] = qint16(text.toShort());
    } else if (field == u"Individual"_s) {
        // Corporation and Individual form one group, so "Individual=0" turns Corporation back on.
        form.Individual = on;
        form.Corporation = !on;
    } else if (field == u"AppendLetter"_s) {
        form.AppendLetter = on;
        // NonAppendLetter is cleared whatever the text is, so "AppendLetter=1" leaves only
        // AppendLetter on.
        form.NonAppendLetter = false;
    } else if (field == u"NonAppendLetter"_s) {
        // Nothing else changes here: "NonAppendLetter=0" with AppendLetter still off leaves
        // neither option chosen, which is the "no attachment choice" row.
        form.NonAppendLetter = on;
    } else {
        // Marks the row failed and returns from change, so a misspelt field name fails its row
        // instead of being ignored.
        QFAIL(qPrintable(u"no field "_s + field));
    }
}

// The list holds the from-date and then the to-date. The values go to fromValues in pairs, each
// from-value followed by its to-value: April1 {15,4,1,16,3,31} becomes {15,16,4,3,1,31}.
Period periodOf(const QList<int>& p)
{
    return Period::fromValues(
        {qint16(p[0]), qint16(p[3]), qint16(p[1]), qint16(p[4]), qint16(p[2]), qint16(p[5])});
}

const QList<int> April1{15, 4, 1, 16, 3, 31};
// Starts on day 10, so a date can fail on its day alone: 15/4/9 fails on the day and 15/4/10
// passes.
const QList<int> April10{15, 4, 10, 16, 3, 31};
// Starts a year earlier, so year 15 lies strictly inside the period and its dates reach only the
// calendar checks, for example 15/2/30.
const QList<int> Heisei14{14, 4, 1, 16, 3, 31};

// The rows compare messages exactly, so these texts must match ValidateEntry's and ReadEntry's
// texts character for character.
const QString Missing = u"必要事項が入力されていません。"_s;
const QString NotNumber = u"数字以外が入力されました。"_s;
const QString Negative = u"マイナス数字が入力されました。"_s;
const QString Fraction = u"小数点以下の数字が入力されました。"_s;
const QString Range = u"範囲外の数字が入力されました。"_s;
const QString Choose = u"コンボボックスより必要事項を選んで下さい。"_s;
const QString NoSuchDate = u"日付が正しくありません。"_s;

} // namespace

class TestEntryChecks final : public QObject {
    Q_OBJECT

private slots:
    void validation_data();
    void validation();
    void reading_data();
    void reading();
};

// Each row lists changes to validForm, a period, and the box and message expected from
// ValidateEntry. Rows named "reported before" change two fields and pin down which one is checked
// first.
void TestEntryChecks::validation_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QList<int>>("period"); // from year, month, day, to year, month, day
    QTest::addColumn<EntryField>("field");  // None with an empty message: the entry passes
    QTest::addColumn<QString>("message");

    const auto passes = [](const char* name, const QStringList& changes,
                           const QList<int>& period = April1) {
        QTest::newRow(name) << changes << period << EntryField::None << QString();
    };
    const auto fails = [](const char* name, const QStringList& changes, EntryField field,
                          const QString& message, const QList<int>& period = April1) {
        QTest::newRow(name) << changes << period << field << message;
    };

    // Passing with no changes is the baseline that lets each failing row below blame its own
    // change.
    passes("valid", {});
    // The panel as a whole: reported without a box.
    fails("no kind of work", {u"Devision0=0"_s}, EntryField::None,
          u"「業務処理区分」のいずれかを選んで下さい。"_s);
    // The first box is unchecked but the third holds state 2, and the entry still passes, so any
    // state other than 0 counts as a chosen kind of work.
    passes("a greyed kind of work counts", {u"Devision0=0"_s, u"Devision2=2"_s});
    fails("no attachment choice", {u"NonAppendLetter=0"_s}, EntryField::None,
          u"「添付書面」の有無を選んで下さい。"_s);
    fails("kind of work reported before attachments", {u"Devision0=0"_s, u"NonAppendLetter=0"_s},
          EntryField::None, u"「業務処理区分」のいずれかを選んで下さい。"_s);

    fails("empty address", {u"EntrustAddr="_s}, EntryField::EntrustAddr, Missing);
    // A single space is not reported as Missing, so the emptiness check looks at the text as
    // written and does not trim it.
    passes("blank address passes", {u"EntrustAddr= "_s});
    fails("empty name", {u"EntrustName="_s}, EntryField::EntrustName, Missing);
    fails("address reported before name", {u"EntrustAddr="_s, u"EntrustName="_s},
          EntryField::EntrustAddr, Missing);

    // 0, -3 and 0.4 all expect the Negative message, while 1.5 gets Fraction and 2.0 passes, so a
    // whole value written with a decimal point is accepted.
    fails("work year 0", {u"WorkYear=0"_s}, EntryField::WorkYear, Negative);
    fails("work year -3", {u"WorkYear=-3"_s}, EntryField::WorkYear, Negative);
    fails("work year 0.4", {u"WorkYear=0.4"_s}, EntryField::WorkYear, Negative);
    fails("work year 1.5", {u"WorkYear=1.5"_s}, EntryField::WorkYear, Fraction);
    passes("work year 2.0", {u"WorkYear=2.0"_s});
    fails("work year in letters", {u"WorkYear=abc"_s}, EntryField::WorkYear, NotNumber);
    // 40000 is above 32767, the largest value a 16-bit signed field can hold.
    fails("work year beyond 16 bits", {u"WorkYear=40000"_s}, EntryField::WorkYear, Range);
    passes("work year in full-width digits", {u"WorkYear=１５"_s});
    // Year 3 lies outside the period but passes, because the work year is never compared with the
    // period.
    passes("work year outside the period passes", {u"WorkYear=3"_s});
    fails("work year reported before processing year", {u"WorkYear=0"_s, u"DoneYear="_s},
          EntryField::WorkYear, Negative);
    fails("empty processing year", {u"DoneYear="_s}, EntryField::DoneYear, Missing);

    fails("empty content", {u"WorkContents="_s}, EntryField::WorkContents, Choose);
    fails("empty handling", {u"WorkDisposal="_s}, EntryField::WorkDisposal, Choose);

    fails("processing month in letters", {u"DoneMonth=x"_s}, EntryField::DoneMonth, NotNumber);
    // Unlike an empty processing year, which gets Missing, an empty month gets NotNumber.
    fails("empty processing month", {u"DoneMonth="_s}, EntryField::DoneMonth, NotNumber);
    // Year 17 lies after the period's last year and is reported even though the month is empty, so
    // the year is compared with the period before the month is read.
    fails("processing year compared before the month is read", {u"DoneYear=17"_s, u"DoneMonth="_s},
          EntryField::DoneYear, Range);

    // The processing date in the period, field by field, year first.
    const auto done = [](const QString& year, const QString& month, const QString& day) {
        return QStringList{u"DoneYear="_s + year, u"DoneMonth="_s + month, u"DoneDay="_s + day};
    };
    // Year 15 is the first year, so its month is compared with the first month, 4; a month of 3
    // fails on the month box.
    fails("15/3/31 before the first month", done(u"15"_s, u"3"_s, u"31"_s), EntryField::DoneMonth,
          Range);
    passes("15/4/1 the first day", done(u"15"_s, u"4"_s, u"1"_s));
    passes("16/3/31 the last day", done(u"16"_s, u"3"_s, u"31"_s));
    fails("16/4/1 after the last month", done(u"16"_s, u"4"_s, u"1"_s), EntryField::DoneMonth,
          Range);
    // A year outside 15..16 fails on the year box whatever the month and day are.
    fails("17/1/1 after the last year", done(u"17"_s, u"1"_s, u"1"_s), EntryField::DoneYear, Range);
    fails("14/12/1 before the first year", done(u"14"_s, u"12"_s, u"1"_s), EntryField::DoneYear,
          Range);
    fails("15/4/9 before the first day", done(u"15"_s, u"4"_s, u"9"_s), EntryField::DoneDay, Range,
          April10);
    passes("15/4/10 the first day", done(u"15"_s, u"4"_s, u"10"_s), April10);

    // Within the period's years, a date the calendar does not have (平成15年 is 2003).
    fails("month 13", done(u"15"_s, u"13"_s, u"1"_s), EntryField::DoneMonth, NoSuchDate, Heisei14);
    // Year 15 lies inside Heisei14, so months 13 and 0 expect NoSuchDate on the month box rather
    // than Range.
    fails("month 0", done(u"15"_s, u"0"_s, u"1"_s), EntryField::DoneMonth, NoSuchDate, Heisei14);
    fails("2月30日", done(u"15"_s, u"2"_s, u"30"_s), EntryField::DoneDay, NoSuchDate, Heisei14);
    fails("9月31日", done(u"15"_s, u"9"_s, u"31"_s), EntryField::DoneDay, NoSuchDate, Heisei14);
    // 2月29日 is refused in year 15 (2003) and accepted in year 16 (2004, a leap year) by the row
    // below.
    fails("2月29日 in 2003", done(u"15"_s, u"2"_s, u"29"_s), EntryField::DoneDay, NoSuchDate,
          Heisei14);
    fails("day 0", done(u"15"_s, u"4"_s, u"0"_s), EntryField::DoneDay, NoSuchDate, Heisei14);
    passes("2月29日 in 2004", done(u"16"_s, u"2"_s, u"29"_s), Heisei14);
    // Year 12 is 2000, a leap year because it is divisible by 400; it needs its own period, 11/4/1
    // to 13/3/31.
    passes("2月29日 in 2000", done(u"12"_s, u"2"_s, u"29"_s), {11, 4, 1, 13, 3, 31});
    passes("8月31日", done(u"15"_s, u"8"_s, u"31"_s), Heisei14);

    // The certificate date: in the period when documents are attached, a calendar date always
    // (0 is the certificate not submitted).
    const auto proxy = [](const QString& year, const QString& month, const QString& day) {
        return QStringList{u"ProxyYear="_s + year, u"ProxyMonth="_s + month, u"ProxyDay="_s + day};
    };
    // The form's certificate date is 0/0/0. Once documents are attached, year 0 is outside the
    // period and is reported on ProxyYear as Range.
    fails("attached without a certificate date", {u"AppendLetter=1"_s}, EntryField::ProxyYear,
          Range);
    // An empty certificate year gets NotNumber, not the Missing that an empty processing year
    // gets, and it is reported before the unreadable month.
    fails("attached, certificate year read before its month",
          {u"AppendLetter=1"_s, u"ProxyYear="_s, u"ProxyMonth=x"_s}, EntryField::ProxyYear,
          NotNumber);
    fails("attached, certificate month before the period",
          QStringList{u"AppendLetter=1"_s} + proxy(u"15"_s, u"3"_s, u"31"_s),
          EntryField::ProxyMonth, Range);
    fails("attached, certificate day before the period",
          QStringList{u"AppendLetter=1"_s} + proxy(u"15"_s, u"4"_s, u"9"_s), EntryField::ProxyDay,
          Range, April10);
    passes("attached, certificate in the period",
           QStringList{u"AppendLetter=1"_s} + proxy(u"16"_s, u"3"_s, u"31"_s));
    // Without attached documents, the year 20 is never compared with the period.
    passes("not attached, certificate outside the period passes", proxy(u"20"_s, u"1"_s, u"1"_s));
    fails("attached, 2月30日", QStringList{u"AppendLetter=1"_s} + proxy(u"15"_s, u"2"_s, u"30"_s),
          EntryField::ProxyDay, NoSuchDate, Heisei14);
    fails("attached, month 13", QStringList{u"AppendLetter=1"_s} + proxy(u"15"_s, u"13"_s, u"1"_s),
          EntryField::ProxyMonth, NoSuchDate, Heisei14);
    // Without attached documents, the calendar check still applies: 9月31日 is refused on the day
    // box.
    fails("not attached, 9月31日", proxy(u"15"_s, u"9"_s, u"31"_s), EntryField::ProxyDay,
          NoSuchDate, Heisei14);
    passes("attached, 6月30日", QStringList{u"AppendLetter=1"_s} + proxy(u"15"_s, u"6"_s, u"30"_s),
           Heisei14);
    passes("not submitted", proxy(u"0"_s, u"0"_s, u"0"_s), Heisei14);
}

// Applies the row's changes to a fresh validForm and runs ValidateEntry with the row's period. A
// passing row prints any unexpected message; a failing row checks the message, the box and the
// title.
void TestEntryChecks::validation()
{
    QFETCH(QStringList, changes);
    QFETCH(QList<int>, period);
    QFETCH(EntryField, field);
    QFETCH(QString, message);

    EntryForm form = validForm();
    for (const QString& c : changes)
        change(form, c);
    const std::optional<EntryProblem> problem = ValidateEntry(form, periodOf(period));
    if (message.isEmpty()) {
        QVERIFY2(!problem, problem ? qPrintable(problem->message) : "");
        return;
    }
    QVERIFY(problem);
    QCOMPARE(problem->message, message);
    QCOMPARE(problem->field, field);
    // The dialog title depends only on whether a box is named: a problem with the whole panel gets
    // one title, a problem in a box gets the other.
    QCOMPARE(problem->title(), field == EntryField::None ? u"操作エラー"_s : u"入力エラー"_s);
}

// Rows for ReadEntry, which either builds a LedgerRecord or refuses with a box and a message. A
// built row carries a predicate over the record; a refused row carries an empty one.
void TestEntryChecks::reading_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<EntryField>("field"); // None with an empty message: the record is built
    QTest::addColumn<QString>("message");
    QTest::addColumn<Holds>("holds");

    const auto builds = [](const char* name, const QStringList& changes, const Holds& holds) {
        QTest::newRow(name) << changes << EntryField::None << QString() << holds;
    };
    const auto refused = [](const char* name, const QStringList& changes, EntryField field,
                            const QString& message) {
        // The empty Holds is never called, because reading returns before holds on any row that
        // has a message.
        QTest::newRow(name) << changes << field << message << Holds();
    };
    const QString unstorable = u"文字「𠮷」(U+20BB7)は業務処理簿に保存できません。別の文字で入力"
                               u"して下さい。"_s;

    // Checked options become -1 and unchecked ones 0, and EntrustName is padded with spaces to 30
    // characters: the 3 of "ABC" plus 27.
    builds("the valid entry", {}, [](const LedgerRecord& r) {
        return r.TurnNum == 1 && r.Deleted == 0 && r.Devision[0] == 1 && r.IsCorporation == -1 &&
               r.IsIndividual == 0 && r.WorkMonth == 3 && r.DoneDay == 20 &&
               r.NonAppendLetter == -1 && r.AppendLetter == 0 && r.Charge[0] == -1 &&
               r.EntrustName == u"ABC"_s + QString(27, u' ');
    });
    builds("a negative number, sign-extended", {u"TurnNum=-1"_s},
           [](const LedgerRecord& r) { return r.TurnNum == -1; });
    // 2.5 lies halfway between 2 and 3 and is stored as 2, the even one; 3.5 would give 4 under
    // the same rule.
    builds("a fraction rounded to the even neighbour", {u"TurnNum=2.5"_s},
           [](const LedgerRecord& r) { return r.TurnNum == 2; });
    // For an individual the month is not parsed, so even "x" gives 0 instead of refusing the
    // entry.
    builds("an individual's month is not read", {u"Individual=1"_s, u"WorkMonth=x"_s},
           [](const LedgerRecord& r) { return r.WorkMonth == 0 && r.IsIndividual == -1; });
    // 43 characters that are "ABC" and 40 spaces are accepted: the spaces beyond the 30-character
    // width are dropped, and the stored name is the same as for plain "ABC".
    builds("pad spaces past the field lose nothing", {u"EntrustName=ABC"_s + QString(40, u' ')},
           [](const LedgerRecord& r) { return r.EntrustName == u"ABC"_s + QString(27, u' '); });
    builds("a greyed check box is kept", {u"Devision1=2"_s},
           [](const LedgerRecord& r) { return r.Devision[1] == 2; });

    refused("empty reference number", {u"TurnNum="_s}, EntryField::TurnNum, Missing);
    refused("reference number in letters", {u"TurnNum=abc"_s}, EntryField::TurnNum, NotNumber);
    refused("reference number beyond 16 bits", {u"TurnNum=40000"_s}, EntryField::TurnNum, Range);
    refused("deletion flag", {u"Delete="_s}, EntryField::Delete, Missing);
    refused("a corporation's month in letters", {u"WorkMonth=x"_s}, EntryField::WorkMonth,
            NotNumber);
    refused("empty processing day", {u"DoneDay="_s}, EntryField::DoneDay, NotNumber);
    refused("empty certificate day", {u"ProxyDay="_s}, EntryField::ProxyDay, NotNumber);
    // The message names the character and its code point, and the same text is expected for
    // Remarks below.
    refused("a character the file cannot hold", {u"EntrustName=𠮷野家"_s}, EntryField::EntrustName,
            unstorable);
    refused("in the remarks too", {u"Remarks=𠮷"_s}, EntryField::Remarks, unstorable);
    // 31 half-width letters are one more than the 30 the field holds.
    refused(
        "a name one byte too long", {u"EntrustName="_s + QString(31, u'a')},
        EntryField::EntrustName,
        u"「会社名・氏名」に入るのは全角15文字（半角30文字）までです。\n文字を減らして下さい。"_s);
    // 16 copies of U+6F22, a full-width character that counts as 2 of the 30: 16 × 2 = 32, over
    // the limit, where 15 would just fit.
    refused(
        "an accountant's name too long", {u"ChargeName="_s + QString(16, QChar(0x6F22))},
        EntryField::ChargeName,
        u"「担当税理士氏名」に入るのは全角15文字（半角30文字）までです。\n文字を減らして下さい。"_s);
    // Two boxes are wrong at once; TurnNum is reported because the record's order puts it before
    // Remarks.
    refused("the first box in the record's order", {u"Remarks=𠮷"_s, u"TurnNum="_s},
            EntryField::TurnNum, Missing);
}

void TestEntryChecks::reading()
{
    QFETCH(QStringList, changes);
    QFETCH(EntryField, field);
    QFETCH(QString, message);
    QFETCH(Holds, holds);

    EntryForm form = validForm();
    for (const QString& c : changes)
        change(form, c);
    const std::variant<LedgerRecord, EntryProblem> built = ReadEntry(form);
    if (message.isEmpty()) {
        const auto* record = std::get_if<LedgerRecord>(&built);
        QVERIFY2(record, record ? "" : qPrintable(std::get<EntryProblem>(built).message));
        // QVERIFY2 returns on failure, so holds only runs when a record was built.
        QVERIFY(holds(*record));
        return;
    }
    const auto* problem = std::get_if<EntryProblem>(&built);
    QVERIFY(problem);
    QCOMPARE(problem->message, message);
    QCOMPARE(problem->field, field);
}

// No QApplication is created: the tests run on plain values, with no window shown.
QTEST_GUILESS_MAIN(TestEntryChecks)
#include "tst_entrychecks.moc"
