// The tool is run as a process on ledger files built here byte by byte, so that the file format
// the tests rely on is the one written down for the ledger, not the one the store produces.

#include "cli/ToolFixtures.h"
#include "core/ledger/ListTexts.h"
#include "core/startup/InstanceLock.h"
#include "core/store/DataFolder.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/NotRegularFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

// Three clean corporate records numbered 10, 11, 12.
std::vector<Rec> cleanRecords()
{
    // Only TurnNum is set, so the three records keep every other field of the default Rec and
    // follow on 10, 11, 12. check finds nothing in them, and tests change one field of one record
    // to raise a single anomaly at a time.
    std::vector<Rec> records(3);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].TurnNum = 10 + static_cast<qint32>(i);
    return records;
}

// Appends spaces until the text is width characters long, the way the tool gives a text field
// together with its pad. width must not be below the text's length.
QString padded(const QString& text, int width)
{
    return text + QString(width - text.size(), u' ');
}

// Byte form of padded(), for the CSV cells, which hold a field's stored bytes followed by its pad
// of spaces.
QByteArray paddedBytes(const QByteArray& text, int width)
{
    return text + QByteArray(width - text.size(), ' ');
}

// The records of exportsCsv_data()'s lines: 7 live, 8 deleted, 9 an individual's.
std::vector<Rec> exportedRecords()
{
    // Fields not set here keep the default Rec's values. The comma in Remarks makes the CSV export
    // keep it inside one quoted cell instead of splitting it into two.
    Rec first;
    first.TurnNum = 7;
    first.Devision = {1, 0, 0};
    first.EntrustAddr = "Tokyo";
    first.EntrustName = "ABC";
    first.WorkContents = "tax";
    first.WorkDisposal = "done";
    first.Remarks = "a,b";
    // A copy, so the deleted record's CSV line differs from the first one's only in the number,
    // the deleted flag and the name. exportsCsv_data() overwrites exactly those three cells.
    Rec deleted = first;
    deleted.TurnNum = 8;
    deleted.Deleted = 1;
    deleted.EntrustName = "DEL";
    // An individual's record: its Devision is all 0 and it has no proxy date, so two of its CSV
    // cells are empty.
    Rec third = individual();
    third.TurnNum = 9;
    return {first, deleted, third};
}

// An old, fixed modification time: a tool that wrote the file would move it.
const QDateTime FixtureTime(QDate(2001, 4, 1), QTime(9, 30), Qt::UTC);

// Read back after each run and compared with FixtureTime, so a tool that rewrote the same bytes
// into its input would still be caught.
QDateTime modified(const QString& path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

// An office data file as the office window saves it: a corporation whose period runs from
// 平成31年4月1日 to 平成32年3月31日, accountant 5 retired on 平成31年5月1日.
QByteArray officeFile()
{
    // The note that goes on the fifth of the twelve note lines below, pairing with Suzuki, the
    // fifth name in the accountants' line. Its digits are plain ASCII between the encoded words.
    const QByteArray retired = hx("95bd90ac") + "31" + hx("944e") + "5" + hx("8c8e") + "1" +
                               hx("91de9045"); // 平成31年5月1退職
    // The first six lines hold the period's years, months and days as this function's comment
    // gives them, start before end. A flag line and two quoted texts follow, the second being the
    // office name the PDF shows, then one line of twelve quoted accountant names.
    QByteArray bytes = "31\r\n32\r\n4\r\n3\r\n1\r\n31\r\n#TRUE#\r\n\"Tokyo\"\r\n"
                       "\"Miltona Tax\"\r\n\"Yamada\",\"\",\"\",\"\",\"Suzuki\",\"\",\"\",\"\","
                       "\"\",\"\",\"\",\"\"\r\n";
    // Twelve note lines, one per accountant slot. Only index 4 is filled, so the PDF can show
    // Suzuki's retirement and nothing for the others.
    for (int i = 0; i < 12; ++i)
        bytes += (i == 4 ? '"' + retired + '"' : QByteArray("\"\"")) + "\r\n";
    return bytes;
}

// The text of a PDF as a reader gets it, ideographic spaces and runs of spaces as one space.
QString pdfText(const QString& pdf)
{
    // Runs pdftotext with '-' as its output, so the text arrives on standard output and no file is
    // written beside the PDF.
    QProcess process;
    process.start(u"pdftotext"_s, {pdf, u"-"_s});
    // A failed or slow extraction gives back a marker text instead of an empty one. Every "shown"
    // check then fails and prints the marker, which tells why.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return u"<pdftotext failed (poppler-utils is installed by scripts/deps.sh)>"_s;
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    // Ideographic spaces become plain ones and runs of spaces collapse to one, so expected texts
    // such as 作成期間 自 平成31年4月1日 are written with single spaces whatever the layout spaced them
    // with.
    text.replace(QChar(0x3000), u' ');
    static const QRegularExpression spaces(u"[ \\t]+"_s);
    return text.replace(spaces, u" "_s);
}

// Turns a JSON row into texts. A value that is not a string becomes a marker no expected cell
// holds, so the comparison fails instead of reading it as an empty text.
QStringList strings(const QJsonArray& array)
{
    QStringList texts;
    for (const QJsonValue& value : array)
        texts << (value.isString() ? value.toString() : u"<not a string>"_s);
    return texts;
}

} // namespace

// Each test runs the built tool as its own process on fixtures written into a fresh temporary
// folder. It then checks the exit code, both output streams, and that the input kept its bytes and
// modification time.
class TestLedgerTool final : public QObject {
    Q_OBJECT

private slots:
    void init();

    void countsByLength_data();
    void countsByLength();
    void recordsAsJson();
    void emptyLedger_data();
    void emptyLedger();
    void rowsAsListTexts();
    void exportsCsv_data();
    void exportsCsv();
    void exportsALedgerLongerThanABlock_data();
    void exportsALedgerLongerThanABlock();
    void failedExportLeavesNoFile();
    void exportRefusesToWriteOverItsInput_data();
    void exportRefusesToWriteOverItsInput();
    void exportFailures_data();
    void exportFailures();
    void pdfWritesTheLedger_data();
    void pdfWritesTheLedger();
    void pdfFailures_data();
    void pdfFailures();
    void checkFindsNothingInACleanFile_data();
    void checkFindsNothingInACleanFile();
    void checkReportsAnomalies_data();
    void checkReportsAnomalies();
    void checkTakesTheHistoryPeriodByPeriod_data();
    void checkTakesTheHistoryPeriodByPeriod();
    void missingFileIsReportedAndNotCreated_data();
    void missingFileIsReportedAndNotCreated();
    void folderIsReported();
    void unreadableFileIsReported();
    void inputIsNeverChanged_data();
    void inputIsNeverChanged();
    void badArguments_data();
    void badArguments();
    void refusedArgumentsAreNamed_data();
    void refusedArgumentsAreNamed();
    void help_data();
    void help();

    void specialFilesAreRefused_data();
    void specialFilesAreRefused();
    void exportRefusesATargetThatIsNoFile_data();
    void exportRefusesATargetThatIsNoFile();
    void exportToStandardOutput();
    void exportShowsUndecodableBytesAsGeta();
    void outputThatCannotBeWrittenFails_data();
    void outputThatCannotBeWrittenFails();
    void repair_data();
    void repair();
    void repairLeavesADataFolderInUseAlone_data();
    void repairLeavesADataFolderInUseAlone();
    void checkLooksAtTheDataFolder_data();
    void checkLooksAtTheDataFolder();
    void fileFarPastTheLastRecordIsRefused_data();
    void fileFarPastTheLastRecordIsRefused();
    void exportWarnsOfACutOffRecord_data();
    void exportWarnsOfACutOffRecord();
    void nameThatIsNotUtf8IsOpenedAsNamed_data();
    void nameThatIsNotUtf8IsOpenedAsNamed();

private:
    // All fixture and output paths go through here, so every file a test makes lies in the current
    // temporary folder.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString writeFixture(const QString& name, const QByteArray& bytes);
    void verifyUnchanged(const QString& file, const QByteArray& bytes);

    // Replaced in init(). Destroying the old QTemporaryDir removes the previous run's files with
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// QTest calls this before every test function and before every data row, so each run starts in an
// empty folder.
void TestLedgerTool::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A folder that could not be made fails the run before any fixture is written.
    QVERIFY(m_dir->isValid());
}

// Writes the bytes and stamps them with FixtureTime. Any failure stops the whole test program,
// since no test can mean anything without its fixture.
QString TestLedgerTool::writeFixture(const QString& name, const QByteArray& bytes)
{
    const QString file = path(name);
    QFile out(file);
    // The flush comes before the time is set. Bytes still buffered would be written at close and
    // move the modification time again.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush() ||
        !out.setFileTime(FixtureTime, QFileDevice::FileModificationTime))
        qFatal("cannot write the fixture %s", qPrintable(file));
    out.close();
    return file;
}

// The input check of nearly every test. It compares the same bytes and the same modification time,
// so neither a rewrite nor a touch passes.
void TestLedgerTool::verifyUnchanged(const QString& file, const QByteArray& bytes)
{
    QCOMPARE(bytesOfExisting(file), bytes);
    QCOMPARE(modified(file), FixtureTime);
}

// length is cut from four records of 296 bytes. The expected count is length/296 rounded half to
// even: 148 is 0.5 and gives 0, 444 is 1.5 and gives 2, and 740 is 2.5 and gives 2.
void TestLedgerTool::countsByLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << 0 << QByteArray("0\n");
    QTest::newRow("half a record rounds to even 0") << 148 << QByteArray("0\n");
    QTest::newRow("one and a half round to even 2") << 444 << QByteArray("2\n");
    QTest::newRow("two") << 592 << QByteArray("2\n");
    QTest::newRow("two and a half round to even 2") << 740 << QByteArray("2\n");
    QTest::newRow("three") << 888 << QByteArray("3\n");
}

void TestLedgerTool::countsByLength()
{
    QFETCH(int, length);
    QFETCH(QByteArray, expected);
    // Four default records, 1184 bytes, cut to the row's length, so a partial record is the real
    // beginning of one.
    const QByteArray bytes = ledger(std::vector<Rec>(4)).left(length);
    const QString file = writeFixture(u"ledger.dat"_s, bytes);

    // count prints only the number and a line end on standard output. Standard error must stay
    // empty even for a file that ends mid-record.
    const Outcome run = runTool({u"count"_s, file});
    QVERIFY2(run.exitCode == 0,
             qPrintable(u"exit %1: %2"_s.arg(run.exitCode).arg(QString::fromUtf8(run.err))));
    QCOMPARE(run.out, expected);
    QCOMPARE(run.err, QByteArray());
    verifyUnchanged(file, bytes);
}

