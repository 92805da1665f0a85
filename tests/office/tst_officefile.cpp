#include "core/office/OfficeFile.h"
#include "core/office/OfficeRecord.h"
#include "support/FailingDevice.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/NotRegularFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

// Bytes checked by hand against Microsoft's code page 932 table.
const QByteArray TokyoBytes = hex("938C8B9E9373");               // 東京都
const QByteArray CorporationBytes = hex("90C5979D8E6D9640906C"); // 税理士法人
const QByteArray YamadaBytes = hex("8E52936391BE9859");          // 山田太郎
const QByteArray RetiredBytes =
    hex("95BD90AC3136944E338C8E333193FA91DE9045"); // 平成16年3月31日退職

// A tax accountants' corporation for 平成15年1月1日 to 平成15年12月31日 with two accountants,
// the second of whom has retired.
OfficeRecord corporation()
{
    // The address and office name mix code page 932 text with ASCII, so the expected lines join
    // the byte constants with plain text; only names 1 and 2 and retirement text 2 are set.
    OfficeRecord record;
    record.period.PeriodFromYear = 15;
    record.period.PeriodToYear = 15;
    record.period.PeriodFromMonth = 1;
    record.period.PeriodToMonth = 12;
    record.period.PeriodFromDay = 1;
    record.period.PeriodToDay = 31;
    record.OfficeKind = true;
    record.OfficeAddress = u"東京都Chiyoda 1-1"_s;
    record.OfficeName = u"税理士法人 Miltona"_s;
    record.AccountantName[0] = u"山田太郎"_s;
    record.AccountantName[1] = u"Sato Hanako"_s;
    record.RetireText[1] = u"平成16年3月31日退職"_s;
    return record;
}

// Lines 7 to 22 of corporation(), shared by both layouts.
QByteArray corporationLines7To22()
{
    return "#TRUE#\r\n"
           "\"" +
           TokyoBytes +
           "Chiyoda 1-1\"\r\n"
           "\"" +
           CorporationBytes +
           " Miltona\"\r\n"
           "\"" +
           YamadaBytes +
           R"(","Sato Hanako","","","","","","","","","","")"
           "\r\n"
           "\"\"\r\n"
           "\"" +
           RetiredBytes +
           "\"\r\n"
           "\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";
}

// Splits on LF only, so each line keeps its CR, as the checks on "#FALSE#\r" rely on; the empty
// piece after the final LF is dropped, so a 22-line file gives 22 entries.
QList<QByteArray> linesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Sets value index of the file order (7..32: the texts) to text.
void setText(OfficeRecord& record, int index, const QString& text)
{
    // Index 7 is the address, 8 the office name, 9 to 20 AccountantName[0] to [11] and 21 to 32
    // RetireText[0] to [11]. For example, 12 sets AccountantName[3] and 32 sets RetireText[11];
    // callers pass only 7 to 32.
    if (index == 7)
        record.OfficeAddress = text;
    else if (index == 8)
        record.OfficeName = text;
    else if (index < 21)
        record.AccountantName[std::size_t(index - 9)] = text;
    else
        record.RetireText[std::size_t(index - 21)] = text;
}

// The period of corporation() in file order: from-year, to-year, from-month, to-month, from-day,
// to-day.
const std::array<QString, 6> CorporationPeriodTexts = {u"15"_s, u"15"_s, u"1"_s,
                                                       u"12"_s, u"1"_s,  u"31"_s};

} // namespace

class TestOfficeFile final : public QObject {
    Q_OBJECT

private slots:
    void saveWritesTheOfficeLayout();
    void yearEndCopyQuotesThePeriodTexts();
    void individualPracticeKeepsAllTwelveNames();
    void roundTrip_data();
    void roundTrip();
    void readerIgnoresLayout_data();
    void readerIgnoresLayout();
    void malformedFileFails_data();
    void malformedFileFails();
    void missingFileFails();
    void unstorableTextIsRefused_data();
    void unstorableTextIsRefused();
    void unusablePathFails();
    void failedSaveKeepsTheOldFile();
    void everyFailingStepOfASaveKeepsTheOldFile_data();
    void everyFailingStepOfASaveKeepsTheOldFile();
    void readOnlyFolderKeepsTheOldFile();
    void sharedStateTakesPeriodKindAndNames();
    void specialFilesAreRefused_data();
    void specialFilesAreRefused();
};

