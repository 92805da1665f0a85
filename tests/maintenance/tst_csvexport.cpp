/*
 * Tests how CsvExport turns the list grid into code page 932 CSV bytes and writes them to a file.
 * The grid helpers produce the rows: a header row, then rows of record texts or short hand-made
 * rows. lines() and fields() split the output back into fields. The build tests check which rows
 * and columns each Variant keeps, the quoting, and the exact bytes. The write tests check that a
 * file is replaced whole, or left as it was when writing fails. exportRows is tested as build
 * followed by write, where a build failure writes nothing.
 */
#include "core/ledger/ListTexts.h"
#include "core/maintenance/CsvExport.h"
#include "core/store/Cp932.h"
#include "support/CsvHeaderLine.h"
#include "support/FileBytes.h"
#include "support/SampleRecords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Needed so QFETCH can carry the Variant enum through the data-driven test's rows.
Q_DECLARE_METATYPE(CsvExport::Variant)

namespace {

// Sets division {1, 0, 0}, which the live-only test expects to show as "１号". It also blanks the
// remarks to RemarksWidth, so every record exports the same 80 pad spaces.
LedgerRecord record(qint32 turnNum, qint16 deleted, const QString& name)
{
    LedgerRecord r = SampleRecords::record(turnNum, name, deleted);
    r.Devision = {1, 0, 0};
    r.Remarks = LedgerRecord::fixedWidth(QString(), LedgerRecord::RemarksWidth);
    return r;
}

// The list of a ledger of three records, the second deleted, as the grid holds it.
QList<QStringList> threeRecordGrid()
{
    // The header sits at index 0, so each record's grid index equals its number, and the deleted
    // record is grid row 2.
    return {ListTexts::headerTexts(), ListTexts::rowTexts(record(1, 0, u"一"_s)),
            ListTexts::rowTexts(record(2, 1, u"二"_s)), ListTexts::rowTexts(record(3, 0, u"三"_s))};
}

// A grid row of 15 short texts; the deletion column is given separately.
QStringList gridRow(const QString& deleted, const QString& remarks = QString())
{
    // Every other cell stays empty, so a test can predict the whole output line from the turn
    // number, the deletion text and the remarks alone.
    QStringList row(ListTexts::ColumnCount, QString());
    row[ListTexts::TurnNumColumn] = u"7"_s;
    row[ListTexts::DeletedColumn] = deleted;
    row[ListTexts::RemarksColumn] = remarks;
    return row;
}

// The field of a column in a line of the export without deleted records, which has no deletion
// column.
int liveField(ListTexts::ColumnIndex column)
{
    // DeletedColumn is grid column 1, as the header check in withDeletedKeepsEveryRow shows.
    // Columns before it keep their index and later ones move down by one: grid column 5 becomes
    // field 4.
    return column < ListTexts::DeletedColumn ? column : column - 1;
}

// Splits a file into lines at CR LF; the last line must end with CR LF too.
QList<QByteArray> lines(const QByteArray& bytes)
{
    // A file ending in CR LF splits into its lines plus one empty tail, which is taken off and
    // must be empty.
    QList<QByteArray> result = bytes.split('\n');
    // QVERIFY returns from the function it sits in, which cannot be done from a function returning
    // a value. The lambda records the failure and lets the helper carry on.
    [&] {
        QVERIFY2(result.takeLast().isEmpty(), "the last line does not end with CR LF");
    }();
    for (QByteArray& line : result) {
        [&] {
            QVERIFY2(line.endsWith('\r'), "a line ends with LF alone");
        }();
        // Removes the CR that the check above found.
        line.chop(1);
    }
    return result;
}

// The fields of a line whose fields hold no quote and no comma.
QStringList fields(const QByteArray& line)
{
    // Stripping the outer quotes and splitting on the quote-comma-quote sequence only works while
    // no field holds a quote or a comma.
    const QString text = Cp932::decode(line).text;
    [&] {
        QVERIFY(text.startsWith(u'"'));
        QVERIFY(text.endsWith(u'"'));
    }();
    return text.mid(1, text.size() - 2).split(u"\",\""_s);
}

} // namespace