// One corporation and one deleted individual, both with negative numbers. The records output is
// read twice: as raw text for key order and escapes, and as parsed JSON for values.
void TestLedgerTool::recordsAsJson()
{
    Rec corporate;
    corporate.TurnNum = -5;                   // FB FF FF FF: all 32 bits are read
    corporate.EntrustName = hx("c3") + "ABC"; // half-width katakana ﾃ, one byte

    Rec person = individual();
    person.TurnNum = -4;
    person.Deleted = 1;
    // Quote, backslash, tab, CR, LF and the control byte 0x01 all need JSON escapes. The x after
    // them shows that nothing following them is lost.
    person.Remarks = QByteArray("a\"b\\c\t\r\n") + '\x01' + "x";

    const QByteArray bytes = ledger({corporate, person});
    const QString file = writeFixture(u"ledger.dat"_s, bytes);
    const Outcome run = runTool({u"records"_s, file});
    QVERIFY2(run.exitCode == 0,
             qPrintable(u"exit %1: %2"_s.arg(run.exitCode).arg(QString::fromUtf8(run.err))));
    QCOMPARE(run.err, QByteArray());

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isArray());
    const QJsonArray records = document.array();
    QCOMPARE(records.size(), 2);

    // The keys come in the order of the fields in the file, not sorted.
    const QStringList keyOrder{
        u"TurnNum"_s,         u"Deleted"_s,       u"Devision"_s,     u"EntrustAddr"_s,
        u"EntrustName"_s,     u"IsCorporation"_s, u"IsIndividual"_s, u"WorkYear"_s,
        u"WorkMonth"_s,       u"WorkYearUnit"_s,  u"WorkContents"_s, u"WorkDisposal"_s,
        u"DoneYear"_s,        u"DoneMonth"_s,     u"DoneDay"_s,      u"AppendLetter"_s,
        u"NonAppendLetter"_s, u"ProxyYear"_s,     u"ProxyMonth"_s,   u"ProxyDay"_s,
        u"Charge"_s,          u"ChargeName"_s,    u"Remarks"_s};
    QStringList keysSeen;
    // QJsonObject sorts its keys, so the order the tool wrote them in is taken from the raw text:
    // every quoted ASCII word followed by a colon.
    const QRegularExpression key(uR"re("([A-Za-z]+)"\s*:)re"_s);
    for (auto match = key.globalMatch(QString::fromUtf8(run.out)); match.hasNext();)
        keysSeen << match.next().captured(1);
    // Both records must list all keys in file order, one record after the other.
    QCOMPARE(keysSeen, keyOrder + keyOrder);
    // Equal counts rule out any key beyond the listed ones, since the order check above only saw
    // ASCII names.
    for (const QJsonValue& record : records)
        QCOMPARE(record.toObject().keys().size(), keyOrder.size());

    // Values not set above come from the default Rec, for example WorkYear 15 and the proxy date
    // 15, 5, 20.
    const QJsonObject first = records.at(0).toObject();
    QCOMPARE(first.value(u"TurnNum"_s).toInt(), -5);
    QCOMPARE(first.value(u"Deleted"_s).toInt(), 0);
    QCOMPARE(first.value(u"Devision"_s).toArray(), (QJsonArray{1, 0, 1}));
    // Texts hold their whole width in characters, pad spaces included.
    QCOMPARE(first.value(u"EntrustAddr"_s).toString(), padded(u"東京都"_s, 50));
    QCOMPARE(first.value(u"EntrustName"_s).toString(), padded(u"ﾃABC"_s, 30));
    QCOMPARE(first.value(u"IsCorporation"_s).toInt(), -1);
    QCOMPARE(first.value(u"IsIndividual"_s).toInt(), 0);
    QCOMPARE(first.value(u"WorkYear"_s).toInt(), 15);
    QCOMPARE(first.value(u"WorkMonth"_s).toInt(), 3);
    QCOMPARE(first.value(u"WorkYearUnit"_s).toString(), u"月期    "_s);
    QCOMPARE(first.value(u"WorkContents"_s).toString(), padded(u"法人税申告"_s, 30));
    QCOMPARE(first.value(u"WorkDisposal"_s).toString(), padded(u"filed"_s, 30));
    QCOMPARE(first.value(u"DoneYear"_s).toInt(), 15);
    QCOMPARE(first.value(u"DoneMonth"_s).toInt(), 5);
    QCOMPARE(first.value(u"DoneDay"_s).toInt(), 31);
    QCOMPARE(first.value(u"AppendLetter"_s).toInt(), -1);
    QCOMPARE(first.value(u"NonAppendLetter"_s).toInt(), 0);
    QCOMPARE(first.value(u"ProxyYear"_s).toInt(), 15);
    QCOMPARE(first.value(u"ProxyMonth"_s).toInt(), 5);
    QCOMPARE(first.value(u"ProxyDay"_s).toInt(), 20);
    QCOMPARE(first.value(u"Charge"_s).toArray(), (QJsonArray{-1, 0}));
    QCOMPARE(first.value(u"ChargeName"_s).toString(), padded(u"Sato"_s, 30));
    QCOMPARE(first.value(u"Remarks"_s).toString(), padded(u"none"_s, 80));

    // individual() supplies the second record's fields. Its zero month and proxy year appear as 0,
    // not as missing keys.
    const QJsonObject second = records.at(1).toObject();
    QCOMPARE(second.value(u"TurnNum"_s).toInt(), -4);
    QCOMPARE(second.value(u"Deleted"_s).toInt(), 1);
    QCOMPARE(second.value(u"Devision"_s).toArray(), (QJsonArray{0, 0, 0}));
    QCOMPARE(second.value(u"IsCorporation"_s).toInt(), 0);
    QCOMPARE(second.value(u"IsIndividual"_s).toInt(), -1);
    QCOMPARE(second.value(u"WorkMonth"_s).toInt(), 0);
    QCOMPARE(second.value(u"WorkYearUnit"_s).toString(), u"年分    "_s);
    QCOMPARE(second.value(u"NonAppendLetter"_s).toInt(), -1);
    QCOMPARE(second.value(u"ProxyYear"_s).toInt(), 0);
    QCOMPARE(second.value(u"Charge"_s).toArray(), (QJsonArray{0, -1}));
    QCOMPARE(second.value(u"Remarks"_s).toString(), padded(u"a\"b\\c\t\r\n\u0001x"_s, 80));
    // Control characters are escaped, the rarer ones as \u00XX.
    QVERIFY(run.out.contains(R"("a\"b\\c\t\r\n\u0001x )"));

    verifyUnchanged(file, bytes);
}

void TestLedgerTool::emptyLedger_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("records") << u"records"_s;
    QTest::newRow("rows") << u"rows"_s;
}

// An empty ledger must still give a parsable JSON array with no elements, not empty output, for
// both commands.
void TestLedgerTool::emptyLedger()
{
    QFETCH(QString, command);
    const QString file = writeFixture(u"ledger.dat"_s, QByteArray());
    const Outcome run = runTool({command, file});
    QVERIFY2(run.exitCode == 0,
             qPrintable(u"exit %1: %2"_s.arg(run.exitCode).arg(QString::fromUtf8(run.err))));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isArray());
    QVERIFY(document.array().isEmpty());
}

// rows gives each record as display texts, in the columns ListTexts numbers. The first record is
// the default Rec; the second is a deleted individual with divisions 2 and 3.
void TestLedgerTool::rowsAsListTexts()
{
    Rec person = individual();
    person.TurnNum = 2;
    person.Deleted = 1;
    person.Devision = {0, 1, 1};
    const QByteArray bytes = ledger({Rec(), person});
    const QString file = writeFixture(u"ledger.dat"_s, bytes);

    const Outcome run = runTool({u"rows"_s, file});
    QVERIFY2(run.exitCode == 0,
             qPrintable(u"exit %1: %2"_s.arg(run.exitCode).arg(QString::fromUtf8(run.err))));
    QCOMPARE(run.err, QByteArray());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray rows = document.array();
    QCOMPARE(rows.size(), 2);

    // The number, deleted flag, division marks, kind, era dates and the 有/無 attachment mark appear
    // as shown text, not as the stored integers. Text fields keep their pad.
    const QStringList corporateRow{
        u"1"_s,
        u"0"_s,
        u"１､３号"_s,
        u"法人"_s,
        padded(u"東京都"_s, 50),
        padded(u"ABC Trading"_s, 30),
        u"平成15年3月期    "_s,
        padded(u"法人税申告"_s, 30),
        padded(u"filed"_s, 30),
        u"平成15年5月31日"_s,
        u"有"_s,
        u"平成15年5月20日"_s,
        u"社員"_s,
        padded(u"Sato"_s, 30),
        padded(u"none"_s, 80),
    };
    QCOMPARE(strings(rows.at(0).toArray()), corporateRow);

    // The individual has no proxy date, so that column is an empty text. Its empty Remarks keeps
    // its 80 spaces.
    const QStringList individualRow{
        u"2"_s,
        u"1"_s,
        u"２､３号"_s,
        u"個人"_s,
        padded(u"Osaka"_s, 50),
        padded(u"Ito"_s, 30),
        u"平成16年分    "_s,
        padded(u"income"_s, 30),
        padded(u"done"_s, 30),
        u"平成16年3月15日"_s,
        u"無"_s,
        QString(),
        u"補助"_s,
        padded(u"Kato"_s, 30),
        QString(80, u' '),
    };
    QCOMPARE(strings(rows.at(1).toArray()), individualRow);
    verifyUnchanged(file, bytes);
}

// Builds the expected CSV cell by cell in stored bytes. The with-deleted export begins with a
// header line; the live-only one has none.
void TestLedgerTool::exportsCsv_data()
{
    QTest::addColumn<bool>("withDeleted");
    QTest::addColumn<QByteArray>("expected");

    // Every cell is quoted, numbers and empty cells included.
    const auto quoted = [](const QByteArray& field) {
        return '"' + field + '"';
    };
    // Cells are joined by commas, and each line ends in CR LF.
    const auto line = [&](const QList<QByteArray>& fields) {
        QList<QByteArray> cells;
        for (const QByteArray& field : fields)
            cells << quoted(field);
        return cells.join(',') + "\r\n";
    };

    // The header's fifteen cells, one per cell of each record line, in their stored bytes.
    const QByteArray header = line(
        {hx("90ae979d94d48d86"), hx("8ded8f9c"), hx("8bc696b18be695aa"), hx("964081458cc2"),
         hx("88cf81408ffa81408ed281408f5a81408f8a"), hx("88cf8ffa8ed29640906c96bc81458e8196bc"),
         hx("8bc696b18f88979d944e95aa"), hx("8bc696b18f88979d93e09765"), hx("8bc696b18f88979d"),
         hx("8bc696b18f88979d93fa9574"), hx("93599574"), hx("90c596b191e3979d8fd88f9193fa9574"),
         hx("92539396"), hx("90c5979d8e6d96bc"), hx("94f5814081408140814081408d6c")});

    // 平成 95BD 90AC, 年 944E, 月 8C8E, 日 93FA; 月期 and 年分 keep the pad of their field.
    const QList<QByteArray> first{
        "7",
        "0",
        hx("82508d86"), // １号
        hx("9640906c"), // 法人
        paddedBytes("Tokyo", 50),
        paddedBytes("ABC", 30),
        hx("95bd90ac") + "15" + hx("944e") + "3" + hx("8c8e8afa") + "    ",
        paddedBytes("tax", 30),
        paddedBytes("done", 30),
        hx("95bd90ac") + "15" + hx("944e") + "5" + hx("8c8e") + "31" + hx("93fa"),
        hx("974c"), // 有
        hx("95bd90ac") + "15" + hx("944e") + "5" + hx("8c8e") + "20" + hx("93fa"),
        hx("8ed088f5"), // 社員
        paddedBytes("Sato", 30),
        paddedBytes("a,b", 80)};
    // Only the number, deleted flag and name differ from the first line, as exportedRecords() made
    // them.
    QList<QByteArray> deleted = first;
    deleted[0] = "8";
    deleted[1] = "1";
    deleted[5] = paddedBytes("DEL", 30);
    // The individual's line: empty division cell, its own year unit, no proxy date, and a Remarks
    // cell of spaces only.
    const QList<QByteArray> third{"9",
                                  "0",
                                  "",
                                  hx("8cc2906c"), // 個人
                                  paddedBytes("Osaka", 50),
                                  paddedBytes("Ito", 30),
                                  hx("95bd90ac") + "16" + hx("944e95aa") + "    ",
                                  paddedBytes("income", 30),
                                  paddedBytes("done", 30),
                                  hx("95bd90ac") + "16" + hx("944e") + "3" + hx("8c8e") + "15" +
                                      hx("93fa"),
                                  hx("96b3"), // 無
                                  "",
                                  hx("95e28f95"), // 補助
                                  paddedBytes("Kato", 30),
                                  QByteArray(80, ' ')};
    // Drops the second cell, the deleted flag, which the live-only export does not carry.
    const auto live = [](QList<QByteArray> fields) {
        fields.removeAt(1);
        return fields;
    };

    // With deleted: the header and all three lines in file order, deleted record 8 included.
    QTest::newRow("with deleted") << true << header + line(first) + line(deleted) + line(third);
    // Live only: no header, no line for record 8, and no flag column in the other two.
    QTest::newRow("live only") << false << line(live(first)) + line(live(third));
}

