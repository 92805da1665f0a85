// find run as a process on a ledger built byte by byte: which records each condition picks out is
// written down here record by record, and what is printed for them is what records and export
// print for the same records.

#include "cli/ToolFixtures.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Code page 932 bytes of the texts the ledger holds.
const QByteArray YamadaTaro = hx("8e529363814091be9859");              // 山田　太郎
// Record 4 holds this form of the name, without the full-width space. The client rows expect both
// typed forms to find records 1 and 4, so spaces must not decide the match.
const QByteArray YamadaTaroTight = hx("8e52936391be9859");             // 山田太郎
// Record 2 stores its client in half-width katakana. The hiragana and full-width katakana searches
// expect to reach it.
const QByteArray YamadaHanakoHalfWidth = hx("d4cfc0de20cac5ba");       // ﾔﾏﾀﾞ ﾊﾅｺ
// Record 3 holds full-width capitals. The search typed as small half-width "abc" must still pick
// it out.
const QByteArray AbcCompany = hx("8a948eae89ef8ed08140826082618262");  // 株式会社　ＡＢＣ
// Record 5's name. It is searched with a run of half-width spaces in place of the single
// full-width one.
const QByteArray SuzukiIchiro = hx("97e996d8814088ea9859");            // 鈴木　一郎
const QByteArray TokyoShinjuku = hx("938c8b9e937390568f688be6");       // 東京都新宿区
const QByteArray OsakaCity = hx("91e58de38e73");                       // 大阪市
const QByteArray IncomeTaxReturn = hx("8f8a93be90c58a6d92e8905c8d90"); // 所得税確定申告
const QByteArray CorporateTaxReturn = hx("9640906c90c5905c8d90");      // 法人税申告
const QByteArray AmendedReturn = hx("8f4390b3905c8d90");               // 修正申告
const QByteArray ReturnFiled = hx("905c8d908f9192f18f6f");             // 申告書提出
// Records 1, 3 and 4 carry this accountant, since 4 is copied from 1. "--charge 佐藤" therefore
// expects 1 and 3, because 4 is deleted.
const QByteArray Sato = hx("8db293a1");                                // 佐藤
const QByteArray Takahashi = hx("8d828bb4");                           // 高橋

// Takes the record by value and returns the changed copy, so the callers assign the result back to
// keep the three done-date fields.
Rec withDone(Rec r, qint16 year, qint16 month, qint16 day)
{
    r.DoneYear = year;
    r.DoneMonth = month;
    r.DoneDay = day;
    return r;
}