void TestOfficeFile::saveWritesTheOfficeLayout()
{
    // The ordinary save writes the six period values as bare integers, unlike the year-end copy.
    const QByteArray expected = "15\r\n15\r\n1\r\n12\r\n1\r\n31\r\n" + corporationLines7To22();
    QCOMPARE(linesOf(expected).size(), OfficeFile::LineCount);
    QCOMPARE(linesOf(expected).at(9).count(','), 11);

    const Result<QByteArray> bytes = OfficeFile::saveBytes(corporation());
    QVERIFY2(bytes.ok(), qPrintable(bytes.reason()));
    QCOMPARE(bytes.value(), expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"OfficeReg.csv"_s);
    // save must write the same bytes saveBytes returns, and load must give back an equal record.
    const Status saved = OfficeFile::save(path, corporation());
    QVERIFY2(saved.ok(), qPrintable(saved.reason()));
    QCOMPARE(bytesOf(path), expected);

    const Result<OfficeRecord> loaded = OfficeFile::load(path);
    QVERIFY2(loaded.ok(), qPrintable(loaded.reason()));
    QCOMPARE(loaded.value(), corporation());
}

void TestOfficeFile::yearEndCopyQuotesThePeriodTexts()
{
    // "15.0" is written as given; the copy does not normalise the texts.
    const std::array<QString, 6> texts = {u"15.0"_s, u"15"_s, u"1"_s, u"12"_s, u"1"_s, u"31"_s};
    const QByteArray expected =
        "\"15.0\"\r\n\"15\"\r\n\"1\"\r\n\"12\"\r\n\"1\"\r\n\"31\"\r\n" + corporationLines7To22();

    // The copy takes the period from the texts alone, whatever the record holds.
    OfficeRecord record = corporation();
    // A from-year of 99 in the record must not reach the file, because the copy's period comes
    // from texts.
    record.period.PeriodFromYear = 99;
    const Result<QByteArray> bytes = OfficeFile::yearEndCopyBytes(texts, record);
    QVERIFY2(bytes.ok(), qPrintable(bytes.reason()));
    QCOMPARE(bytes.value(), expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"copy.csv"_s);
    const Status saved = OfficeFile::saveYearEndCopy(path, texts, record);
    QVERIFY2(saved.ok(), qPrintable(saved.reason()));
    QCOMPARE(bytesOf(path), expected);

    const Result<OfficeRecord> loaded = OfficeFile::load(path);
    QVERIFY2(loaded.ok(), qPrintable(loaded.reason()));
    // The reader takes the quoted "15.0" as the integer 15, so the loaded record equals
    // corporation().
    QCOMPARE(loaded.value().period.PeriodFromYear, qint16(15));
    QCOMPARE(loaded.value(), corporation());
}

void TestOfficeFile::individualPracticeKeepsAllTwelveNames()
{
    OfficeRecord record = corporation();
    record.OfficeKind = false;
    record.AccountantName[8] = u"I"_s;
    record.AccountantName[9] = u"J"_s;
    record.AccountantName[10] = u"K"_s;
    record.AccountantName[11] = u"L"_s;

    const Result<QByteArray> bytes = OfficeFile::saveBytes(record);
    QVERIFY2(bytes.ok(), qPrintable(bytes.reason()));
    const QList<QByteArray> lines = linesOf(bytes.value());
    QCOMPARE(lines.size(), OfficeFile::LineCount);
    QCOMPARE(lines.at(6), QByteArray("#FALSE#\r"));
    QCOMPARE(lines.at(9), "\"" + YamadaBytes +
                              R"(","Sato Hanako","","","","","","","I","J","K","L")"
                              "\r");

    const Result<OfficeRecord> parsed = OfficeFile::parse(bytes.value());
    QVERIFY2(parsed.ok(), qPrintable(parsed.reason()));
    QCOMPARE(parsed.value(), record);
}