class TestCsvExport final : public QObject {
    Q_OBJECT

private slots:
    // Each slot is run by QTest in declaration order as a separate test function.
    void withDeletedKeepsEveryRow();
    void liveOnlyDropsHeaderDeletedRowsAndColumn();
    void liveOnlyWantsExactZero();
    void liveOnlyWithoutLiveRowIsEmpty();

    void headerLineBytes();
    void handCheckedLineBytes();
    void padSpacesKeptInShiftJis();
    void quotesDoubledCommasKept();
    void emptyCellsAndShortRows();

    void unencodableCharacterFails_data();
    void unencodableCharacterFails();

    void writeCreatesFile();
    void writeReplacesExistingFileWhole();
    void writeEmptyBytesCreatesEmptyFile();
    void writeToMissingFolderFails();
    void failedWriteLeavesExistingFileAlone();

    void exportRowsWritesOrTellsWhy();
};

void TestCsvExport::withDeletedKeepsEveryRow()
{
    // With deleted rows kept, the header and all three records appear, each with all 15 columns.
    const Result<QByteArray> csv =
        CsvExport::build(threeRecordGrid(), CsvExport::Variant::WithDeleted);
    QVERIFY(csv.ok());
    const QList<QByteArray> all = lines(csv.value());
    QCOMPARE(all.size(), 4);
    for (const QByteArray& line : all)
        QCOMPARE(fields(line).size(), 15);

    QCOMPARE(fields(all.at(0)).first(), u"整理番号"_s);
    QCOMPARE(fields(all.at(0)).at(1), u"削除"_s);
    QCOMPARE(fields(all.at(1)).mid(0, 2), (QStringList{u"1"_s, u"0"_s}));
    QCOMPARE(fields(all.at(2)).mid(0, 2), (QStringList{u"2"_s, u"1"_s}));
    QCOMPARE(fields(all.at(3)).mid(0, 2), (QStringList{u"3"_s, u"0"_s}));
    // The name column holds the text padded to 30 characters: one character and 29 spaces. The
    // export keeps the padding.
    QCOMPARE(fields(all.at(2)).at(5), u"二"_s + QString(29, u' '));
}

void TestCsvExport::liveOnlyDropsHeaderDeletedRowsAndColumn()
{
    // The live-only export drops the header (its deletion cell is not "0"), record 2 (flag 1) and
    // the deletion column, leaving 2 lines of 14 fields.
    const Result<QByteArray> csv =
        CsvExport::build(threeRecordGrid(), CsvExport::Variant::LiveOnly);
    QVERIFY(csv.ok());
    const QList<QByteArray> live = lines(csv.value());
    QCOMPARE(live.size(), 2);

    const QStringList first = fields(live.at(0));
    const QStringList third = fields(live.at(1));
    QCOMPARE(first.size(), 14);
    QCOMPARE(third.size(), 14);
    QCOMPARE(first.at(liveField(ListTexts::TurnNumColumn)), u"1"_s);
    QCOMPARE(third.at(liveField(ListTexts::TurnNumColumn)), u"3"_s);
    // The deletion column is gone: the work category follows the reference number directly.
    QCOMPARE(first.at(liveField(ListTexts::DevisionColumn)), u"１号"_s);
    QCOMPARE(first.at(liveField(ListTexts::EntrustNameColumn)), u"一"_s + QString(29, u' '));
    // Record 3's remarks are the 80 pad spaces set by record(), kept untrimmed.
    QCOMPARE(third.at(liveField(ListTexts::RemarksColumn)), QString(80, u' '));
}