// Exports exportedRecords() over an existing file and compares the whole result byte for byte.
void TestLedgerTool::exportsCsv()
{
    QFETCH(bool, withDeleted);
    QFETCH(QByteArray, expected);

    const QByteArray bytes = ledger(exportedRecords());
    const QString file = writeFixture(u"ledger.dat"_s, bytes);

    // An existing file is replaced.
    const QString out = path(u"list.csv"_s);
    {
        // 5000 bytes, longer than either expected export. Output written over it without cutting
        // it short would leave x's at the end and fail the comparison.
        QFile old(out);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
    }
    QStringList arguments{u"export"_s, file, out};
    if (withDeleted)
        arguments << u"--with-deleted"_s;
    const Outcome run = runTool(arguments);
    QVERIFY2(run.exitCode == 0,
             qPrintable(u"exit %1: %2"_s.arg(run.exitCode).arg(QString::fromUtf8(run.err))));
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(bytesOfExisting(out), expected);
    verifyUnchanged(file, bytes);
}

// Reuses exportsCsv_data()'s rows. The header and the three record lines are cut out of them again
// below.
void TestLedgerTool::exportsALedgerLongerThanABlock_data()
{
    exportsCsv_data();
}

void TestLedgerTool::exportsALedgerLongerThanABlock()
{
    // The tool reads and writes a ledger a block at a time: the three records of exportsCsv()
    // 1000 times over come out as their lines 1000 times over, read across many blocks and
    // written in several. Record 1501 is record 7 with a byte that is no code page 932 in its
    // name, so the records around it go one way and it the converter's.
    QFETCH(bool, withDeleted);
    QFETCH(QByteArray, expected);
    // 1000 copies of the three records plus one odd record give 3001 records, 888296 bytes.
    constexpr int Repeats = 1000;
    // Position, counted from 1, of the odd record in the long ledger.
    constexpr int OddOne = 1501;

    const std::vector<Rec> three = exportedRecords();
    std::vector<Rec> records;
    for (int i = 0; i < Repeats; ++i)
        records.insert(records.end(), three.begin(), three.end());
    // A copy of record 7 whose name holds FF, which the converter cannot decode.
    Rec odd = three.front();
    odd.EntrustName = "AB" + hx("ff") + "CD";
    // Inserted at index 1500, so it becomes record 1501 and every later record moves back by one.
    records.insert(records.begin() + (OddOne - 1), odd);
    const QByteArray bytes = ledger(records);
    const QString file = writeFixture(u"ledger.dat"_s, bytes);

    // The header line, when there is one, and the lines of the three records.
    const qsizetype headerEnd = withDeleted ? expected.indexOf("\r\n") + 2 : 0;
    // Without --with-deleted, headerEnd is 0 and header is empty.
    const QByteArray header = expected.first(headerEnd);
    const QByteArray lines = expected.sliced(headerEnd);
    // Record 7's line, whose name cell the odd line changes.
    const QByteArray firstLine = lines.first(lines.indexOf("\r\n") + 2);
    QByteArray oddLine = firstLine;
    // AB, FF, CD is five bytes padded to 30, so 25 spaces follow. The FF comes out as the two
    // bytes 81 AC, which makes this line one byte longer than firstLine.
    oddLine.replace('"' + paddedBytes("ABC", 30) + '"',
                    "\"AB" + hx("81ac") + "CD" + QByteArray(25, ' ') + '"');
    // Proves the replacement matched. Otherwise the odd line would equal the first line and the
    // check would prove nothing.
    QVERIFY(oddLine != firstLine);
    // (1501 − 1) / 3 = 500 whole groups of three lie before the odd record, and the other 500
    // follow it.
    const qsizetype before = (OddOne - 1) / 3;
    const QByteArray wanted =
        header + lines.repeated(before) + oddLine + lines.repeated(Repeats - before);
    // The expected output exceeds twice 256 KiB, so the export cannot fit in one or two such
    // spans.
    QVERIFY(wanted.size() > 2 * 256 * 1024);

    QStringList arguments{u"export"_s, file, path(u"list.csv"_s)};
    if (withDeleted)
        arguments << u"--with-deleted"_s;
    const Outcome run = runTool(arguments);
    QVERIFY2(run.exitCode == 0,
             qPrintable(u"exit %1: %2"_s.arg(run.exitCode).arg(QString::fromUtf8(run.err))));
    QCOMPARE(bytesOfExisting(path(u"list.csv"_s)), wanted);
    const QString warning = QString::fromUtf8(run.err);
    // Exactly one warning line for the one bad byte, however many records were read.
    QCOMPARE(warning.count(u'\n'), 1);
    // Offset of the FF: 1500 records of 296 bytes, 62 bytes to EntrustName and 2 past AB, so
    // 444000 + 62 + 2 = 444064.
    const QString place =
        u"レコード%1のEntrustName（ファイルの先頭から%2バイトの位置）"_s.arg(OddOne).arg(
            (OddOne - 1) * 296 + 62 + 2);
    QVERIFY2(warning.contains(place), qPrintable(warning));

    // The same export with '-' must put the same bytes on standard output.
    arguments[2] = u"-"_s;
    const Outcome toStandardOutput = runTool(arguments);
    QCOMPARE(toStandardOutput.exitCode, 0);
    QCOMPARE(toStandardOutput.out, wanted);

    // The JSON answers hold every record, each as the small ledger of three gives it.
    const Outcome small = runTool({u"rows"_s, writeFixture(u"three.dat"_s, ledger(three))});
    const QJsonArray threeRows = QJsonDocument::fromJson(small.out).array();
    QCOMPARE(threeRows.size(), 3);
    const Outcome rows = runTool({u"rows"_s, file});
    QCOMPARE(rows.exitCode, 0);
    QJsonParseError error;
    const QJsonArray longRows = QJsonDocument::fromJson(rows.out, &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(longRows.size(), qsizetype(records.size()));
    // Each long row equals its record's row in the small ledger, except the odd one, whose name
    // shows 〓.
    for (qsizetype i = 0; i < longRows.size(); ++i) {
        if (i == OddOne - 1) {
            QCOMPARE(strings(longRows.at(i).toArray()).at(ListTexts::EntrustNameColumn),
                     padded(u"AB〓CD"_s, 30));
            continue;
        }
        // Before the odd record, k is the index itself; after it, k is one less, undoing the
        // shift. k % 3 then picks which of the three records the row copies.
        const qsizetype k = i < OddOne - 1 ? i : i - 1;
        QCOMPARE(longRows.at(i), threeRows.at(k % 3));
    }
    const Outcome json = runTool({u"records"_s, file});
    QCOMPARE(json.exitCode, 0);
    const QJsonArray longRecords = QJsonDocument::fromJson(json.out, &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(longRecords.size(), qsizetype(records.size()));
    // The last of the 3001 records is the last copy of record 9, so nothing at the end is dropped.
    QCOMPARE(longRecords.last().toObject().value(u"TurnNum"_s).toInt(), 9);
    // records gives the undecodable byte as U+FFFD, while rows and the CSV show 〓.
    QCOMPARE(longRecords.at(OddOne - 1).toObject().value(u"EntrustName"_s).toString(),
             padded(u"AB\uFFFDCD"_s, 30));
    verifyUnchanged(file, bytes);
}

void TestLedgerTool::failedExportLeavesNoFile()
{
    // The disk fills up after the first blocks of the export are written: the tool says so on
    // one line, the old file keeps its bytes and nothing else is left in the folder.
    if (!FileSizeLimit::available())
        QSKIP("needs a limit on file sizes");
    // 3000 default records, 888000 bytes of ledger. Their CSV passes the 600 KiB limit partway
    // through the export.
    std::vector<Rec> records;
    for (int i = 0; i < 3000; ++i)
        records.push_back(Rec());
    const QByteArray bytes = ledger(records);
    const QString file = writeFixture(u"ledger.dat"_s, bytes);
    // An older list.csv that must survive byte for byte.
    const QByteArray old(5000, 'x');
    const QString out = writeFixture(u"list.csv"_s, old);

    Outcome run;
    {
        // Held only while the tool runs. The fixtures above, the ledger larger than the limit
        // included, were written before it took effect.
        const FileSizeLimit limit(600 * 1024);
        // A limit that did not take hold would let the export succeed, and the test would mean
        // nothing.
        QVERIFY(limit.active());
        run = runTool({u"export"_s, file, out});
    }
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(isOneLine(run.err), run.err.constData());
    const QString message = QString::fromUtf8(run.err);
    QVERIFY2(message.contains(u"list.csv"_s) && message.contains(u"ファイルが大きすぎます"_s),
             qPrintable(message));
    QCOMPARE(bytesOfExisting(out), old);
    // No temporary or partial file is left behind, hidden ones included.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{u"ledger.dat"_s, u"list.csv"_s}));
    verifyUnchanged(file, bytes);
}

// Three ways of naming the input as the output: the same text, a path through sub/.. and a
// symbolic link.
void TestLedgerTool::exportRefusesToWriteOverItsInput_data()
{
    QTest::addColumn<QString>("outName"); // relative to the temporary folder
    QTest::addColumn<bool>("symlink");
    QTest::newRow("same path") << u"ledger.dat"_s << false;
    QTest::newRow("same file by another path") << u"sub/../ledger.dat"_s << false;
    QTest::newRow("link to the input") << u"link.csv"_s << true;
}

void TestLedgerTool::exportRefusesToWriteOverItsInput()
{
    QFETCH(QString, outName);
    QFETCH(bool, symlink);
    // sub must exist for sub/../ledger.dat to lead back to the input.
    QVERIFY(QDir(m_dir->path()).mkdir(u"sub"_s));
    const QByteArray bytes = ledger(cleanRecords());
    const QString file = writeFixture(u"ledger.dat"_s, bytes);
    if (symlink)
        QVERIFY(QFile::link(file, path(outName)));

    // Both forms of export must refuse with one line, write nothing to standard output and leave
    // the input untouched.
    for (const QStringList& variant : {QStringList(), QStringList{u"--with-deleted"_s}}) {
        const Outcome run = runTool(QStringList{u"export"_s, file, path(outName)} + variant);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(isOneLine(run.err), run.err.constData());
        QCOMPARE(run.out, QByteArray());
        verifyUnchanged(file, bytes);
    }
}

void TestLedgerTool::exportFailures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("outName");
    QTest::addColumn<bool>("withDeleted");

    QTest::newRow("missing folder")
        << ledger(cleanRecords()) << u"no such folder/list.csv"_s << true;
    // '.' resolves to the temporary folder itself, a directory where a file is wanted.
    QTest::newRow("target is a folder") << ledger(cleanRecords()) << u"."_s << true;
}

// A refused export leaves only the input in the folder: no output and no temporary file.
void TestLedgerTool::exportFailures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, outName);
    QFETCH(bool, withDeleted);
    const QString file = writeFixture(u"ledger.dat"_s, bytes);
    const QString out = path(outName);
    QStringList arguments{u"export"_s, file, out};
    if (withDeleted)
        arguments << u"--with-deleted"_s;

    const Outcome run = runTool(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(isOneLine(run.err), run.err.constData());
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"ledger.dat"_s});
    verifyUnchanged(file, bytes);
}