void TestOfficeFile::roundTrip_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");

    // Each row puts one text at a file-order index; the rest of the record stays as corporation()
    // with name 2 cleared.
    QTest::newRow("comma in a name") << 9 << u"Yamada, Taro"_s;
    QTest::newRow("comma in the address") << 7 << u"東京都,千代田区"_s;
    QTest::newRow("name in slot 12 only") << 20 << u"最後の税理士"_s;
    QTest::newRow("Microsoft-only characters") << 12 << u"髙橋～－①￢ﾃ､･"_s;
    QTest::newRow("spaces around a name") << 10 << u"  山田　太郎  "_s;
    // The line break stays inside the quoted value, so the file gains one physical line per LF, as
    // the line count check below allows.
    QTest::newRow("line break in a retirement text") << 32 << u"平成16年\r\n退職"_s;
    // Quoted, this text must come back as a text, not as the Boolean kind.
    QTest::newRow("looks like a Boolean") << 8 << u"#TRUE#"_s;
    QTest::newRow("empty office name") << 8 << QString();
}

void TestOfficeFile::roundTrip()
{
    QFETCH(int, index);
    QFETCH(QString, text);

    OfficeRecord record = corporation();
    // The smallest and largest 16-bit values also pass through the saved period.
    record.period.PeriodFromYear = -32768;
    record.period.PeriodToYear = 32767;
    record.AccountantName[1].clear();
    setText(record, index, text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"OfficeReg.csv"_s);
    const Status saved = OfficeFile::save(path, record);
    QVERIFY2(saved.ok(), qPrintable(saved.reason()));
    QCOMPARE(linesOf(bytesOf(path)).size(),
             OfficeFile::LineCount + int(text.count(QLatin1Char('\n'))));

    const Result<OfficeRecord> loaded = OfficeFile::load(path);
    QVERIFY2(loaded.ok(), qPrintable(loaded.reason()));
    QCOMPARE(loaded.value(), record);
}