// The ledger the conditions are tried on. Record n carries reference number n.
//   1 山田　太郎    東京都新宿区  年分29  所得税確定申告  申告書提出  30.3.31  佐藤
//   2 ﾔﾏﾀﾞ ﾊﾅｺ      大阪市        年分30  法人税申告      filed       30.4.1   高橋
//   3 株式会社　ＡＢＣ （空欄）   年分30  法人税申告      申告書提出  30.6.30  佐藤
//   4 山田太郎 削除 東京都新宿区  年分29  所得税確定申告  申告書提出  30.5.1   佐藤
//   5 鈴木　一郎    大阪市        年分31  修正申告        申告書提出  30.7.1   （空欄）
//   6 Ito           Osaka         年分16  income          done        30.2.30（日付でない） Kato
std::vector<Rec> searchedRecords()
{
    Rec yamada;
    yamada.TurnNum = 1;
    yamada.EntrustName = YamadaTaro;
    yamada.EntrustAddr = TokyoShinjuku;
    yamada.WorkYear = 29;
    yamada.WorkContents = IncomeTaxReturn;
    yamada.WorkDisposal = ReturnFiled;
    yamada.ChargeName = Sato;
    yamada = withDone(yamada, 30, 3, 31);

    Rec hanako;
    hanako.TurnNum = 2;
    hanako.EntrustName = YamadaHanakoHalfWidth;
    hanako.EntrustAddr = OsakaCity;
    hanako.WorkYear = 30;
    hanako.WorkContents = CorporateTaxReturn;
    hanako.WorkDisposal = "filed";
    hanako.ChargeName = Takahashi;
    hanako = withDone(hanako, 30, 4, 1);

    // Copied from record 2, so it keeps WorkYear 30 and the corporate tax contents. The empty
    // address makes record 3 the only blank one, as the "--address" rows expect.
    Rec company = hanako;
    company.TurnNum = 3;
    company.EntrustName = AbcCompany;
    company.EntrustAddr = "";
    company.WorkDisposal = ReturnFiled;
    company.ChargeName = Sato;
    company = withDone(company, 30, 6, 30);

    // Copied from record 1, keeping its address, year 29, contents, disposal and accountant.
    // Deleted = 1 hides it from every search that lacks --with-deleted.
    Rec deleted = yamada;
    deleted.TurnNum = 4;
    deleted.Deleted = 1;
    deleted.EntrustName = YamadaTaroTight;
    deleted = withDone(deleted, 30, 5, 1);

    // Also copied from record 1. The empty ChargeName makes record 5 the only record with a blank
    // accountant.
    Rec suzuki = yamada;
    suzuki.TurnNum = 5;
    suzuki.EntrustName = SuzukiIchiro;
    suzuki.EntrustAddr = OsakaCity;
    suzuki.WorkYear = 31;
    suzuki.WorkContents = AmendedReturn;
    suzuki.ChargeName = "";
    suzuki = withDone(suzuki, 30, 7, 1);

    // Its done date 30.2.30 is no real day, so the date rows expect record 6 inside no range. Its
    // year 16 still puts it under "--year-to 29".
    Rec ito = individual();
    ito.TurnNum = 6;
    ito = withDone(ito, 30, 2, 30);
    // The vector order is the file order and each TurnNum equals its position. The expected lists
    // and the per-record line arithmetic in printsTheRecordsAsRecordsDoes both rely on this.
    return {yamada, hanako, company, deleted, suzuki, ito};
}

// The objects of a JSON array, or nothing when the text is not one.
QList<QJsonObject> objects(const QByteArray& json)
{
    // On a parse error or a non-array, the function returns an empty list, so bad output fails the
    // comparison instead of throwing. A non-object element becomes an empty object, and its
    // TurnNum then reads as -1.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QList<QJsonObject> found;
    for (const QJsonValue& value : document.array())
        found << value.toObject();
    return found;
}

// CR LF lines, each with its line end.
QList<QByteArray> csvLines(const QByteArray& csv)
{
    // Splits after each CR LF and keeps the line end. For example, "a\r\nb\r\nc" gives "a\r\n",
    // "b\r\n" and "c", so joining the pieces gives back the exact bytes.
    QList<QByteArray> found;
    qsizetype from = 0;
    for (qsizetype end = csv.indexOf("\r\n"); end >= 0; end = csv.indexOf("\r\n", from)) {
        found << csv.mid(from, end + 2 - from);
        from = end + 2;
    }
    // Text after the last CR LF is kept as a line of its own. An empty input gives no lines.
    if (from < csv.size())
        found << csv.mid(from);
    return found;
}

} // namespace

// Each test function and data row gets a fresh folder and ledger from init. The tool runs as a
// process, and after each run the file is compared with m_bytes to show that find never writes it.
class TestToolFind final : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this before every test function and every data row. A file rewritten by
    // leavesOutACutOffRecord, or the folder made by refusesBadArguments, therefore never reaches
    // the next case.
    void init();

    void findsByConditions_data();
    void findsByConditions();
    void printsTheRecordsAsRecordsDoes_data();
    void printsTheRecordsAsRecordsDoes();
    void printsTheListsCsv_data();
    void printsTheListsCsv();
    void findsNothing_data();
    void findsNothing();
    void refusesBadArguments_data();
    void refusesBadArguments();
    void refusalsSayWhatIsWrong_data();
    void refusalsSayWhatIsWrong();
    void leavesOutACutOffRecord();

private:
    // Always writes the same file name in m_dir, truncating it. A second call with new bytes
    // replaces the ledger that m_ledger already names.
    QString writeLedger(const QByteArray& bytes);
    // Puts "find" and the ledger path ahead of the given options.
    Outcome find(const QStringList& options);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ledger;
    // The bytes last written by init. Every check that the ledger is left untouched compares
    // against these.
    QByteArray m_bytes;
};