// Each row gives pdf options, the texts the extracted PDF text must contain, and the texts it must
// not contain.
void TestLedgerTool::pdfWritesTheLedger_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notShown");

    const QString title = u"税理士業務処理簿（法第41条及び第48条の16）"_s;
    const QString form =
        u"税理士法施行規則第1条の2に規定する所属税理士が自ら委嘱を受けた税理士業務"_s;
    // With office data, 平成32年 comes out as 令和2年, and the retirement and record 12's done date on
    // 平成31年5月1日 as 令和元年5月1日. The deleted record, client headings, 補助, the filled box and the
    // Heisei note stay out.
    QTest::newRow("office data") << QStringList{u"--office"_s, u"OFFICE"_s}
                                 << QStringList{title,
                                                u"作成期間 自 平成31年4月1日 至 令和2年3月31日"_s,
                                                u"税理士名又は税理士法人名 Miltona Tax"_s,
                                                u"社員税理士名 代表社員 Yamada"_s,
                                                u"社員 Suzuki（令和元年5月1日退職）"_s,
                                                u"□ "_s + form,
                                                u"ABC Trading"_s,
                                                u"令和元年5月1日"_s,
                                                u"平成15年5月31日"_s,
                                                u"1 / 1"_s}
                                 << QStringList{u"Deleted Co"_s, u"委嘱者 ABC"_s, u"補助"_s,
                                                u"■"_s,          u"削除済み"_s,   u"平成換算"_s};
    // Without --office the header fields stay blank: the period line begins, but no office,
    // accountant or end date appears.
    QTest::newRow("without office data: blanks")
        << QStringList() << QStringList{title, u"作成期間 自"_s, u"Reiwa Co"_s, u"1 / 1"_s}
        << QStringList{u"Miltona Tax"_s, u"Yamada"_s, u"令和2年3月31日"_s};
    // --heisei keeps 平成 for every date and says so in a note. The bare 令和元年5月1日 is matched only
    // before a line end, since the note itself contains it.
    QTest::newRow("Heisei kept") << QStringList{u"--heisei"_s, u"--office"_s, u"OFFICE"_s}
                                 << QStringList{u"至 平成32年3月31日"_s, u"平成31年5月1日"_s,
                                                u"Suzuki（平成31年5月1日退職）"_s,
                                                u"平成換算（令和元年5月1日以降も平成の年で表示）"_s}
                                 << QStringList{u"令和2年"_s, u"令和元年5月1日退職"_s,
                                                u"令和元年5月1日\n"_s};
    // --by-client heads each client's records with 委嘱者. --with-deleted brings in Deleted Co with a
    // deletion mark and a line saying deleted records are included.
    QTest::newRow("by client with deleted")
        << QStringList{u"--by-client"_s, u"--with-deleted"_s}
        << QStringList{u"委嘱者 ABC Trading"_s, u"委嘱者 Deleted Co"_s, u"委嘱者 Reiwa Co"_s,
                       u"削除"_s, u"（削除済みの記録を含む）"_s}
        << QStringList();
    // --own-commission fills the box before the form text, and no empty box is left.
    QTest::newRow("own commission")
        << QStringList{u"--own-commission"_s, u"--office"_s, u"OFFICE"_s}
        << QStringList{u"■ "_s + form} << QStringList{u"□"_s};
}

void TestLedgerTool::pdfWritesTheLedger()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    std::vector<Rec> records = cleanRecords();
    // Record 11 is deleted and renamed, so a row can test that it is left out or shown.
    records[1].Deleted = 1;
    records[1].EntrustName = "Deleted Co";
    records[2].EntrustName = "Reiwa Co";
    // Record 12 is done on 平成31年5月1日, the day shown as 令和元年 unless --heisei.
    records[2].DoneYear = 31;
    records[2].DoneMonth = 5;
    records[2].DoneDay = 1;
    const QByteArray bytes = ledger(records);
    const QString file = writeFixture(u"ledger.dat"_s, bytes);
    const QString office = writeFixture(u"OfficeReg.csv"_s, officeFile());
    const QString out = path(u"ledger.pdf"_s);
    // Only an argument that is exactly OFFICE becomes the office file's path.
    options.replaceInStrings(QRegularExpression(u"^OFFICE$"_s), office);

    const Outcome run = runTool(QStringList{u"pdf"_s, file, out} + options);
    QVERIFY2(run.exitCode == 0,
             qPrintable(u"exit %1: %2"_s.arg(run.exitCode).arg(QString::fromUtf8(run.err))));
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, QByteArray());
    // The output must begin as a PDF before its text is read.
    QVERIFY(bytesOfExisting(out).startsWith("%PDF-"));
    const QString text = pdfText(out);
    for (const QString& expected : shown)
        QVERIFY2(text.contains(expected), qPrintable(expected + u"\n"_s + text));
    for (const QString& unexpected : notShown)
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected + u"\n"_s + text));
    verifyUnchanged(file, bytes);
}

// Placeholders are replaced in pdfFailures(). MISSING names a file that does not exist, and OUT
// the PDF path.
void TestLedgerTool::pdfFailures_data()
{
    QTest::addColumn<QStringList>("arguments"); // FILE, OFFICE and OUT stand for the paths

    QTest::newRow("missing ledger") << QStringList{u"pdf"_s, u"MISSING"_s, u"OUT"_s};
    QTest::newRow("missing office data")
        << QStringList{u"pdf"_s, u"FILE"_s, u"OUT"_s, u"--office"_s, u"MISSING"_s};
    QTest::newRow("office data that is not one")
        << QStringList{u"pdf"_s, u"FILE"_s, u"OUT"_s, u"--office"_s, u"FILE"_s};
    // Writing the PDF over the ledger it reads.
    QTest::newRow("over its input") << QStringList{u"pdf"_s, u"FILE"_s, u"FILE"_s};
    // Writing the PDF over the office data it reads.
    QTest::newRow("over the office data")
        << QStringList{u"pdf"_s, u"FILE"_s, u"OFFICE"_s, u"--office"_s, u"OFFICE"_s};
    QTest::newRow("missing folder")
        << QStringList{u"pdf"_s, u"FILE"_s, u"no such folder/ledger.pdf"_s};
    QTest::newRow("without out") << QStringList{u"pdf"_s, u"FILE"_s};
    QTest::newRow("office without its file")
        << QStringList{u"pdf"_s, u"FILE"_s, u"OUT"_s, u"--office"_s};
    QTest::newRow("unknown option") << QStringList{u"pdf"_s, u"FILE"_s, u"OUT"_s, u"--all"_s};
    QTest::newRow("option twice") << QStringList{u"pdf"_s, u"FILE"_s, u"OUT"_s, u"--heisei"_s,
                                                 u"--heisei"_s};
}

// Each refusal exits 2 with a one-line message. It must leave exactly the two fixtures in the
// folder, both unchanged.
void TestLedgerTool::pdfFailures()
{
    QFETCH(QStringList, arguments);
    const QByteArray bytes = ledger(cleanRecords());
    const QString file = writeFixture(u"ledger.dat"_s, bytes);
    const QString office = writeFixture(u"OfficeReg.csv"_s, officeFile());
    // Each placeholder is matched as a whole argument, so no path that merely contains the word is
    // altered.
    arguments.replaceInStrings(QRegularExpression(u"^FILE$"_s), file);
    arguments.replaceInStrings(QRegularExpression(u"^OFFICE$"_s), office);
    arguments.replaceInStrings(QRegularExpression(u"^MISSING$"_s), path(u"missing"_s));
    arguments.replaceInStrings(QRegularExpression(u"^OUT$"_s), path(u"ledger.pdf"_s));

    const Outcome run = runTool(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(isOneLine(run.err), run.err.constData());
    QCOMPARE(run.out, QByteArray());
    // No PDF and no temporary file remain.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{u"ledger.dat"_s, u"OfficeReg.csv"_s}));
    verifyUnchanged(file, bytes);
    verifyUnchanged(office, officeFile());
}

void TestLedgerTool::checkFindsNothingInACleanFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("three records") << ledger(cleanRecords());
    QTest::newRow("empty file") << QByteArray();
    // -1 then 0 follow on, so negative numbers count like any others. Only the later record is
    // deleted.
    std::vector<Rec> mixed{Rec(), individual()};
    mixed[0].TurnNum = -1;
    mixed[1].TurnNum = 0;
    mixed[1].Deleted = 1; // deleting a later record is normal
    QTest::newRow("negative numbers, a deleted record") << ledger(mixed);
}

void TestLedgerTool::checkFindsNothingInACleanFile()
{
    QFETCH(QByteArray, bytes);
    const QString file = writeFixture(u"ledger.dat"_s, bytes);
    const Outcome run = runTool({u"check"_s, file});
    QVERIFY2(run.exitCode == 0,
             qPrintable(u"exit %1: %2"_s.arg(run.exitCode).arg(QString::fromUtf8(run.err))));
    // A clean check prints one line of its own on standard output and exits 0.
    QCOMPARE(QString::fromUtf8(run.out), u"異常はありません。\n"_s);
    QCOMPARE(run.err, QByteArray());
    verifyUnchanged(file, bytes);
}