void TestOfficeFile::readerIgnoresLayout_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray lines8To22 = "\"Addr\"\r\n\"Office\"\r\n"
                                  R"("A","B","","","","","","","","","","")"
                                  "\r\n"
                                  "\"R1\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
                                  "\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";
    // A valid layout that each row changes in one way; every row must parse to the same record.
    const QByteArray standard = "15\r\n16\r\n4\r\n3\r\n1\r\n31\r\n#FALSE#\r\n" + lines8To22;

    QTest::newRow("as written") << standard;
    QTest::newRow("lone LF") << QByteArray(standard).replace("\r\n", "\n");
    QTest::newRow("lone CR") << QByteArray(standard).replace("\r\n", "\r");
    QTest::newRow("no line end at the end") << standard.chopped(2);
    QTest::newRow("content after the last value")
        << standard + "\"extra\",\"values\"\r\n#TRUE#\r\n";
    // Every line end but the last becomes a comma, so all 32 values sit on one line and are still
    // read in order.
    QTest::newRow("one line, commas only")
        << QByteArray(standard).replace("\r\n", ",").chopped(1) + "\r\n";
    QTest::newRow("spaces before values and after bare ones")
        << QByteArray("  15  \r\n 16\r\n4 \r\n3\r\n1\r\n31\r\n   #FALSE#  \r\n"
                      "  \"Addr\"\r\n\"Office\"\r\n"
                      R"("A",   "B","","","","","","","","","","")"
                      "\r\n"
                      "\"R1\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
                      "\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
    // Anything after a value's closing quote up to the next comma or line end is skipped.
    QTest::newRow("rest after a closing quote skipped")
        << QByteArray("15\r\n16\r\n4\r\n3\r\n1\r\n31\r\n#FALSE#\r\n"
                      "\"Addr\"xyz\r\n\"Office\" \"tail\r\n"
                      R"("A"q,"B","","","","","","","","","","")"
                      "\r\n"
                      "\"R1\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
                      "\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
    QTest::newRow("quoted integers and bare texts") << QByteArray(
        "\"15.0\"\r\n\"16\"\r\n\"4\"\r\n\"3\"\r\n\"1\"\r\n\"31\"\r\n#FALSE#\r\n"
        "Addr\r\nOffice\r\nA,B,,,,,,,,,,\r\nR1\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    // Halves are rounded to even: 16.5 gives 16 and 3.5 gives 4, which is what the expected
    // to-year and from-month hold.
    QTest::newRow("halves of integers to even")
        << "15\r\n16.5\r\n3.5\r\n3\r\n1\r\n31\r\n#FALSE#\r\n" + lines8To22;
}

void TestOfficeFile::readerIgnoresLayout()
{
    QFETCH(QByteArray, bytes);

    // Fields the bytes do not set keep their default values, and the parsed record must match them
    // too.
    OfficeRecord expected;
    expected.period.PeriodFromYear = 15;
    expected.period.PeriodToYear = 16;
    expected.period.PeriodFromMonth = 4;
    expected.period.PeriodToMonth = 3;
    expected.period.PeriodFromDay = 1;
    expected.period.PeriodToDay = 31;
    expected.OfficeKind = false;
    expected.OfficeAddress = u"Addr"_s;
    expected.OfficeName = u"Office"_s;
    expected.AccountantName[0] = u"A"_s;
    expected.AccountantName[1] = u"B"_s;
    expected.RetireText[0] = u"R1"_s;

    const Result<OfficeRecord> parsed = OfficeFile::parse(bytes);
    QVERIFY2(parsed.ok(), qPrintable(parsed.reason()));
    QCOMPARE(parsed.value(), expected);
}

void TestOfficeFile::malformedFileFails_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("field");

    // The valid bytes that most rows change; lines keep their CR, so rebuilt files keep CR LF line
    // ends.
    const QByteArray good = OfficeFile::saveBytes(corporation()).value();
    const QList<QByteArray> lines = linesOf(good);
    // The first count lines, each with its CR and LF restored.
    const auto firstLines = [&](int count) {
        QByteArray bytes;
        for (int i = 0; i < count; ++i)
            bytes += lines.at(i) + '\n';
        return bytes;
    };
    // Replaces the line with the 1-based number, adds back its CR, and rejoins with LF and a final
    // LF.
    const auto withLine = [&](int number, const QByteArray& replacement) {
        QList<QByteArray> changed = lines;
        changed[number - 1] = replacement + '\r';
        return changed.join('\n') + '\n';
    };

    QTest::newRow("empty file") << QByteArray() << 1 << u"期間の開始年"_s;
    QTest::newRow("truncated after line 10") << firstLines(10) << 11 << u"退職日1"_s;
    QTest::newRow("truncated in line 10")
        << firstLines(9) + "\"A\",\"B\",\"C\"" << 10 << u"税理士名4"_s;
    QTest::newRow("text for the from-month") << withLine(3, "abc") << 3 << u"期間の開始月"_s;
    QTest::newRow("quoted text for the to-day")
        << withLine(6, "\"thirty\"") << 6 << u"期間の終了日"_s;
    QTest::newRow("empty to-year") << withLine(2, "") << 2 << u"期間の終了年"_s;
    QTest::newRow("#MAYBE# as the kind") << withLine(7, "#MAYBE#") << 7 << u"事務所の種別"_s;
    // 40000 does not fit the 16-bit period fields.
    QTest::newRow("40000 as the from-year") << withLine(1, "40000") << 1 << u"期間の開始年"_s;
    QTest::newRow("unclosed quote") << withLine(22, "\"R12") << 22 << u"退職日12"_s;
    QTest::newRow("not code page 932") << withLine(8, "\"A\xFD\"") << 8 << u"事務所所在地"_s;
    // A value too many on a line would move every later value into the next field.
    QTest::newRow("two values on line 1") << withLine(1, "15,16") << 1 << u"期間の開始年"_s;
    QTest::newRow("an extra value after the address")
        << withLine(8, "\"Addr\",\"extra\"") << 8 << u"事務所所在地"_s;
    QTest::newRow("thirteen names on line 10")
        << withLine(10, lines.at(9).chopped(1) + ",\"N13\"") << 10 << u"税理士名12"_s;
    QTest::newRow("a value after the last retirement text")
        << withLine(22, "\"R12\",\"x\"") << 22 << u"退職日12"_s;
}

void TestOfficeFile::malformedFileFails()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, field);

    // Reasons give the line as its number followed by 行目.
    const QString where = QString::number(line) + u"行目"_s;
    const Result<OfficeRecord> parsed = OfficeFile::parse(bytes);
    QVERIFY(!parsed.ok());
    QVERIFY2(parsed.reason().contains(where), qPrintable(parsed.reason()));
    QVERIFY2(parsed.reason().contains(field), qPrintable(parsed.reason()));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"OfficeReg.csv"_s);
    QVERIFY(writeBytes(path, bytes));
    // load gives the same failure and adds the file's name to the reason.
    const Result<OfficeRecord> loaded = OfficeFile::load(path);
    QVERIFY(!loaded.ok());
    QVERIFY2(loaded.reason().contains(where), qPrintable(loaded.reason()));
    QVERIFY2(loaded.reason().contains(u"OfficeReg.csv"_s), qPrintable(loaded.reason()));
}