void TestToolFind::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder by
    // default.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_bytes = ledger(searchedRecords());
    m_ledger = writeLedger(m_bytes);
}

QString TestToolFind::writeLedger(const QByteArray& bytes)
{
    const QString file = m_dir->filePath(u"Vandrel01.dat"_s);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(file));
    return file;
}

Outcome TestToolFind::find(const QStringList& options)
{
    return runTool(QStringList{u"find"_s, m_ledger} + options);
}

void TestToolFind::findsByConditions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("found"); // the reference numbers, in file order

    // Without --with-deleted, record 4 is left out. The deleted flag adds it back in file order.
    QTest::newRow("no condition: every live record") << QStringList() << QList<int>{1, 2, 3, 5, 6};
    QTest::newRow("no condition with the deleted")
        << QStringList{u"--with-deleted"_s} << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("client typed without the stored full-width space")
        << QStringList{u"--client"_s, u"山田太郎"_s} << QList<int>{1};
    QTest::newRow("client with the deleted")
        << QStringList{u"--client"_s, u"山田太郎"_s, u"--with-deleted"_s} << QList<int>{1, 4};
    QTest::newRow("client typed with a full-width space the deleted one lacks")
        << QStringList{u"--client"_s, u"山田　太郎"_s, u"--with-deleted"_s} << QList<int>{1, 4};
    QTest::newRow("part of the client") << QStringList{u"--client"_s, u"田太"_s} << QList<int>{1};
    QTest::newRow("client in hiragana, stored in half-width katakana")
        << QStringList{u"--client"_s, u"やまだ　はなこ"_s} << QList<int>{2};
    QTest::newRow("client in full-width katakana, stored in half-width")
        << QStringList{u"--client"_s, u"ヤマダハナコ"_s} << QList<int>{2};
    QTest::newRow("client in small half-width letters, stored in full-width capitals")
        << QStringList{u"--client"_s, u"abc"_s} << QList<int>{3};
    QTest::newRow("client with a run of spaces")
        << QStringList{u"--client"_s, u"鈴木   一郎"_s} << QList<int>{5};
    QTest::newRow("part of the address") << QStringList{u"--address"_s, u"新宿"_s} << QList<int>{1};
    // An empty text asks for a blank field, not for any value. Only record 3 has an empty address.
    QTest::newRow("address blank") << QStringList{u"--address"_s, QString()} << QList<int>{3};
    QTest::newRow("address of spaces alone is blank")
        << QStringList{u"--address"_s, u"　 "_s} << QList<int>{3};
    // Record 6's 30.2.30 is no date: inside no range, whatever its numbers.
    QTest::newRow("done from, its day included")
        << QStringList{u"--done-from"_s, u"30.4.1"_s} << QList<int>{2, 3, 5};
    // The bound is inclusive: record 2 is done 30.4.1 and is found. Record 1 at 30.3.31 is also
    // found, and record 6's 30.2.30 is not.
    QTest::newRow("done to, its day included")
        << QStringList{u"--done-to"_s, u"30.4.1"_s} << QList<int>{1, 2};
    // Between 30.4.2 and 30.6.30, only record 3 (30.6.30) is live. Deleted record 4 (30.5.1) joins
    // it with the flag, and record 5 at 30.7.1 falls outside.
    QTest::newRow("done from and to")
        << QStringList{u"--done-from"_s, u"30.4.2"_s, u"--done-to"_s, u"30.6.30"_s}
        << QList<int>{3};
    QTest::newRow("done from and to with the deleted")
        << QStringList{u"--done-from"_s, u"30.4.2"_s, u"--done-to"_s, u"30.6.30"_s,
                       u"--with-deleted"_s}
        << QList<int>{3, 4};
    // Full-width digits and slashes must read the same as dots. From 30.4.1 to 30.6.30 this gives
    // records 2 and 3.
    QTest::newRow("dates in full-width digits and slashes")
        << QStringList{u"--done-from"_s, u"３０／４／１"_s, u"--done-to"_s, u"30/6/30"_s}
        << QList<int>{2, 3};
    QTest::newRow("year from") << QStringList{u"--year-from"_s, u"30"_s} << QList<int>{2, 3, 5};
    // The year bounds are inclusive, and record 6's year 16 counts as an ordinary number here.
    QTest::newRow("year to") << QStringList{u"--year-to"_s, u"29"_s} << QList<int>{1, 6};
    QTest::newRow("one year, in full-width digits")
        << QStringList{u"--year-from"_s, u"３０"_s, u"--year-to"_s, u"30"_s} << QList<int>{2, 3};
    QTest::newRow("contents") << QStringList{u"--content"_s, u"法人税"_s} << QList<int>{2, 3};
    QTest::newRow("disposal") << QStringList{u"--disposal"_s, u"申告書"_s} << QList<int>{1, 3, 5};
    // "filed" on record 2 must match regardless of case.
    QTest::newRow("disposal in capitals")
        << QStringList{u"--disposal"_s, u"FILED"_s} << QList<int>{2};
    QTest::newRow("accountant") << QStringList{u"--charge"_s, u"佐藤"_s} << QList<int>{1, 3};
    QTest::newRow("accountant blank") << QStringList{u"--charge"_s, QString()} << QList<int>{5};
    // Every condition must hold together. Records 1 and 4 are the Yamada records in Tokyo with
    // year 29.
    QTest::newRow("client, address and year together, with the deleted")
        << QStringList{u"--client"_s,  u"山田"_s,        u"--address"_s,
                       u"東京"_s,      u"--year-from"_s, u"29"_s,
                       u"--year-to"_s, u"29"_s,          u"--with-deleted"_s}
        << QList<int>{1, 4};
    // The disposal alone gives 1, 3 and 5, and the accountant narrows this to 1 and 3. The date
    // then drops 1 (done 30.3.31), which leaves 3.
    QTest::newRow("disposal, accountant and a date together")
        << QStringList{u"--disposal"_s, u"申告書提出"_s,  u"--charge"_s,
                       u"佐藤"_s,       u"--done-from"_s, u"30.4.1"_s}
        << QList<int>{3};
}