void TestLedgerTool::checkReportsAnomalies_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // One entry per expected line, in order: texts that line must contain.
    QTest::addColumn<QList<QStringList>>("expectedLines");

    const QByteArray clean = ledger(cleanRecords());
    // Copies the clean records, lets change alter the one at index, and returns the ledger, so
    // each row holds a single fault.
    const auto with = [](std::size_t index, auto change) {
        std::vector<Rec> records = cleanRecords();
        change(records[index]);
        return ledger(records);
    };

    // One whole record plus four bytes makes a 300-byte file. The line names that length and
    // record 2, the cut one.
    QTest::newRow("length 300, the rest numbered on")
        << ledger({cleanRecords()[0]}) + hx("0b000000")
        << QList<QStringList>{{u"300"_s, u"レコード2"_s}};
    // The four bytes of the cut record are its TurnNum, and 0 does not follow 10.
    QTest::newRow("length 300, zero rest")
        << ledger({cleanRecords()[0]}) + QByteArray(4, '\0')
        << QList<QStringList>{{u"300"_s, u"レコード2"_s}, {u"レコード2"_s, u"11"_s, u"0"_s}};
    // 888 clean bytes plus the first 100 bytes of record 13 make 988. The cut is reported, then
    // the Deleted value 2 within those 100 bytes. The FF in Remarks lies past them and is not
    // reported.
    QTest::newRow("cut record examined as far as it goes")
        << clean + onDisk([] {
                       Rec r;
                       r.TurnNum = 13;
                       r.Deleted = 2;
                       r.Remarks = hx("ff");
                       return r;
                   }())
                       .left(100)
        << QList<QStringList>{{u"988"_s, u"レコード4"_s, u"100"_s},
                              {u"レコード4"_s, u"Deleted"_s, u"2"_s}};
    // 85 40 is a byte pair the check refuses as a character, and it names record 2's field.
    QTest::newRow("invalid pair 85 40 in EntrustName")
        << with(1, [](Rec& r) { r.EntrustName = "AB" + hx("8540") + "CD"; })
        << QList<QStringList>{{u"レコード2"_s, u"EntrustName"_s}};
    QTest::newRow("lone FF in EntrustName")
        << with(2, [](Rec& r) { r.EntrustName = "AB" + hx("ff") + "CD"; })
        << QList<QStringList>{{u"レコード3"_s, u"EntrustName"_s}};
    // 79 letters and the lead byte fill the 80-byte Remarks, so the lead byte has no second byte
    // to pair with.
    QTest::newRow("lead byte at the end of Remarks")
        << with(1, [](Rec& r) { r.Remarks = QByteArray(79, 'a') + hx("81"); })
        << QList<QStringList>{{u"レコード2"_s, u"Remarks"_s}};
    // Deleted 2, outside the 0 and 1 the clean rows use.
    QTest::newRow("Deleted 2") << with(2, [](Rec& r) { r.Deleted = 2; })
                               << QList<QStringList>{{u"レコード3"_s, u"Deleted"_s, u"2"_s}};
    QTest::newRow("Devision(2) -1")
        << with(1, [](Rec& r) { r.Devision[2] = -1; })
        << QList<QStringList>{{u"レコード2"_s, u"Devision(2)"_s, u"-1"_s}};
    QTest::newRow("IsCorporation 1")
        << with(1, [](Rec& r) { r.IsCorporation = 1; })
        << QList<QStringList>{{u"レコード2"_s, u"IsCorporation"_s, u"1"_s}};
    QTest::newRow("Charge(1) 5") << with(2, [](Rec& r) { r.Charge[1] = 5; })
                                 << QList<QStringList>{{u"レコード3"_s, u"Charge(1)"_s, u"5"_s}};
    QTest::newRow("NonAppendLetter 1")
        << with(2, [](Rec& r) { r.NonAppendLetter = 1; })
        << QList<QStringList>{{u"レコード3"_s, u"NonAppendLetter"_s, u"1"_s}};
    // Deleting the first record is reported, unlike deleting a later one.
    QTest::newRow("record 1 deleted") << with(0, [](Rec& r) { r.Deleted = 1; })
                                      << QList<QStringList>{{u"レコード1"_s, u"削除"_s}};
    // Numbers 10, 11, 13, 14, each compared with the first number counted on. Record 3 is told 12
    // and 13, and record 4 is told 13 and 14.
    QTest::newRow("reference number jump")
        <<
        [] {
            std::vector<Rec> records = cleanRecords();
            records.push_back(Rec());
            records[2].TurnNum = 13;
            records[3].TurnNum = 14;
            return ledger(records);
        }()
        << QList<QStringList>{{u"レコード3"_s, u"12"_s, u"13"_s},
                              {u"レコード4"_s, u"13"_s, u"14"_s}};
    // Two faults in one record come out as two lines in field order, Deleted before Remarks.
    QTest::newRow("one record, two faults, in field order") << with(1, [](Rec& r) {
        r.Remarks = hx("ff");
        r.Deleted = 2;
    }) << QList<QStringList>{{u"レコード2"_s, u"Deleted"_s}, {u"レコード2"_s, u"Remarks"_s}};
}

// Every anomaly row exits 1 with nothing on standard error.
void TestLedgerTool::checkReportsAnomalies()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, expectedLines);
    const QString file = writeFixture(u"ledger.dat"_s, bytes);

    const Outcome run = runTool({u"check"_s, file});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray());
    // lines() splits the output. Each line must hold every text its entry lists, and the lines
    // must come in the listed order.
    const QStringList reported = lines(run.out);
    QCOMPARE(reported.size(), expectedLines.size());
    for (qsizetype i = 0; i < reported.size(); ++i) {
        for (const QString& text : expectedLines.at(i))
            QVERIFY2(
                reported.at(i).contains(text),
                qPrintable(u"line %1 lacks \"%2\": %3"_s.arg(i + 1).arg(text, reported.at(i))));
    }
    verifyUnchanged(file, bytes);
}

void TestLedgerTool::checkTakesTheHistoryPeriodByPeriod_data()
{
    QTest::addColumn<QList<qint32>>("numbers"); // the records' reference numbers
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("historyOption");
    QTest::addColumn<QStringList>("reported"); // one text of each line; empty: clean

    // Two periods: 1, 2, 3, then a new period that starts again at 1.
    const QList<qint32> twoPeriods{1, 2, 3, 1, 2};
    // A history file known by its name: falling back to 1 starts a new period, which is no
    // anomaly.
    QTest::newRow("the history file after a renewal")
        << twoPeriods << u"Vandrel_Bup.dat"_s << false << QStringList();
    // The history name is recognised whatever the case of its letters.
    QTest::newRow("its name in other letters")
        << twoPeriods << u"vandrel_bup.DAT"_s << false << QStringList();
    // Another name is taken as a history only with --history.
    QTest::newRow("a history set aside, with --history")
        << twoPeriods << u"全期間の履歴_平成15年度.dat"_s << true << QStringList();
    // {1, 2, 5, 6, 7, 1}: records 3 to 5 do not follow on from 1, 2. Record 6 starts the second
    // period without a line.
    QTest::newRow("a jump in the first period, then the second")
        << QList<qint32>{1, 2, 5, 6, 7, 1} << u"Vandrel_Bup.dat"_s << false
        << QStringList{u"レコード3"_s, u"レコード4"_s, u"レコード5"_s};
    // {1, 2, 3, 1, 9, 3}: the second period starts at record 4. Record 5 should be 2 and is
    // reported; record 6 is 3 as counted from that start and passes.
    QTest::newRow("a number typed over, in the second period")
        << QList<qint32>{1, 2, 3, 1, 9, 3} << u"Vandrel_Bup.dat"_s << false
        << QStringList{u"レコード5"_s};
    // A data file or a year file holds one period: a number that falls back is an anomaly.
    QTest::newRow("the same numbers in a year file")
        << twoPeriods << u"処理簿_平成15年度.dat"_s << false
        << QStringList{u"レコード4"_s, u"レコード5"_s};
}

void TestLedgerTool::checkTakesTheHistoryPeriodByPeriod()
{
    QFETCH(QList<qint32>, numbers);
    QFETCH(QString, name);
    QFETCH(bool, historyOption);
    QFETCH(QStringList, reported);

    std::vector<Rec> records(std::size_t(numbers.size()));
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].TurnNum = numbers[qsizetype(i)];
    const QByteArray bytes = ledger(records);
    const QString file = writeFixture(name, bytes);
    QStringList arguments{u"check"_s, file};
    if (historyOption)
        arguments << u"--history"_s;
    const Outcome run = runTool(arguments);
    QCOMPARE(run.err, QByteArray());
    // Exit 1 with lines when anything is reported, 0 and the clean message otherwise.
    QCOMPARE(run.exitCode, reported.isEmpty() ? 0 : 1);
    if (reported.isEmpty()) {
        QCOMPARE(QString::fromUtf8(run.out), u"異常はありません。\n"_s);
    } else {
        const QStringList out = lines(run.out);
        QCOMPARE(out.size(), reported.size());
        for (qsizetype i = 0; i < out.size(); ++i)
            QVERIFY2(out[i].startsWith(reported[i] + u':'), qPrintable(out[i]));
    }
    verifyUnchanged(file, bytes);
}

void TestLedgerTool::missingFileIsReportedAndNotCreated_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("count") << QStringList{u"count"_s};
    QTest::newRow("records") << QStringList{u"records"_s};
    QTest::newRow("rows") << QStringList{u"rows"_s};
    QTest::newRow("check") << QStringList{u"check"_s};
    QTest::newRow("export") << QStringList{u"export"_s};
    QTest::newRow("pdf") << QStringList{u"pdf"_s};
}

// The missing file's name must be in the one-line message. Neither that file nor, for export and
// pdf, the output may be created.
void TestLedgerTool::missingFileIsReportedAndNotCreated()
{
    QFETCH(QStringList, command);
    const QString missing = path(u"Vandrel01.dat"_s);
    const QString out = path(u"list.csv"_s);
    QStringList arguments = command;
    arguments << missing;
    if (command.first() == u"export"_s || command.first() == u"pdf"_s)
        arguments << out;

    const Outcome run = runTool(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(isOneLine(run.err), run.err.constData());
    QVERIFY(QString::fromUtf8(run.err).contains(u"Vandrel01.dat"_s));
    QCOMPARE(run.out, QByteArray());
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(!QFileInfo::exists(out));
}

// A directory named like a ledger is refused by every reading command, with nothing on standard
// output.
void TestLedgerTool::folderIsReported()
{
    const QString folder = path(u"folder.dat"_s);
    QVERIFY(QDir(m_dir->path()).mkdir(u"folder.dat"_s));
    for (const QString& command : {u"count"_s, u"records"_s, u"rows"_s, u"check"_s, u"find"_s}) {
        const Outcome run = runTool({command, folder});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(isOneLine(run.err), run.err.constData());
        QCOMPARE(run.out, QByteArray());
    }
}

void TestLedgerTool::unreadableFileIsReported()
{
    const QByteArray bytes = ledger(cleanRecords());
    const QString file = writeFixture(u"locked.dat"_s, bytes);
    // Removes every permission bit from the file.
    QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions()));
    QFile probe(file);
    // If the file can still be opened, as with administrator rights, the refusal cannot be tested
    // and the test is skipped.
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("running with rights that read any file");
    for (const QString& command : {u"count"_s, u"records"_s, u"rows"_s, u"check"_s, u"find"_s}) {
        const Outcome run = runTool({command, file});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(isOneLine(run.err), run.err.constData());
        QCOMPARE(run.out, QByteArray());
    }
    // Gives the owner back read and write, so verifyUnchanged can read the file and the folder can
    // be removed.
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    verifyUnchanged(file, bytes);
}