void TestCsvExport::liveOnlyWantsExactZero()
{
    // Only the text "0" is live; "00", " 0" or an empty cell are not.
    const QList<QStringList> grid{ListTexts::headerTexts(), gridRow(u"00"_s), gridRow(u" 0"_s),
                                  gridRow(QString()), gridRow(u"0"_s, u"x"_s)};
    // Only the last row survives. The header also fails the exact "0" test, so the whole output is
    // one line: "7", twelve empty fields and "x", 14 fields in all.
    const Result<QByteArray> csv = CsvExport::build(grid, CsvExport::Variant::LiveOnly);
    QVERIFY(csv.ok());
    QCOMPARE(csv.value(), QByteArray("\"7\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
                                     "\"\",\"x\"\r\n"));
}

void TestCsvExport::liveOnlyWithoutLiveRowIsEmpty()
{
    const QList<QStringList> grid{ListTexts::headerTexts(),
                                  ListTexts::rowTexts(record(1, 1, u"一"_s)),
                                  ListTexts::rowTexts(record(2, 1, u"二"_s))};
    const Result<QByteArray> csv = CsvExport::build(grid, CsvExport::Variant::LiveOnly);
    QVERIFY(csv.ok());
    // With no live row there is no header and no line end either, so the result is zero bytes.
    QVERIFY(csv.value().isEmpty());
}

void TestCsvExport::headerLineBytes()
{
    const Result<QByteArray> csv =
        CsvExport::build({ListTexts::headerTexts()}, CsvExport::Variant::WithDeleted);
    QVERIFY(csv.ok());
    // Comparing hex with spaces makes a failure show the differing byte positions rather than raw
    // encoded text.
    QCOMPARE(csv.value().toHex(' '), CsvHeaderLine.toHex(' '));
}

void TestCsvExport::handCheckedLineBytes()
{
    // Characters on which Microsoft's table differs from other Shift_JIS tables, and the
    // half-width ideographic comma of the work category.
    QStringList row(ListTexts::ColumnCount, QString());
    row[ListTexts::TurnNumColumn] = u"-5"_s;
    row[ListTexts::DeletedColumn] = u"0"_s;
    row[ListTexts::DevisionColumn] = u"１､３号"_s;
    row[ListTexts::CorporationColumn] = u"法人"_s;
    row[ListTexts::EntrustAddrColumn] = u"①～－髙￢ﾃ"_s;
    row[ListTexts::ChargeNameColumn] = u"年分 "_s;
    // A single row with no header is exported as is. Its deletion cell is "0", so LiveOnly keeps
    // it and drops that column.
    const Result<QByteArray> csv = CsvExport::build({row}, CsvExport::Variant::LiveOnly);
    QVERIFY(csv.ok());
    const QByteArray expected = QByteArray::fromHex("222d35222c"           // "-5",
                                                    "228250a482528d86222c" // "１､３号",
                                                    "229640906c222c"       // "法人",
                                                    "2287408160817cfbfc81cac3222c" // "①～－髙￢ﾃ",
                                                    "22222c22222c22222c22222c" // four empty fields
                                                    "22222c22222c22222c22222c" // four more
                                                    "22944e95aa20222c"         // "年分 ",
                                                    "2222"                     // empty remarks
                                                    "0d0a");
    QCOMPARE(csv.value().toHex(' '), expected.toHex(' '));
}

void TestCsvExport::padSpacesKeptInShiftJis()
{
    const Result<QByteArray> csv =
        CsvExport::build(threeRecordGrid(), CsvExport::Variant::WithDeleted);
    QVERIFY(csv.ok());
    // 東京都 in 6 bytes followed by the 47 pad spaces of the 50-character field.
    const QByteArray address =
        ",\"" + QByteArray::fromHex("938c8b9e9373") + QByteArray(47, ' ') + "\",";
    // Each of the three records has the address once and the header does not, so exactly 3 matches
    // show the pad spaces are written as single spaces and not trimmed.
    QCOMPARE(csv.value().count(address), 3);
    // The work period keeps the four pad spaces of the unit.
    const QByteArray period =
        ",\"" + QByteArray::fromHex("95bd90ac3135944e338c8e8afa") + QByteArray(4, ' ') + "\",";
    QCOMPARE(csv.value().count(period), 3);
    // The first byte is the opening quote of the first field, so no byte-order mark is written.
    QVERIFY(csv.value().startsWith('"')); // no byte-order mark
}