void TestToolFind::findsByConditions()
{
    QFETCH(QStringList, options);
    QFETCH(QList<int>, found);

    const Outcome run = find(options);
    // The error output is shown on failure, so a refused run explains itself in the test log.
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.err, QByteArray());
    QList<int> numbers;
    for (const QJsonObject& record : objects(run.out))
        numbers << record.value(u"TurnNum"_s).toInt(-1);
    QCOMPARE(numbers, found);
    // Searching must leave the ledger byte for byte as written.
    QCOMPARE(bytesOfExisting(m_ledger), m_bytes);
}

void TestToolFind::printsTheRecordsAsRecordsDoes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("found"); // record numbers
    QTest::newRow("json by default") << QStringList{u"--charge"_s, u"佐藤"_s} << QList<int>{1, 3};
    QTest::newRow("json asked for")
        << QStringList{u"--format"_s, u"json"_s, u"--client"_s, u"山田"_s, u"--with-deleted"_s}
        << QList<int>{1, 4};
}

void TestToolFind::printsTheRecordsAsRecordsDoes()
{
    QFETCH(QStringList, options);
    QFETCH(QList<int>, found);

    const Outcome all = runTool({u"records"_s, m_ledger});
    QCOMPARE(all.exitCode, 0);
    // The text ends with "\n", so split leaves an empty piece after "]". That gives 6 × 25 + 3 =
    // 153 pieces: "[", 150 object lines, "]" and the empty one.
    const QList<QByteArray> everyRecord = all.out.split('\n');
    // records prints "[", one object of 25 lines for each record with "," after all but the
    // last, and "]": the lines of record n are 25 (n - 1) + 1 .. 25 n.
    constexpr int PerRecord = 25;
    QCOMPARE(everyRecord.size(), 6 * PerRecord + 3);
    QByteArray expected = "[\n";
    for (qsizetype i = 0; i < found.size(); ++i) {
        const int n = found[i];
        // For record n = 3, this takes the pieces from (3 - 1) × 25 + 1 = 51 to 75, which are its
        // 25 lines.
        QList<QByteArray> object = everyRecord.mid((n - 1) * PerRecord + 1, PerRecord);
        // The comma after an object depends on its place in the records output. It is removed here
        // and added again by its place in find's output.
        if (object.last().endsWith(','))
            object.last().chop(1);
        expected += object.join('\n') + (i + 1 < found.size() ? ",\n" : "\n");
    }
    expected += "]\n";

    const Outcome run = find(options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, expected);
}