// Every command, a refused one among them, is run on the same damaged input.
void TestLedgerTool::inputIsNeverChanged_data()
{
    QTest::addColumn<QStringList>("arguments"); // FILE and OUT stand for the paths

    QTest::newRow("count") << QStringList{u"count"_s, u"FILE"_s};
    QTest::newRow("records") << QStringList{u"records"_s, u"FILE"_s};
    QTest::newRow("rows") << QStringList{u"rows"_s, u"FILE"_s};
    QTest::newRow("check") << QStringList{u"check"_s, u"FILE"_s};
    QTest::newRow("export") << QStringList{u"export"_s, u"FILE"_s, u"OUT"_s};
    QTest::newRow("export with deleted")
        << QStringList{u"export"_s, u"FILE"_s, u"OUT"_s, u"--with-deleted"_s};
    QTest::newRow("pdf") << QStringList{u"pdf"_s, u"FILE"_s, u"OUT"_s, u"--by-client"_s,
                                        u"--with-deleted"_s};
    QTest::newRow("find") << QStringList{u"find"_s, u"FILE"_s,           u"--client"_s,
                                         u"ABC"_s,  u"--with-deleted"_s, u"--format"_s,
                                         u"csv"_s};
    QTest::newRow("bad arguments") << QStringList{u"count"_s, u"FILE"_s, u"FILE"_s};
}

void TestLedgerTool::inputIsNeverChanged()
{
    QFETCH(QStringList, arguments);
    // A damaged file with a cut last record: the paths that look deepest into it run too.
    std::vector<Rec> records = cleanRecords();
    // Deleted 2, an undecodable name and a six-byte cut record after the three, so the checking
    // and converting paths all run.
    records[1].Deleted = 2;
    records[2].EntrustName = hx("ff");
    const QByteArray bytes = ledger(records) + hx("0d000000ffff");
    const QString file = writeFixture(u"ledger.dat"_s, bytes);
    arguments.replaceInStrings(QRegularExpression(u"^FILE$"_s), file);
    arguments.replaceInStrings(QRegularExpression(u"^OUT$"_s), path(u"out.csv"_s));

    const Outcome run = runTool(arguments);
    // Any exit code passes here; only the input and the folder's files matter.
    QVERIFY(run.exitCode >= 0);
    verifyUnchanged(file, bytes);
    // The folder holds the input, plus out.csv only when the command was given it and succeeded.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(),
             arguments.contains(path(u"out.csv"_s)) && run.exitCode == 0 ? 2 : 1);
}

void TestLedgerTool::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments"); // FILE stands for an existing ledger

    QTest::newRow("nothing") << QStringList();
    QTest::newRow("unknown command") << QStringList{u"frobnicate"_s, u"FILE"_s};
    QTest::newRow("command in capitals") << QStringList{u"COUNT"_s, u"FILE"_s};
    QTest::newRow("count without file") << QStringList{u"count"_s};
    QTest::newRow("count with two files") << QStringList{u"count"_s, u"FILE"_s, u"FILE"_s};
    QTest::newRow("records without file") << QStringList{u"records"_s};
    QTest::newRow("rows with extra") << QStringList{u"rows"_s, u"FILE"_s, u"x"_s};
    QTest::newRow("check without file") << QStringList{u"check"_s};
    QTest::newRow("check with option") << QStringList{u"check"_s, u"--with-deleted"_s};
    QTest::newRow("check with only --history") << QStringList{u"check"_s, u"--history"_s};
    QTest::newRow("export without out") << QStringList{u"export"_s, u"FILE"_s};
    QTest::newRow("export with only option")
        << QStringList{u"export"_s, u"FILE"_s, u"--with-deleted"_s};
    QTest::newRow("export with unknown option")
        << QStringList{u"export"_s, u"FILE"_s, u"OUT"_s, u"--all"_s};
    QTest::newRow("export with three paths")
        << QStringList{u"export"_s, u"FILE"_s, u"OUT"_s, u"extra"_s};
    QTest::newRow("help with argument") << QStringList{u"--help"_s, u"count"_s};
    QTest::newRow("find without file") << QStringList{u"find"_s};
    QTest::newRow("find with a date that is none")
        << QStringList{u"find"_s, u"FILE"_s, u"--done-from"_s, u"30.2.30"_s};
    // history is refused when given a ledger file.
    QTest::newRow("history of a file") << QStringList{u"history"_s, u"FILE"_s};
}

// Refused arguments exit 2 with one line on standard error, create no output file and leave the
// input unchanged.
void TestLedgerTool::badArguments()
{
    QFETCH(QStringList, arguments);
    const QByteArray bytes = ledger(cleanRecords());
    const QString file = writeFixture(u"ledger.dat"_s, bytes);
    arguments.replaceInStrings(QRegularExpression(u"^FILE$"_s), file);
    arguments.replaceInStrings(QRegularExpression(u"^OUT$"_s), path(u"out.csv"_s));

    const Outcome run = runTool(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(isOneLine(run.err), run.err.constData());
    QCOMPARE(run.out, QByteArray());
    QVERIFY(!QFileInfo::exists(path(u"out.csv"_s)));
    verifyUnchanged(file, bytes);
}

// Rows where the exact message matters, each naming what was wrong with the arguments.
void TestLedgerTool::refusedArgumentsAreNamed_data()
{
    QTest::addColumn<QStringList>("arguments"); // FILE stands for an existing ledger
    QTest::addColumn<QString>("message");

    // The pdf usage line, expected when the count of paths is wrong.
    const QString pdfUsage =
        u"「pdf」の引数が正しくありません。使い方: miltona-ledger pdf ファイル "
        u"出力ファイル [--office 事務所データ] [--by-client] [--with-deleted] "
        u"[--heisei] [--own-commission]"_s;
    QTest::newRow("nothing") << QStringList()
                             << u"コマンドがありません。使い方は「miltona-ledger --help」で表示"
                                u"します。"_s;
    QTest::newRow("unknown command")
        << QStringList{u"frobnicate"_s, u"FILE"_s}
        << u"コマンド「frobnicate」はありません。使い方は「miltona-ledger --help」で表示します。"_s;
    QTest::newRow("help with an argument")
        << QStringList{u"-h"_s, u"count"_s} << u"「-h」には引数を指定できません。"_s;
    QTest::newRow("an option where none is taken")
        << QStringList{u"count"_s, u"--with-deleted"_s, u"FILE"_s}
        << u"「count」の引数が正しくありません。使い方: miltona-ledger count ファイル"_s;
    QTest::newRow("two paths where one is taken")
        << QStringList{u"check"_s, u"FILE"_s, u"FILE"_s}
        << u"「check」の引数が正しくありません。使い方: miltona-ledger check ファイル "
           u"[--history]"_s;
    QTest::newRow("an option the command does not take, before the paths")
        << QStringList{u"export"_s, u"--all"_s, u"FILE"_s, u"OUT"_s}
        << u"「export」のオプション「--all」は使えません。"_s;
    QTest::newRow("the one switch twice")
        << QStringList{u"repair"_s, u"FILE"_s, u"--yes"_s, u"--yes"_s}
        << u"「repair」のオプション「--yes」は使えません。"_s;
    QTest::newRow("one of several switches twice")
        << QStringList{u"pdf"_s,         u"FILE"_s,     u"OUT"_s,
                       u"--by-client"_s, u"--heisei"_s, u"--by-client"_s}
        << u"「pdf」のオプション「--by-client」が二度指定されています。"_s;
    QTest::newRow("a value given twice")
        << QStringList{u"pdf"_s,  u"FILE"_s,     u"OUT"_s, u"--office"_s,
                       u"FILE"_s, u"--office"_s, u"FILE"_s}
        << u"「pdf」のオプション「--office」が二度指定されています。"_s;
    QTest::newRow("a value followed by an option")
        << QStringList{u"pdf"_s, u"FILE"_s, u"OUT"_s, u"--office"_s, u"--heisei"_s}
        << u"「--office」の後に事務所データのファイルを指定してください。"_s;
    // An option the command does not take is named, even when the paths are also too few.
    QTest::newRow("an option refused before the paths are counted")
        << QStringList{u"pdf"_s, u"FILE"_s, u"--all"_s}
        << u"「pdf」のオプション「--all」は使えません。"_s;
    // The value of --office is no path of the command.
    QTest::newRow("paths counted without the value")
        << QStringList{u"pdf"_s, u"FILE"_s, u"--office"_s, u"FILE"_s} << pdfUsage;
}

// The whole error text is compared, its one line end included.
void TestLedgerTool::refusedArgumentsAreNamed()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const QByteArray bytes = ledger(cleanRecords());
    const QString file = writeFixture(u"ledger.dat"_s, bytes);
    arguments.replaceInStrings(QRegularExpression(u"^FILE$"_s), file);
    arguments.replaceInStrings(QRegularExpression(u"^OUT$"_s), path(u"out.pdf"_s));

    const Outcome run = runTool(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(QString::fromUtf8(run.err), message + u'\n');
    QCOMPARE(run.out, QByteArray());
    QVERIFY(!QFileInfo::exists(path(u"out.pdf"_s)));
    verifyUnchanged(file, bytes);
}

void TestLedgerTool::help_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--help") << u"--help"_s;
    QTest::newRow("-h") << u"-h"_s;
}

// Both help spellings print usage on standard output with exit 0, naming every command and option
// listed.
void TestLedgerTool::help()
{
    QFETCH(QString, option);
    const Outcome run = runTool({option});
    QVERIFY2(run.exitCode == 0,
             qPrintable(u"exit %1: %2"_s.arg(run.exitCode).arg(QString::fromUtf8(run.err))));
    QCOMPARE(run.err, QByteArray());
    const QString text = QString::fromUtf8(run.out);
    QVERIFY(text.contains(u"使い方"_s));
    for (const QString& name :
         {u"count"_s, u"records"_s, u"rows"_s, u"export"_s, u"check"_s, u"--with-deleted"_s,
          u"pdf"_s, u"--office"_s, u"--by-client"_s, u"--heisei"_s, u"find"_s, u"--client"_s,
          u"--done-from"_s, u"--year-to"_s, u"--charge"_s, u"history"_s, u"--record"_s})
        QVERIFY2(text.contains(name), qPrintable(name));
}

void TestLedgerTool::specialFilesAreRefused_data()
{
    // NotRegularFiles supplies the rows: each has a kind of non-regular file and the word the
    // message must use for it.
    NotRegularFiles::addRows();
}

// Every command that opens the input must refuse a non-regular file within the run's time limit.
void TestLedgerTool::specialFilesAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, named);
    const QString special = path(u"Vandrel01.dat"_s);
    // A kind this system cannot create skips the row.
    if (!NotRegularFiles::make(kind, special))
        QSKIP("this system cannot make it");
    const QString out = path(u"list.csv"_s);
    // All seven commands that open their input, repair included.
    const QList<QStringList> commands{
        {u"count"_s, special}, {u"records"_s, special},     {u"rows"_s, special},
        {u"check"_s, special}, {u"export"_s, special, out}, {u"repair"_s, special, u"--yes"_s},
        {u"find"_s, special},
    };
    for (const QStringList& arguments : commands) {
        // Reading a pipe or a device until it ends would never come back.
        const Outcome run = runTool(arguments, RunWith{{}, {}, 10000});
        // The first argument, the command, names the failure if one is not refused.
        QVERIFY2(run.exitCode == 2, qPrintable(arguments.first()));
        QVERIFY2(isOneLine(run.err), run.err.constData());
        const QString message = QString::fromUtf8(run.err);
        QVERIFY2(message.contains(u"Vandrel01.dat"_s) && message.contains(named),
                 qPrintable(message));
        QCOMPARE(run.out, QByteArray());
        QVERIFY(!QFileInfo::exists(out));
    }
}