void TestOfficeFile::missingFileFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder does not exist; the reason must still name the file.
    const Result<OfficeRecord> loaded = OfficeFile::load(dir.filePath(u"Vandrel/OfficeReg.csv"_s));
    QVERIFY(!loaded.ok());
    QVERIFY2(loaded.reason().contains(u"OfficeReg.csv"_s), qPrintable(loaded.reason()));
}

void TestOfficeFile::unstorableTextIsRefused_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("detail");

    // For quotes the reason must contain the quote itself; for other characters, their U+ code
    // point.
    const QString quote = u"\""_s;
    QTest::newRow("quote in the address") << 7 << u"東京都\"1-1\""_s << u"事務所所在地"_s << quote;
    QTest::newRow("quote in the office name")
        << 8 << u"\"Miltona\""_s << u"法人名・事務所名"_s << quote;
    QTest::newRow("quote in name 3") << 11 << u"Ya\"mada"_s << u"税理士名3"_s << quote;
    QTest::newRow("quote in retirement 12") << 32 << u"\""_s << u"退職日12"_s << quote;
    QTest::newRow("Hangul in name 5") << 13 << u"김한"_s << u"税理士名5"_s << u"U+AE40"_s;
    // U+1F600 lies beyond 16 bits, so the reason must give the whole code point, not one half of a
    // UTF-16 pair.
    QTest::newRow("emoji in retirement 1") << 21 << u"退職😀"_s << u"退職日1"_s << u"U+1F600"_s;
    // Only the year-end copy writes the period as texts.
    QTest::newRow("quote in the from-year text") << 0 << u"15\""_s << u"期間の開始年"_s << quote;
    QTest::newRow("Hangul in the to-day text") << 5 << u"3한"_s << u"期間の終了日"_s << u"U+D55C"_s;
}

void TestOfficeFile::unstorableTextIsRefused()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QString, detail);

    OfficeRecord record = corporation();
    std::array<QString, 6> periodTexts = CorporationPeriodTexts;
    // Indices below 6 change a period text, which only the year-end copy writes; other indices
    // change the record, which every save writes.
    if (index < 6)
        periodTexts[std::size_t(index)] = text;
    else
        setText(record, index, text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray old = "old content\r\n";
    const QString existing = dir.filePath(u"OfficeReg.csv"_s);
    QVERIFY(writeBytes(existing, old));
    const QString fresh = dir.filePath(u"copy.csv"_s);

    std::vector<Status> failures;
    // Only a record text makes checkTexts, saveBytes and save fail; a bad period text leaves them
    // working.
    if (index >= 6) {
        QVERIFY(!OfficeFile::checkTexts(record).ok());
        QVERIFY(!OfficeFile::saveBytes(record).ok());
        failures.push_back(OfficeFile::save(existing, record));
        failures.push_back(OfficeFile::save(fresh, record));
    }
    QVERIFY(!OfficeFile::yearEndCopyBytes(periodTexts, record).ok());
    failures.push_back(OfficeFile::saveYearEndCopy(existing, periodTexts, record));
    failures.push_back(OfficeFile::saveYearEndCopy(fresh, periodTexts, record));

    // Every failed save names the field and the character that could not be stored.
    for (const Status& status : failures) {
        QVERIFY(!status.ok());
        QVERIFY2(status.reason().contains(field), qPrintable(status.reason()));
        QVERIFY2(status.reason().contains(detail), qPrintable(status.reason()));
    }
    // Neither the existing file nor the folder is changed: the old bytes stay, the new name is not
    // created and no other file is left behind.
    QCOMPARE(bytesOf(existing), old);
    QVERIFY(!QFileInfo::exists(fresh));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"OfficeReg.csv"_s});
}