void TestToolFind::printsTheListsCsv_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("found"); // record numbers
    QTest::addColumn<bool>("withDeleted");
    QTest::newRow("live records") << QStringList{u"--disposal"_s, u"申告書提出"_s}
                                  << QList<int>{1, 3, 5} << false;
    QTest::newRow("with the deleted: header row and deletion column")
        << QStringList{u"--disposal"_s, u"申告書提出"_s, u"--with-deleted"_s}
        << QList<int>{1, 3, 4, 5} << true;
}

void TestToolFind::printsTheListsCsv()
{
    QFETCH(QStringList, options);
    QFETCH(QList<int>, found);
    QFETCH(bool, withDeleted);

    // export's lines are checked byte for byte against written lines in tst_ledgertool; the
    // list without the deleted has one line per live record, with them a header first.
    QStringList exportArguments{u"export"_s, m_ledger, u"-"_s};
    if (withDeleted)
        exportArguments << u"--with-deleted"_s;
    const Outcome exported = runTool(exportArguments);
    QCOMPARE(exported.exitCode, 0);
    const QList<QByteArray> exportedLines = csvLines(exported.out);
    // This maps each export line to its record. Without the deleted, the lines hold 1, 2, 3, 5 and
    // 6, so record 5 sits at index 3. With them, index 0 is the header.
    const QList<int> exportedRecords =
        withDeleted ? QList<int>{0, 1, 2, 3, 4, 5, 6} : QList<int>{1, 2, 3, 5, 6}; // 0: header
    QCOMPARE(exportedLines.size(), exportedRecords.size());
    // Only the list with the deleted starts with a header row, so find's CSV has one only then.
    QByteArray expected = withDeleted ? exportedLines.first() : QByteArray();
    for (const int n : found)
        expected += exportedLines[exportedRecords.indexOf(n)];

    const Outcome run = find(QStringList{u"--format"_s, u"csv"_s} + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, expected);
}

void TestToolFind::findsNothing_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("a client not held")
        << QStringList{u"--client"_s, u"田中"_s} << QByteArray("[]\n");
    QTest::newRow("dates after every record")
        << QStringList{u"--done-from"_s, u"31.1.1"_s} << QByteArray("[]\n");
    QTest::newRow("a client, but not in that year")
        << QStringList{u"--client"_s, u"山田太郎"_s, u"--year-from"_s, u"30"_s}
        << QByteArray("[]\n");
    // Record 4 (30.5.1) meets both conditions but is deleted. Record 1 was done 30.3.31, before
    // the start.
    QTest::newRow("only a deleted record meets them")
        << QStringList{u"--client"_s, u"山田太郎"_s, u"--done-from"_s, u"30.5.1"_s}
        << QByteArray("[]\n");
    // Every record, the deleted one included, has a client name, so a blank one matches none.
    QTest::newRow("a blank field no record has blank")
        << QStringList{u"--client"_s, QString(), u"--with-deleted"_s} << QByteArray("[]\n");
    QTest::newRow("csv of live records: nothing at all")
        << QStringList{u"--client"_s, u"田中"_s, u"--format"_s, u"csv"_s} << QByteArray();
}

void TestToolFind::findsNothing()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, out);

    const Outcome run = find(options);
    // Exit code 1 marks "nothing found", with a one-line message. It is distinct from the 2 that
    // the refusal tests expect.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, out);
    QVERIFY2(isOneLine(run.err), run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(u"条件に合うレコードはありません"_s),
             run.err.constData());
    QCOMPARE(bytesOfExisting(m_ledger), m_bytes);
}