void TestLedgerTool::exportRefusesATargetThatIsNoFile_data()
{
    // The same kinds of non-regular file, this time at the output path.
    specialFilesAreRefused_data();
}

// The output path is made a non-regular file. export must refuse it and leave it what it was.
void TestLedgerTool::exportRefusesATargetThatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, named);
    const QByteArray bytes = ledger(cleanRecords());
    const QString file = writeFixture(u"ledger.dat"_s, bytes);
    const QString target = path(u"list.csv"_s);
    if (!NotRegularFiles::make(kind, target))
        QSKIP("this system cannot make it");
    const Outcome run = runTool({u"export"_s, file, target}, RunWith{{}, {}, 10000});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(isOneLine(run.err), run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(named), run.err.constData());
    // Never replaced by a file.
    QVERIFY(!QFileInfo(target).isFile() || kind == u"loop"_s);
    // The target is still there, either as a link, which may lead nowhere, or as an existing
    // object.
    QVERIFY(QFileInfo(target).isSymLink() || QFileInfo::exists(target));
    verifyUnchanged(file, bytes);
}

// One live and one deleted record, exported with --with-deleted to a file and to '-'.
void TestLedgerTool::exportToStandardOutput()
{
    Rec deleted;
    deleted.TurnNum = 11;
    deleted.Deleted = 1;
    const QByteArray bytes = ledger({Rec(), deleted});
    const QString file = writeFixture(u"ledger.dat"_s, bytes);
    const Outcome toFile = runTool({u"export"_s, file, path(u"list.csv"_s), u"--with-deleted"_s});
    QCOMPARE(toFile.exitCode, 0);

    const Outcome run = runTool({u"export"_s, file, u"-"_s, u"--with-deleted"_s});
    QVERIFY2(run.exitCode == 0,
             qPrintable(u"exit %1: %2"_s.arg(run.exitCode).arg(QString::fromUtf8(run.err))));
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, bytesOfExisting(path(u"list.csv"_s)));
    // The header and two record lines make three CR LF.
    QCOMPARE(run.out.count("\r\n"), 3);
    // '-' means standard output, never a file named '-'.
    QVERIFY(!QFileInfo::exists(path(u"-"_s)));
    verifyUnchanged(file, bytes);
}

void TestLedgerTool::exportShowsUndecodableBytesAsGeta()
{
    // FF is no code page 932 byte: record 2's name is exported with 〓 (81 AC) in its place, the
    // export completes and says where the byte lies. The ledger keeps its byte.
    std::vector<Rec> records = cleanRecords();
    // Record 2's name holds the byte FF between AB and CD.
    records[1].EntrustName = "AB" + hx("ff") + "CD";
    const QByteArray bytes = ledger(records);
    const QString file = writeFixture(u"ledger.dat"_s, bytes);
    const QString out = path(u"list.csv"_s);

    const Outcome run = runTool({u"export"_s, file, out});
    QVERIFY2(run.exitCode == 0,
             qPrintable(u"exit %1: %2"_s.arg(run.exitCode).arg(QString::fromUtf8(run.err))));
    const QByteArray csv = bytesOfExisting(out);
    QVERIFY2(csv.contains("\"AB" + hx("81ac") + "CD"), csv.constData());
    // Three records and no header, since --with-deleted is not given.
    QCOMPARE(csv.count("\r\n"), 3);
    const QString warning = QString::fromUtf8(run.err);
    // The warning names record 2, the field, byte 360 and 〓. 360 is 296 for record 1, plus 62 to
    // EntrustName, plus 2 past AB.
    QVERIFY2(warning.contains(u"レコード2"_s) && warning.contains(u"EntrustName"_s) &&
                 warning.contains(u"360"_s) && warning.contains(u"〓"_s),
             qPrintable(warning)); // 296 + 62 + 2
    QCOMPARE(warning.count(u'\n'), 1);

    // rows shows the same 〓, and check reports the byte at the same offset with exit 1.
    const Outcome rows = runTool({u"rows"_s, file});
    QVERIFY(QString::fromUtf8(rows.out).contains(u"AB〓CD"_s));
    const Outcome check = runTool({u"check"_s, file});
    QCOMPARE(check.exitCode, 1);
    QVERIFY2(QString::fromUtf8(check.out).contains(u"360"_s), check.out.constData());
    verifyUnchanged(file, bytes);
}

void TestLedgerTool::outputThatCannotBeWrittenFails_data()
{
    QTest::addColumn<QStringList>("arguments"); // FILE stands for a ledger
    QTest::newRow("count") << QStringList{u"count"_s, u"FILE"_s};
    QTest::newRow("records") << QStringList{u"records"_s, u"FILE"_s};
    QTest::newRow("rows") << QStringList{u"rows"_s, u"FILE"_s};
    QTest::newRow("check") << QStringList{u"check"_s, u"FILE"_s};
    QTest::newRow("export to -") << QStringList{u"export"_s, u"FILE"_s, u"-"_s};
    QTest::newRow("find") << QStringList{u"find"_s, u"FILE"_s};
    QTest::newRow("find as csv") << QStringList{u"find"_s, u"FILE"_s, u"--format"_s, u"csv"_s};
    QTest::newRow("help") << QStringList{u"--help"_s};
}

void TestLedgerTool::outputThatCannotBeWrittenFails()
{
    QFETCH(QStringList, arguments);
    // Every write to /dev/full fails for lack of space. Systems without it skip.
    if (!QFileInfo::exists(u"/dev/full"_s))
        QSKIP("needs /dev/full");
    const QByteArray bytes = ledger(cleanRecords());
    const QString file = writeFixture(u"ledger.dat"_s, bytes);
    arguments.replaceInStrings(QRegularExpression(u"^FILE$"_s), file);
    // Standard output goes to /dev/full, with 120 seconds allowed.
    const Outcome run = runTool(arguments, RunWith{{}, u"/dev/full"_s, 120000});
    QCOMPARE(run.exitCode, 2);
    const QString message = QString::fromUtf8(run.err);
    // The message names standard output and the lack of disk space, so a failed write cannot end
    // silently.
    QVERIFY2(message.contains(u"標準出力"_s) &&
                 message.contains(u"ディスクの空き容量が足りません"_s),
             qPrintable(message));
    verifyUnchanged(file, bytes);
}

// rest bytes of a default record follow three whole ones. answer is what standard input holds when
// repair asks.
void TestLedgerTool::repair_data()
{
    QTest::addColumn<int>("rest"); // bytes after the last whole record
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("answer"); // standard input
    QTest::addColumn<bool>("repaired");
    QTest::addColumn<int>("exitCode");
    // y answers yes, so the fragment is moved aside and exit is 0.
    QTest::newRow("yes") << 150 << QStringList() << QByteArray("y\n") << true << 0;
    // n leaves everything as it was and exits 1.
    QTest::newRow("no") << 150 << QStringList() << QByteArray("n\n") << false << 1;
    // No answer at all counts as no.
    QTest::newRow("no answer") << 150 << QStringList() << QByteArray() << false << 1;
    // --yes asks nothing and repairs a four-byte fragment.
    QTest::newRow("--yes") << 4 << QStringList{u"--yes"_s} << QByteArray() << true << 0;
    // With no fragment there is nothing to move, and exit is 0 without change.
    QTest::newRow("whole file") << 0 << QStringList() << QByteArray("y\n") << false << 0;
}

void TestLedgerTool::repair()
{
    QFETCH(int, rest);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, answer);
    QFETCH(bool, repaired);
    QFETCH(int, exitCode);
    const QByteArray whole = ledger(cleanRecords());
    // The first rest bytes of a default record, as a write cut short would leave them.
    const QByteArray fragment = onDisk(Rec()).left(rest);
    const QString file = writeFixture(u"ledger.dat"_s, whole + fragment);

    // answer is fed on standard input, with 120 seconds allowed.
    const Outcome run =
        runTool(QStringList{u"repair"_s, file} + options, RunWith{answer, {}, 120000});
    QCOMPARE(run.exitCode, exitCode);
    // The name the cut bytes are moved to.
    const QString aside = file + u".fragment-1"_s;
    const QString said = QString::fromUtf8(run.out);
    // A repaired file holds exactly the whole records, and the fragment's bytes sit aside. The
    // output names where they went.
    if (repaired) {
        QCOMPARE(bytesOfExisting(file), whole);
        QCOMPARE(bytesOfExisting(aside), fragment);
        QVERIFY2(said.contains(QDir::toNativeSeparators(aside)), qPrintable(said));
    } else {
        verifyUnchanged(file, whole + fragment);
        QVERIFY(!QFileInfo::exists(aside));
    }
    // The question names the file, its length and the bytes to move, unless --yes skips it.
    if (rest != 0 && options.isEmpty())
        QVERIFY2(said.contains(u"ledger.dat"_s) && said.contains(QString::number(888 + rest)) &&
                     said.contains(QString::number(rest)),
                 qPrintable(said));
    // Counting still rounds as before the repair was offered.
    if (!repaired)
        QCOMPARE(runTool({u"count"_s, file}).out, rest >= 148 ? QByteArray("4\n") : "3\n");
}

// Each row names the path repair is given, the data folder file it leads to, and why the folder is
// in use.
void TestLedgerTool::repairLeavesADataFolderInUseAlone_data()
{
    QTest::addColumn<QString>("named");     // the name repair is given, in the temporary folder
    QTest::addColumn<QString>("file");      // the data folder's file it leads to
    QTest::addColumn<QString>("situation"); // "journal": a write left unfinished; "running"
    QTest::newRow("a write left unfinished beside the data file")
        << u"data/Vandrel01.dat"_s << u"Vandrel01.dat"_s << u"journal"_s;
    QTest::newRow("the data file while Miltona runs")
        << u"data/Vandrel01.dat"_s << u"Vandrel01.dat"_s << u"running"_s;
    QTest::newRow("the history file while Miltona runs")
        << u"data/Vandrel_Bup.dat"_s << u"Vandrel_Bup.dat"_s << u"running"_s;
    QTest::newRow("a link of another name to the data file while Miltona runs")
        << u"elsewhere/ledger.dat"_s << u"Vandrel01.dat"_s << u"running"_s;
    QTest::newRow("a hard link of another name beside the data file while Miltona runs")
        << u"data/copy.dat"_s << u"Vandrel01.dat"_s << u"running, hard link"_s;
}

