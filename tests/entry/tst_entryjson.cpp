// A record written as one line of JSON, by the names miltona-ledger records writes, made into
// what the entry panel would hold for 登録: texts as the boxes show them, numbers as the boxes'
// texts, and every line that the panel could not hold refused with the field it is about.

#include "core/entry/EntryJson.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The panel's values on one line each, "name=value", in the order of the form.
QString shown(const EntryForm& f)
{
    // Shows each option as "1" or "0", so Letters=10 means AppendLetter on and NonAppendLetter
    // off.
    const auto flag = [](bool on) {
        return on ? u"1"_s : u"0"_s;
    };
    // The year, month and day (and the work unit) are joined with '/', so an empty part shows as
    // nothing between slashes, as in "Work=//". A value holding "\r\n" spreads over two lines of
    // the joined text, and the expected strings include it.
    return QStringList{
        u"TurnNum="_s + f.TurnNum,
        u"Delete="_s + f.Delete,
        u"Devision=%1,%2,%3"_s.arg(f.Devision[0]).arg(f.Devision[1]).arg(f.Devision[2]),
        u"Corporation="_s + flag(f.Corporation),
        u"Individual="_s + flag(f.Individual),
        u"EntrustAddr="_s + f.EntrustAddr,
        u"EntrustName="_s + f.EntrustName,
        u"Work="_s + f.WorkYear + u'/' + f.WorkMonth + u'/' + f.WorkYearUnit,
        u"WorkContents="_s + f.WorkContents,
        u"WorkDisposal="_s + f.WorkDisposal,
        u"Done="_s + f.DoneYear + u'/' + f.DoneMonth + u'/' + f.DoneDay,
        u"Letters="_s + flag(f.AppendLetter) + flag(f.NonAppendLetter),
        u"Proxy="_s + f.ProxyYear + u'/' + f.ProxyMonth + u'/' + f.ProxyDay,
        u"Charge="_s + flag(f.Charge[0]) + flag(f.Charge[1]),
        u"ChargeName="_s + f.ChargeName,
        u"Remarks="_s + f.Remarks,
    }
        .join(u'\n');
}

} // namespace