void TestToolFind::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments"); // FILE stands for the ledger

    QTest::newRow("no file") << QStringList{u"find"_s};
    QTest::newRow("two files") << QStringList{u"find"_s, u"FILE"_s, u"FILE"_s};
    QTest::newRow("a missing file") << QStringList{u"find"_s, u"MISSING"_s};
    QTest::newRow("a folder") << QStringList{u"find"_s, u"FOLDER"_s};
    QTest::newRow("an unknown option") << QStringList{u"find"_s, u"FILE"_s, u"--name"_s, u"x"_s};
    QTest::newRow("a text option without its text")
        << QStringList{u"find"_s, u"FILE"_s, u"--client"_s};
    QTest::newRow("a text option followed by another option")
        << QStringList{u"find"_s, u"FILE"_s, u"--client"_s, u"--with-deleted"_s};
    QTest::newRow("an option given twice")
        << QStringList{u"find"_s, u"FILE"_s, u"--client"_s, u"a"_s, u"--client"_s, u"b"_s};
    QTest::newRow("a date of two numbers")
        << QStringList{u"find"_s, u"FILE"_s, u"--done-from"_s, u"30.4"_s};
    QTest::newRow("a date of words")
        << QStringList{u"find"_s, u"FILE"_s, u"--done-to"_s, u"yesterday"_s};
    QTest::newRow("a date that does not exist")
        << QStringList{u"find"_s, u"FILE"_s, u"--done-to"_s, u"30.2.30"_s};
    QTest::newRow("a month 13") << QStringList{u"find"_s, u"FILE"_s, u"--done-from"_s,
                                               u"30.13.1"_s};
    QTest::newRow("dates the wrong way round") << QStringList{
        u"find"_s, u"FILE"_s, u"--done-from"_s, u"30.6.1"_s, u"--done-to"_s, u"30.5.31"_s};
    QTest::newRow("a year that is no number")
        << QStringList{u"find"_s, u"FILE"_s, u"--year-from"_s, u"H30"_s};
    QTest::newRow("a year with a fraction")
        << QStringList{u"find"_s, u"FILE"_s, u"--year-from"_s, u"30.5"_s};
    QTest::newRow("a year 0") << QStringList{u"find"_s, u"FILE"_s, u"--year-to"_s, u"0"_s};
    QTest::newRow("a year 100") << QStringList{u"find"_s, u"FILE"_s, u"--year-to"_s, u"100"_s};
    // 65566 does not fit in 16 bits, so a value wrapped to a small year would wrongly be accepted.
    QTest::newRow("a year past 16 bits")
        << QStringList{u"find"_s, u"FILE"_s, u"--year-from"_s, u"65566"_s};
    QTest::newRow("years the wrong way round")
        << QStringList{u"find"_s, u"FILE"_s, u"--year-from"_s, u"31"_s, u"--year-to"_s, u"30"_s};
    QTest::newRow("an unknown format")
        << QStringList{u"find"_s, u"FILE"_s, u"--format"_s, u"xml"_s};
    QTest::newRow("a format in capitals")
        << QStringList{u"find"_s, u"FILE"_s, u"--format"_s, u"CSV"_s};
}

void TestToolFind::refusesBadArguments()
{
    QFETCH(QStringList, arguments);
    // Each row starts from a fresh folder made by init, so this mkdir succeeds every time.
    QVERIFY(QDir(m_dir->path()).mkdir(u"folder"_s));
    // The anchored patterns replace only whole arguments that are the placeholder, never text
    // inside another argument.
    arguments.replaceInStrings(QRegularExpression(u"^FILE$"_s), m_ledger);
    arguments.replaceInStrings(QRegularExpression(u"^MISSING$"_s),
                               m_dir->filePath(u"missing.dat"_s));
    arguments.replaceInStrings(QRegularExpression(u"^FOLDER$"_s), m_dir->filePath(u"folder"_s));

    const Outcome run = runTool(arguments);
    // Every refusal exits with 2, prints one line on stderr and nothing on stdout. It leaves the
    // ledger unchanged and creates no missing file.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(isOneLine(run.err), run.err.constData());
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(bytesOfExisting(m_ledger), m_bytes);
    QVERIFY(!QFileInfo::exists(m_dir->filePath(u"missing.dat"_s)));
}