void TestLedgerTool::repairLeavesADataFolderInUseAlone()
{
    QFETCH(QString, named);
    QFETCH(QString, file);
    QFETCH(QString, situation);
    QVERIFY(QDir(m_dir->path()).mkpath(u"data"_s));
    QVERIFY(QDir(m_dir->path()).mkpath(u"elsewhere"_s));
    // Three records plus ten stray bytes, which repair would cut off if allowed.
    const QByteArray bytes = ledger(cleanRecords()) + QByteArray(10, 'x');
    const QString target = writeFixture(u"data/"_s + file, bytes);
    const QString given = path(named);
    // A hard link shares the file under another name and is made with the system call. The other
    // rows use a symbolic link whenever the names differ.
    if (situation == u"running, hard link"_s)
        QVERIFY(::link(QFile::encodeName(target).constData(),
                       QFile::encodeName(given).constData()) == 0);
    else if (given != target)
        QVERIFY(QFile::link(target, given));
    std::unique_ptr<InstanceLock> running;
    // Takes the data folder's instance lock, as the running application holds it.
    if (situation.startsWith(u"running"_s)) {
        running = std::make_unique<InstanceLock>(DataFolder(path(u"data"_s)));
        QVERIFY(running->tryLock());
    } else {
        // A journal file beside the data file marks a write left unfinished.
        writeFixture(u"data/miltona.journal"_s, QByteArray("MLJ2"));
    }

    // Refused with one line mentioning the application, whatever name leads to the file.
    const Outcome run = runTool({u"repair"_s, given, u"--yes"_s});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(isOneLine(run.err), run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(u"Miltona"_s), run.err.constData());
    verifyUnchanged(target, bytes);
    // No fragment file is made under either the given name or the target's.
    QVERIFY(!QFileInfo::exists(given + u".fragment-1"_s));
    QVERIFY(!QFileInfo::exists(target + u".fragment-1"_s));

    // Once Miltona has ended, the same name repairs the file.
    if (!running)
        return;
    // Releasing the lock lets the same name repair the file, leaving exactly the three records.
    // The journal row returned above.
    running.reset();
    const Outcome after = runTool({u"repair"_s, given, u"--yes"_s});
    QVERIFY2(after.exitCode == 0, after.err.constData());
    QCOMPARE(bytesOfExisting(target), ledger(cleanRecords()));
}

// Each row names the file given to check, what the data folder holds beside it, and one text per
// expected line.
void TestLedgerTool::checkLooksAtTheDataFolder_data()
{
    QTest::addColumn<QString>("checked");   // the file given to check
    QTest::addColumn<QString>("situation"); // what the folder holds beside it
    QTest::addColumn<QStringList>("told"); // one text per line expected; none: 異常はありません
    const QStringList none;
    QTest::newRow("a pair that agrees") << u"Vandrel01.dat"_s << u"agree"_s << none;
    QTest::newRow("the history of a pair that agrees")
        << u"Vandrel_Bup.dat"_s << u"agree"_s << none;
    QTest::newRow("a data file after a year-end renewal")
        << u"Vandrel_Bup.dat"_s << u"no data file"_s << none;
    QTest::newRow("a write left unfinished")
        << u"Vandrel01.dat"_s << u"journal"_s << QStringList{u"miltona.journal"_s};
    QTest::newRow("no history file")
        << u"Vandrel01.dat"_s << u"no history"_s << QStringList{u"Vandrel_Bup.dat"_s};
    QTest::newRow("a history shorter than the data file")
        << u"Vandrel01.dat"_s << u"short history"_s << QStringList{u"少なく"_s};
    QTest::newRow("a record the history holds otherwise")
        << u"Vandrel_Bup.dat"_s << u"differing"_s << QStringList{u"レコード2"_s};
}

void TestLedgerTool::checkLooksAtTheDataFolder()
{
    QFETCH(QString, checked);
    QFETCH(QString, situation);
    QFETCH(QStringList, told);
    QVERIFY(QDir(m_dir->path()).mkpath(u"data"_s));
    // A closed period of one record in the history, then the current three in both files, the
    // third deleted in the data file only.
    std::vector<Rec> current = cleanRecords();
    Rec closed;
    closed.TurnNum = 9; // numbered on, so that the history has no anomaly of its own
    std::vector<Rec> history{closed};
    history.insert(history.end(), current.begin(), current.end());
    // Deleted in the data file after the history was built, so the two files differ there. The
    // agreeing rows expect no report for it.
    current[2].Deleted = 1;
    // history[2] is record 11, the second of the current period, now named otherwise in the
    // history.
    if (situation == u"differing"_s)
        history[2].EntrustName = "Other Name";
    // Keeps only the closed record and record 10, fewer than the data file's three.
    if (situation == u"short history"_s)
        history.resize(2);
    if (situation != u"no data file"_s)
        writeFixture(u"data/Vandrel01.dat"_s, ledger(current));
    if (situation != u"no history"_s)
        writeFixture(u"data/Vandrel_Bup.dat"_s, ledger(history));
    if (situation == u"journal"_s)
        writeFixture(u"data/miltona.journal"_s, QByteArray());

    // check is given one file of the folder and also looks at its neighbours.
    const Outcome run = runTool({u"check"_s, path(u"data/"_s + checked)});
    QCOMPARE(run.err, QByteArray());
    const QStringList reported = lines(run.out);
    if (told.isEmpty()) {
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(reported, QStringList{u"異常はありません。"_s});
        return;
    }
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(reported.size(), told.size());
    for (qsizetype i = 0; i < told.size(); ++i)
        QVERIFY2(reported[i].contains(told[i]), qPrintable(reported[i]));
}

void TestLedgerTool::fileFarPastTheLastRecordIsRefused_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("count") << QStringList{u"count"_s};
    QTest::newRow("check") << QStringList{u"check"_s};
    QTest::newRow("records") << QStringList{u"records"_s};
    QTest::newRow("rows") << QStringList{u"rows"_s};
    QTest::newRow("export") << QStringList{u"export"_s, u"-"_s};
    QTest::newRow("find") << QStringList{u"find"_s};
}

void TestLedgerTool::fileFarPastTheLastRecordIsRefused()
{
    QFETCH(QStringList, command);
    // Two gigabytes that take no room on disk, as a damaged or foreign file can be.
    const QString file = path(u"huge.dat"_s);
    {
        QFile huge(file);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // A 2 GiB file made by resizing, with no bytes written.
        QVERIFY(huge.resize(qint64(2) * 1024 * 1024 * 1024));
    }
    QStringList arguments{command.first(), file};
    arguments << command.mid(1);
    // 30 seconds: the refusal must come from the file's size, not from reading it through.
    const Outcome run = runTool(arguments, RunWith{{}, {}, 30000});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(isOneLine(run.err), run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(u"読み込める大きさ"_s), run.err.constData());
    QCOMPARE(run.out, QByteArray());
}

void TestLedgerTool::exportWarnsOfACutOffRecord_data()
{
    QTest::addColumn<int>("rest"); // bytes of the cut-off record
    QTest::newRow("4 bytes") << 4;
    QTest::newRow("200 bytes") << 200;
}

// A cut record of 4 or 200 bytes. export still writes and exits 0, warning on standard error with
// the same line check prints.
void TestLedgerTool::exportWarnsOfACutOffRecord()
{
    QFETCH(int, rest);
    const QByteArray bytes = ledger(cleanRecords()) + onDisk(Rec()).left(rest);
    const QString file = writeFixture(u"ledger.dat"_s, bytes);
    // check is run first to obtain the reference line.
    const Outcome checked = runTool({u"check"_s, file});
    const Outcome run = runTool({u"export"_s, file, path(u"list.csv"_s)});
    QCOMPARE(run.exitCode, 0);
    // The same words as check uses for it.
    const QString warning = QString::fromUtf8(run.err).trimmed();
    QVERIFY2(warning.contains(u"途切れています"_s), qPrintable(warning));
    // The export's one warning line must be one of check's lines, word for word.
    QVERIFY2(lines(checked.out).contains(warning), qPrintable(QString::fromUtf8(checked.out)));
    QVERIFY(QFileInfo::exists(path(u"list.csv"_s)));
    verifyUnchanged(file, bytes);
}

void TestLedgerTool::nameThatIsNotUtf8IsOpenedAsNamed_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out"); // what standard output starts with
    QTest::newRow("count") << u"count"_s << 0 << QByteArray("3\n");
    QTest::newRow("records") << u"records"_s << 0 << QByteArray("[\n");
    QTest::newRow("rows") << u"rows"_s << 0 << QByteArray("[\n");
    QTest::newRow("check") << u"check"_s << 0 << QByteArray("異常はありません。\n");
    // '-' writes to standard output. The expected start is empty, so any bytes pass.
    QTest::newRow("export to standard output") << u"export -"_s << 0 << QByteArray();
    // The output name is refused too: exit 2, a message mentioning UTF-8, and no file made.
    QTest::newRow("export to a name that is not UTF-8 either")
        << u"export OUT"_s << 2 << QByteArray();
}

void TestLedgerTool::nameThatIsNotUtf8IsOpenedAsNamed()
{
    QFETCH(QString, command);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
#ifndef Q_OS_UNIX
    QSKIP("file names are bytes only on Unix systems");
#else
    // 台帳.dat in code page 932, as an old office disk holds it: not UTF-8.
    const QByteArray folder = QFile::encodeName(m_dir->path());
    // The raw bytes of the name, folder and encoded name joined without decoding.
    const QByteArray name = folder + "/" + hx("91e4929f") + ".dat";
    const QByteArray bytes = ledger(cleanRecords());
    {
        // Created with open on the raw name, since a QString name would be encoded before it
        // reached the system.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }
    // The shell hands the tool the name's very bytes, as a terminal would.
    const QByteArray outName = folder + "/" + hx("88ea9797") + ".csv";
    // QTemporaryDir removes files by names it has decoded, which miss these two.
    const auto removeRawNames = qScopeGuard([&name, &outName] {
        ::unlink(name.constData());
        ::unlink(outName.constData());
    });
    // The first word is the tool's command; a second word OUT or '-' names the output.
    QStringList words = command.split(u' ');
    // The shell gets the names as octal escapes, and printf '%b' turns them back into bytes. The
    // tool thus sees the undecoded names in $1 and $2.
    QString script = u"exec \"$0\" "_s + words.takeFirst() + u" \"$(printf '%b' \"$1\")\""_s;
    if (!words.isEmpty())
        script += words.first() == u"OUT"_s ? u" \"$(printf '%b' \"$2\")\""_s : u" -"_s;
    // Keeps ASCII as it is and writes every other byte, and the backslash, as \0 and three octal
    // digits, the form %b reads.
    const auto escaped = [](const QByteArray& raw) {
        QString text;
        for (const char c : raw)
            text += (uchar(c) < 0x80 && c != '\\') ? QString(QLatin1Char(c))
                                                   : u"\\0%1"_s.arg(uchar(c), 3, 8, QChar(u'0'));
        return text;
    };
    QProcess process;
    // $0 is the tool's path, $1 the ledger name and $2 the output name, all plain ASCII in the
    // arguments.
    process.start(u"/bin/sh"_s, {u"-c"_s, script, QString::fromUtf8(MILTONA_LEDGER_BIN),
                                 escaped(name), escaped(outName)});
    QVERIFY(process.waitForFinished(60000));
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(process.exitCode() == exitCode, err.constData());
    // Standard output must begin as the row expects.
    QVERIFY(process.readAllStandardOutput().startsWith(out));
    if (exitCode == 0) {
        QVERIFY2(err.isEmpty(), err.constData());
    } else {
        QVERIFY2(QString::fromUtf8(err).contains(u"UTF-8"_s), err.constData());
        // The refused output name was not created.
        QVERIFY(::access(outName.constData(), F_OK) != 0);
    }
    // The file is read, never changed.
    struct stat info {};
    // stat on the raw name, since verifyUnchanged takes a decoded one. The input keeps its length.
    QCOMPARE(::stat(name.constData(), &info), 0);
    QCOMPARE(qint64(info.st_size), qint64(bytes.size()));
#endif
}

QTEST_GUILESS_MAIN(TestLedgerTool)
#include "tst_ledgertool.moc"