class EntryJsonTest final : public QObject {
    Q_OBJECT

private slots:
    // Each row gives one JSON line, whether it gave a reference number, and the panel values as
    // shown() prints them.
    void read_data()
    {
        // The raw literals are split over lines for reading; replace('\n', ' ') makes each one a
        // single line again.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("numberGiven");
        QTest::addColumn<QString>("form");

        // As records writes it: texts padded to their width, options -1, arrays of states.
        QTest::newRow("a record as records writes it")
            << QByteArray(R"({"TurnNum": 12, "Deleted": 0, "Devision": [1, 0, 1],
                "EntrustAddr": "東京都\r\n千代田区   ", "EntrustName": "ABC Trading   ",
                "IsCorporation": -1, "IsIndividual": 0, "WorkYear": 30, "WorkMonth": 3,
                "WorkYearUnit": "月期  ", "WorkContents": "法人税申告 ", "WorkDisposal": "filed",
                "DoneYear": 30, "DoneMonth": 5, "DoneDay": 31, "AppendLetter": -1,
                "NonAppendLetter": 0, "ProxyYear": 30, "ProxyMonth": 5, "ProxyDay": 20,
                "Charge": [0, -1], "ChargeName": "Sato  ", "Remarks": "  none  "})")
                   .replace('\n', ' ')
            << true
            << u"TurnNum=12\nDelete=0\nDevision=1,0,1\nCorporation=1\nIndividual=0\n"
               u"EntrustAddr=東京都\r\n千代田区\nEntrustName=ABC Trading\nWork=30/3/月期\n"
               u"WorkContents=法人税申告\nWorkDisposal=filed\nDone=30/5/31\nLetters=10\n"
               u"Proxy=30/5/20\nCharge=01\nChargeName=Sato\nRemarks=  none"_s;
        // What is left out is an empty box or an unselected option; no certificate date is
        // none submitted; the number is left to the proposal.
        QTest::newRow("only what an office tool knows")
            << QByteArray(R"({"IsIndividual": true, "EntrustName": "Ito", "DoneYear": "30"})")
            << false
            << u"TurnNum=\nDelete=0\nDevision=0,0,0\nCorporation=0\nIndividual=1\n"
               u"EntrustAddr=\nEntrustName=Ito\nWork=//\nWorkContents=\nWorkDisposal=\n"
               u"Done=30//\nLetters=00\nProxy=0/0/0\nCharge=00\nChargeName=\nRemarks="_s;
        // A number that is no whole number reaches the checks as the box would hold it.
        QTest::newRow("numbers the checks refuse")
            << QByteArray(R"({"TurnNum": null, "IsCorporation": 1, "WorkYear": 1.5,
                "DoneYear": -3, "DoneMonth": "５", "ProxyYear": 30})")
                   .replace('\n', ' ')
            << false
            << u"TurnNum=\nDelete=0\nDevision=0,0,0\nCorporation=1\nIndividual=0\n"
               u"EntrustAddr=\nEntrustName=\nWork=1.5//\nWorkContents=\nWorkDisposal=\n"
               u"Done=-3/５/\nLetters=00\nProxy=30//\nCharge=00\nChargeName=\nRemarks="_s;
    }

    // Reads the row's line, fails with the reader's message if it was refused, then compares
    // numberGiven and the shown form.
    void read()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, numberGiven);
        QFETCH(QString, form);
        const std::variant<EntryJson::Entry, QString> read = EntryJson::read(line);
        const QString* problem = std::get_if<QString>(&read);
        QVERIFY2(problem == nullptr, problem ? qPrintable(*problem) : "");
        const EntryJson::Entry& entry = std::get<EntryJson::Entry>(read);
        QCOMPARE(entry.numberGiven, numberGiven);
        QCOMPARE(shown(entry.form), form);
    }

    // Each row expects EntryJson::read to refuse its line with exactly this message.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("problem");

        // Most rows add IsCorporation so that the line passes the corporation-or-individual rule,
        // which "neither" shows {} fails, and is refused only over its own field.
        const QByteArray corporate = R"("IsCorporation": -1)";
        // The message carries the parser's position and error text.
        QTest::newRow("not JSON") << QByteArray("TurnNum=1")
                                  << u"JSONとして読めません（1バイト目: illegal value）。"_s;
        QTest::newRow("not an object")
            << QByteArray("[1, 2]")
            << u"レコードは一行に一つのJSONのオブジェクト（{ … }）で書いてください。"_s;
        // A misspelt name is refused, not silently ignored.
        QTest::newRow("a name that is no field")
            << "{" + corporate + R"(, "EntrustNmae": "Ito"})"
            << u"「EntrustNmae」はレコードの項目の名前ではありません。"_s;
        QTest::newRow("a text given as a number")
            << "{" + corporate + R"(, "EntrustName": 5})"
            << u"「EntrustName」の値は文字列で書いてください。"_s;
        // A one-element array is refused even though it holds a number.
        QTest::newRow("a number given as an array") << "{" + corporate + R"(, "DoneYear": [30]})"
                                                    << u"「DoneYear」の値は数で書いてください。"_s;
        // Devision must hold exactly three values.
        QTest::newRow("two of three kinds of work")
            << "{" + corporate + R"(, "Devision": [1, 0]})"
            << u"「Devision」の値は3つの値の配列で書いてください。"_s;
        // A state must be a number; the string "yes" is refused even though true is read as on in
        // read_data.
        QTest::newRow("an option that is no state")
            << "{" + corporate + R"(, "AppendLetter": "yes"})"
            << u"「AppendLetter」の値は 0、1 か -1 で書いてください。"_s;
        // A record with no Deleted shows Delete=0 in read_data; any other value is refused here.
        QTest::newRow("a deleted record")
            << "{" + corporate + R"(, "Deleted": 1})"
            << u"削除したレコード（Deleted が 0 でないもの）は登録できません。"_s;
        QTest::newRow("a corporation and an individual")
            << QByteArray(R"({"IsCorporation": -1, "IsIndividual": -1})")
            << u"「IsCorporation」（法人）と「IsIndividual」（個人）は、どちらか一方だけを選んで"
               u"ください。"_s;
        QTest::newRow("neither") << QByteArray("{}")
                                 << u"「IsCorporation」（法人）と「IsIndividual」（個人）は、"
                                    u"どちらか一方だけを選んでください。"_s;
        QTest::newRow("documents attached and not")
            << "{" + corporate + R"(, "AppendLetter": -1, "NonAppendLetter": -1})"
            << u"「AppendLetter」と「NonAppendLetter」（添付書面の有無）は、どちらか一方だけを"
               u"選んでください。"_s;
        QTest::newRow("both accountant options")
            << "{" + corporate + R"(, "Charge": [-1, -1]})"
            << u"「Charge」の二つは、どちらか一方だけを選んでください。"_s;
    }

    // read must hold a message rather than an entry, and the message must match the row's text
    // exactly.
    void refused()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, problem);
        const std::variant<EntryJson::Entry, QString> read = EntryJson::read(line);
        QVERIFY(std::holds_alternative<QString>(read));
        QCOMPARE(std::get<QString>(read), problem);
    }
};

QTEST_GUILESS_MAIN(EntryJsonTest)
#include "tst_entryjson.moc"