void TestToolFind::refusalsSayWhatIsWrong_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("said"); // texts the one line holds
    QTest::newRow("a date of two numbers")
        << QStringList{u"--done-from"_s, u"30.4"_s}
        << QStringList{u"「find」のオプション「--done-from」: 日付「30.4」は平成の年.月.日（例 "
                       u"30.4.1）で指定してください。"_s};
    QTest::newRow("a date that does not exist")
        << QStringList{u"--done-to"_s, u"30.2.30"_s}
        << QStringList{
               u"「find」のオプション「--done-to 30.2.30」: 業務処理日付の終わりの日付が正しく"
               u"ありません。"_s};
    QTest::newRow("dates the wrong way round")
        << QStringList{u"--done-from"_s, u"30.6.1"_s, u"--done-to"_s, u"30.5.31"_s}
        << QStringList{
               u"「find」のオプション「--done-to 30.5.31」: 業務処理日付の終わりの日付が始めの"
               u"日付より前です。"_s};
    QTest::newRow("a year that is no number")
        << QStringList{u"--year-from"_s, u"H30"_s}
        << QStringList{u"「find」のオプション「--year-from」: 「H30」は数ではありません。業務処理"
                       u"年分を平成の年の数（例 30）で指定してください。"_s};
    QTest::newRow("a year 100") << QStringList{u"--year-to"_s, u"100"_s}
                                << QStringList{u"「find」のオプション「--year-to 100」"_s,
                                               u"業務処理年分の終わりの年"_s};
    QTest::newRow("an unknown format")
        << QStringList{u"--format"_s, u"xml"_s}
        << QStringList{u"「find」のオプション「--format」: 「xml」は使えません。json か csv を"
                       u"指定してください。"_s};
    QTest::newRow("an unknown option")
        << QStringList{u"--name"_s, u"x"_s}
        << QStringList{u"「find」のオプション「--name」は使えません。"_s};
}

void TestToolFind::refusalsSayWhatIsWrong()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, said);
    const Outcome run = find(options);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(isOneLine(run.err), run.err.constData());
    const QString message = QString::fromUtf8(run.err);
    // Each expected text must appear in the one line. A row can give parts of the message instead
    // of all of it.
    for (const QString& text : said)
        QVERIFY2(message.contains(text), qPrintable(message));
}

void TestToolFind::leavesOutACutOffRecord()
{
    // A last record cut short is no record to search, and the user is told, in check's words.
    Rec cut;
    cut.TurnNum = 7;
    cut.EntrustName = YamadaTaro;
    // Only the first 100 bytes of an on-disk record follow the six whole ones. The tail holds the
    // Yamada name, but the expected result is record 1 alone.
    const QByteArray bytes = m_bytes + onDisk(cut).left(100);
    // The file name is the same, so m_ledger now names the cut ledger.
    writeLedger(bytes);

    const Outcome run = find({u"--client"_s, u"山田太郎"_s});
    // A cut-off tail does not fail the search: exit code 0, with the warning on stderr.
    QCOMPARE(run.exitCode, 0);
    QList<int> numbers;
    for (const QJsonObject& record : objects(run.out))
        numbers << record.value(u"TurnNum"_s).toInt(-1);
    QCOMPARE(numbers, QList<int>{1});
    const QString warning = QString::fromUtf8(run.err).trimmed();
    QVERIFY2(warning.contains(u"途切れています"_s), qPrintable(warning));
    const Outcome checked = runTool({u"check"_s, m_ledger});
    // The warning must be one of the lines that check prints for the same file, word for word.
    QVERIFY2(lines(checked.out).contains(warning), checked.out.constData());
    // The comparison is against the cut bytes, since find must not repair or trim the tail.
    QCOMPARE(bytesOfExisting(m_ledger), bytes);
}

QTEST_GUILESS_MAIN(TestToolFind)
#include "tst_toolfind.moc"