void TestOfficeFile::unusablePathFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // A folder where the file should be.
    QVERIFY(QDir(dir.path()).mkdir(u"blocked"_s));
    // A folder where the file should go makes save fail with a reason naming it.
    Status status = OfficeFile::save(dir.filePath(u"blocked"_s), corporation());
    QVERIFY(!status.ok());
    QVERIFY2(status.reason().contains(u"blocked"_s), qPrintable(status.reason()));

    // A path below a plain file.
    QVERIFY(writeBytes(dir.filePath(u"plain"_s), "x"));
    // A path below a plain file cannot be created; the reason names the file.
    status = OfficeFile::saveYearEndCopy(dir.filePath(u"plain/copy.csv"_s), CorporationPeriodTexts,
                                         corporation());
    QVERIFY(!status.ok());
    QVERIFY2(status.reason().contains(u"copy.csv"_s), qPrintable(status.reason()));
}

void TestOfficeFile::failedSaveKeepsTheOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"OfficeReg.csv"_s);
    const QByteArray old = "15\r\n16\r\nold file\r\n";
    QVERIFY(writeBytes(path, old));

#ifdef Q_OS_UNIX
    // The disk fills up in the middle of the new content: a limit on the size of files the
    // process writes stops the write after 64 bytes, whoever runs the test.
    Status saved = Status::success();
    Status copied = Status::success();
    {
        // The limit holds only inside this block, so the file reads and listing below are not
        // limited.
        const FileSizeLimit limit(64);
        QVERIFY(limit.active());
        saved = OfficeFile::save(path, corporation());
        copied = OfficeFile::saveYearEndCopy(path, CorporationPeriodTexts, corporation());
    }

    // Both kinds of save fail with the too-large reason, and the old file keeps its bytes with no
    // partial file left.
    QVERIFY(!saved.ok());
    QVERIFY2(saved.reason().contains(u"OfficeReg.csv"_s), qPrintable(saved.reason()));
    QVERIFY2(saved.reason().contains(u"ファイルが大きすぎます"_s), qPrintable(saved.reason()));
    QVERIFY(!copied.ok());
    QCOMPARE(bytesOf(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"OfficeReg.csv"_s});
#else
    QSKIP("Needs a limit on the size of written files.");
#endif
}

void TestOfficeFile::everyFailingStepOfASaveKeepsTheOldFile_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("error");

    // The steps of a save that goes through: the new file's bytes reach the disk before it
    // takes the old one's name.
    QTemporaryDir dir;
    // A first save that goes through is run under a FailingDevice that records the kinds of steps
    // taken.
    QList<FailingDevice::Kind> kinds;
    {
        const FailingDevice device;
        QVERIFY(OfficeFile::save(dir.filePath(u"OfficeReg.csv"_s), corporation()).ok());
        kinds = device.kinds();
    }
    const qsizetype synced = kinds.indexOf(FailingDevice::Kind::Sync);
    // The new file must be synced before it is renamed over the old one, or a crash could leave a
    // short file under the office file's name.
    QVERIFY2(synced >= 0 && synced < kinds.indexOf(FailingDevice::Kind::Rename),
             "the new office file is not synced before it takes the old one's name");
    // One row for each recorded step, each with EIO and with ENOSPC.
    for (int step = 0; step < kinds.size(); ++step) {
        for (const int error : {EIO, ENOSPC})
            QTest::addRow("step %d (%d), %s", step, int(kinds[step]),
                          error == EIO ? "EIO" : "ENOSPC")
                << step << error;
    }
}

void TestOfficeFile::everyFailingStepOfASaveKeepsTheOldFile()
{
    QFETCH(int, step);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"OfficeReg.csv"_s);
    const QByteArray old = "15\r\n16\r\nold file\r\n";
    QVERIFY(writeBytes(path, old));

    Status saved = Status::success();
    {
        // The device's plan is built from this row's step and error, and lasts only for this
        // block.
        const FailingDevice device(FailingDevice::Plan{step, 0, error, false});
        saved = OfficeFile::save(path, corporation());
    }

    // A failure is told with its reason; the file is the old one or, when only the folder
    // could not be synced after the rename, the new one whole.
    QVERIFY(!saved.ok());
    // EIO and ENOSPC each give their own reason.
    QVERIFY2(saved.reason().contains(error == EIO ? u"ディスクの読み書きでエラーが発生しました"_s
                                                  : u"ディスクの空き容量が足りません"_s),
             qPrintable(saved.reason()));
    const QByteArray now = bytesOf(path);
    // A failure after the rename may leave the complete new file, and any other failure leaves the
    // old one; the listing check makes sure no temporary file is left behind.
    QVERIFY(now == old || now == OfficeFile::saveBytes(corporation()).value());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"OfficeReg.csv"_s});
}