void TestCsvExport::quotesDoubledCommasKept()
{
    const QList<QStringList> grid{gridRow(u"0"_s, u"a\"b,c \"\""_s)};
    // Traced: a, doubled quote, b, comma, c, space, two quotes doubled to four, then the closing
    // quote. The comma stays inside the quoted field.
    const Result<QByteArray> csv = CsvExport::build(grid, CsvExport::Variant::WithDeleted);
    QVERIFY(csv.ok());
    QVERIFY2(csv.value().endsWith(",\"a\"\"b,c \"\"\"\"\"\r\n"), csv.value().constData());
}

void TestCsvExport::emptyCellsAndShortRows()
{
    // A row with fewer texts than columns is written with empty fields to the end.
    const QList<QStringList> grid{{u"9"_s, u"0"_s}};
    const Result<QByteArray> withDeleted = CsvExport::build(grid, CsvExport::Variant::WithDeleted);
    QVERIFY(withDeleted.ok());
    // Two given texts plus 13 empty quoted fields make the full 15 columns.
    QCOMPARE(withDeleted.value(),
             QByteArray("\"9\",\"0\"") + QByteArray(",\"\"").repeated(13) + "\r\n");
    // An empty grid builds successfully into empty bytes.
    QCOMPARE(CsvExport::build({}, CsvExport::Variant::WithDeleted).value(), QByteArray());
}

void TestCsvExport::unencodableCharacterFails_data()
{
    QTest::addColumn<CsvExport::Variant>("variant");
    QTest::addColumn<bool>("fails");

    // WithDeleted writes the deleted row, so its unencodable remarks make the build fail.
    QTest::newRow("with deleted") << CsvExport::Variant::WithDeleted << true;
    // A deleted row is not written when only live rows are, so its texts cannot fail.
    QTest::newRow("live only") << CsvExport::Variant::LiveOnly << false;
}

void TestCsvExport::unencodableCharacterFails()
{
    QFETCH(CsvExport::Variant, variant);
    QFETCH(bool, fails);

    QList<QStringList> grid = threeRecordGrid();
    grid[2][ListTexts::RemarksColumn] =
        u"caf\u00e9"_s; // é is not in code page 932; row 2 is the deleted record
    // The grid keeps the header at index 0, so the row reported as "2行目" is the grid index of the
    // deleted record.
    const Result<QByteArray> csv = CsvExport::build(grid, variant);
    QCOMPARE(csv.ok(), !fails);
    if (fails) {
        QVERIFY2(csv.reason().contains(u"2行目"_s), qPrintable(csv.reason()));
        // The reason names the offending character in the same form Cp932::describeCharacter gives
        // it.
        QVERIFY2(csv.reason().contains(Cp932::describeCharacter(u"\u00e9")),
                 qPrintable(csv.reason()));
    }
}

void TestCsvExport::writeCreatesFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"台帳"_s); // used as named: no extension is added
    const QByteArray bytes("\"1\",\"x\"\r\n");
    const Status status = CsvExport::write(path, bytes);
    QVERIFY2(status.ok(), qPrintable(status.reason()));
    QCOMPARE(bytesOfExisting(path), bytes);
    // The folder holds only the target afterwards, so no temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"台帳"_s});
}

void TestCsvExport::writeReplacesExistingFileWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"out.csv"_s);
    QVERIFY(writeBytes(path, QByteArray(1000, 'z')));
    const QByteArray bytes("\"2\"\r\n");
    const Status status = CsvExport::write(path, bytes);
    QVERIFY2(status.ok(), qPrintable(status.reason()));
    // 1000 old bytes become 5 new ones, so the old tail must not survive past the new end.
    QCOMPARE(bytesOfExisting(path), bytes);
}

void TestCsvExport::writeEmptyBytesCreatesEmptyFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"empty.csv"_s);
    QVERIFY(writeBytes(path, "old"));
    QVERIFY(CsvExport::write(path, QByteArray()).ok());
    QVERIFY(QFile::exists(path));
    // Empty bytes still replace the old content and leave an existing empty file, not no file.
    QCOMPARE(QFileInfo(path).size(), 0);
}

void TestCsvExport::writeToMissingFolderFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"missing/out.csv"_s);
    const Status status = CsvExport::write(path, "\"1\"\r\n");
    QVERIFY(!status.ok());
    // The reason shows the path with native separators, as a user would see it.
    QVERIFY2(status.reason().contains(QDir::toNativeSeparators(path)), qPrintable(status.reason()));
    QVERIFY(!QFileInfo::exists(dir.filePath(u"missing"_s)));
    // Writing does not create the missing folder, and nothing at all is left in the parent.
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void TestCsvExport::failedWriteLeavesExistingFileAlone()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"out.csv"_s);
    const QByteArray old("\"old\"\r\n");
    QVERIFY(writeBytes(path, old));
    // A folder that refuses new files: the temporary file cannot be made next to the target.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    // The owner may be able to write anyway, for example when running as an administrator, so the
    // test probes before relying on the refusal.
    const bool enforced = !QFile(dir.filePath(u"probe"_s)).open(QIODevice::WriteOnly);
    if (enforced) {
        const Status status = CsvExport::write(path, "\"new\"\r\n");
        QVERIFY(!status.ok());
        QVERIFY2(status.reason().contains(QDir::toNativeSeparators(path)),
                 qPrintable(status.reason()));
    }
    // Write permission comes back before the skip and the final checks, so the temporary folder
    // can be cleaned up.
    QVERIFY(
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (!enforced)
        QSKIP("folder permissions are not enforced for this user");
    QCOMPARE(bytesOfExisting(path), old);
    // The old content survives and no temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"out.csv"_s});
}

void TestCsvExport::exportRowsWritesOrTellsWhy()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"out.csv"_s);
    // Live only: records 1 and 3 reach the file.
    QVERIFY(CsvExport::exportRows(threeRecordGrid(), CsvExport::Variant::LiveOnly, path).ok());
    const QList<QByteArray> written = lines(bytesOfExisting(path));
    QCOMPARE(written.size(), 2);
    QCOMPARE(fields(written[0]).first(), u"1"_s);
    QCOMPARE(fields(written[1]).first(), u"3"_s);

    // Nothing is written when a text cannot be stored; the file keeps what it held.
    QList<QStringList> unencodable = threeRecordGrid();
    // Row 1's column 14 gets a character outside code page 932, so the WithDeleted build fails
    // before any write.
    unencodable[1][14] = u"😀"_s;
    const Status refused =
        CsvExport::exportRows(unencodable, CsvExport::Variant::WithDeleted, path);
    QVERIFY(!refused.ok());
    QVERIFY2(refused.reason().contains(u"1行目"_s), qPrintable(refused.reason()));
    // The file still holds the two live lines from the first export.
    QCOMPARE(lines(bytesOfExisting(path)), written);

    const Status missing = CsvExport::exportRows(threeRecordGrid(), CsvExport::Variant::LiveOnly,
                                                 dir.filePath(u"missing/out.csv"_s));
    QVERIFY(!missing.ok());
    // The reason for the missing folder contains that folder's native path.
    QVERIFY(missing.reason().contains(QDir::toNativeSeparators(dir.filePath(u"missing"_s))));
}

// Runs the tests under a QCoreApplication, without a GUI. The moc include below supplies the
// Q_OBJECT code for the class defined in this file.
QTEST_GUILESS_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