void TestOfficeFile::readOnlyFolderKeepsTheOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray old = "15\r\n16\r\nold file\r\n";
    const QString folder = dir.filePath(u"locked"_s);
    QVERIFY(QDir(dir.path()).mkdir(u"locked"_s));
    const QString lockedPath = folder + u"/OfficeReg.csv"_s;
    QVERIFY(writeBytes(lockedPath, old));
    // Both the file and its folder are made read-only for their owner.
    QFile::setPermissions(lockedPath, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadUser | QFileDevice::ExeUser);
    // Opening a probe file shows whether the folder really refuses writes, which it does not for
    // the super-user.
    const bool folderRefuses = !QFile(folder + u"/probe"_s).open(QIODevice::WriteOnly);
    const Status lockedSave = OfficeFile::save(lockedPath, corporation());
    // Write permission is restored before any skip or failing check, so the temporary directory
    // can still be removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                      QFileDevice::WriteUser | QFileDevice::ExeUser);
    if (!folderRefuses)
        QSKIP("The super-user writes into a read-only folder all the same.");
    QVERIFY(!lockedSave.ok());
    QVERIFY2(lockedSave.reason().contains(u"OfficeReg.csv"_s), qPrintable(lockedSave.reason()));
    QCOMPARE(bytesOf(lockedPath), old);
}

void TestOfficeFile::sharedStateTakesPeriodKindAndNames()
{
    OfficeRecord record = corporation();
    record.period.PeriodFromYear = 11;
    record.period.PeriodToYear = 12;
    record.period.PeriodFromMonth = 3;
    record.period.PeriodToMonth = 4;
    record.period.PeriodFromDay = 5;
    record.period.PeriodToDay = 6;
    record.AccountantName[11] = u"L"_s;

    SharedState state;
    state.OfficeKind = false;
    state.RetireFlag[2] = true;
    // applyTo copies the period, the kind and the names into the state; RetireFlag[2] is set
    // beforehand and must keep its value.
    record.applyTo(state);

    QCOMPARE(state.period.PeriodFromYear, qint16(11));
    QCOMPARE(state.period.PeriodToYear, qint16(12));
    QCOMPARE(state.period.PeriodFromMonth, qint16(3));
    QCOMPARE(state.period.PeriodToMonth, qint16(4));
    QCOMPARE(state.period.PeriodFromDay, qint16(5));
    QCOMPARE(state.period.PeriodToDay, qint16(6));
    QCOMPARE(state.OfficeKind, true);
    QCOMPARE(state.AccountantName, record.AccountantName);
    QCOMPARE(state.RetireFlag[2], true);
}

void TestOfficeFile::specialFilesAreRefused_data()
{
    NotRegularFiles::addRows();
}

void TestOfficeFile::specialFilesAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"OfficeReg.csv"_s);
    // NotRegularFiles makes something other than a regular file at the path, of the row's kind, or
    // the row is skipped.
    if (!NotRegularFiles::make(kind, path))
        QSKIP("this system cannot make it");
    // The reasons are held by a shared pointer captured by value, so the lambda and the test share
    // one list.
    const auto reasons = std::make_shared<QStringList>();
    const bool returned = NotRegularFiles::returnsWithin([path, reasons] {
        *reasons
            << OfficeFile::load(path).reason() << OfficeFile::save(path, corporation()).reason()
            << OfficeFile::saveYearEndCopy(path, CorporationPeriodTexts, corporation()).reason();
    });
    // The three calls must all return in time; waiting on a pipe or device would fail here.
    QVERIFY2(returned, "the office file waited on what lies at its path");
    for (const QString& reason : std::as_const(*reasons))
        QVERIFY2(reason.contains(u"OfficeReg.csv"_s) && reason.contains(named), qPrintable(reason));
    // Never replaced by a file.
    if (kind != u"loop"_s)
        QVERIFY(!QFileInfo(path).isFile());
}

QTEST_GUILESS_MAIN(TestOfficeFile)
#include "tst_officefile.moc"
