/*
 * Tests the deletion command. A typed reference number is parsed by typedNumber and then resolved
 * against the ledger bytes by target. The result is one record, a Problem to show, or a Several
 * list from which chosenRecord takes the user's choice after choicePrompt describes the rows.
 * boundsOf is tested on its own, and FileLedgerStore::markDeleted is checked to change only the
 * flag byte of the data file, never the backup. The helpers build ledger bytes from sample
 * records, where a record's 1-based place in the file is what a successful lookup returns.
 */
#include "core/maintenance/Deletion.h"
#include "core/store/FileLedgerStore.h"
#include "core/store/LedgerFile.h"
#include "support/FileBytes.h"
#include "support/SampleRecords.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Lets QFETCH carry the problem kind through the data table.
Q_DECLARE_METATYPE(Deletion::Problem::Kind)

namespace {

// The records' bytes: reference numbers as listed, the (1-based) places in deleted marked.
QByteArray ledgerBytes(const QList<qint64>& numbers, const QList<int>& deleted = {})
{
    // Each sample record's bytes are appended in order. Its name is R plus its 1-based place, and
    // its flag is 1 when that place is listed in deleted.
    QByteArray bytes;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const int n = int(i + 1);
        const Result<QByteArray> record =
            SampleRecords::record(qint32(numbers[i]), u"R%1"_s.arg(n), deleted.contains(n) ? 1 : 0)
                .toBytes();
        bytes += record.value();
    }
    return bytes;
}

// Reference numbers first, first + 1, ... for count records.
QList<qint64> runOn(qint64 first, int count)
{
    QList<qint64> numbers;
    for (int i = 0; i < count; ++i)
        numbers << first + i;
    return numbers;
}

// The record a typed reference number names, or the refusal, or the rows to choose from, as the
// command meets them.
std::variant<qint32, Deletion::Problem, Deletion::Several>
check(const QString& typed, const QList<qint64>& numbers, const QList<int>& deleted)
{
    // The same two steps the command takes: a parse problem is returned as is, and only a parsed
    // number is looked up in the records.
    const std::variant<double, Deletion::Problem> value = Deletion::typedNumber(typed);
    if (const auto* problem = std::get_if<Deletion::Problem>(&value))
        return *problem;
    return Deletion::target(ledgerBytes(numbers, deleted), std::get<double>(value));
}

} // namespace

class TestDeletion final : public QObject {
    Q_OBJECT

private slots:
    void typedReferenceNumber_data();
    void typedReferenceNumber();
    void choosingAmongSeveral_data();
    void choosingAmongSeveral();
    void choicePromptTellsTheRowsApart();
    void boundsAreTheFirstAndTheLastRecord_data();
    void boundsAreTheFirstAndTheLastRecord();
    void writesOnlyTheFlag();
};

void TestDeletion::typedReferenceNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<qint64>>("numbers"); // the data file's reference numbers
    QTest::addColumn<QList<int>>("deleted");    // the records already deleted
    QTest::addColumn<qint32>("record");         // 0: refused; -1: the rows to choose from
    QTest::addColumn<QString>("message");
    QTest::addColumn<Deletion::Problem::Kind>("kind");
    QTest::addColumn<bool>("withIcon");
    QTest::addColumn<QList<qint32>>("rows"); // to choose from

    // The record column encodes the outcome: a positive value is the record deleted, 0 a refusal,
    // and -1 a choice among several rows.
    const auto input = Deletion::Problem::Kind::InputError;
    const auto operation = Deletion::Problem::Kind::OperationError;
    const QString range = u"範囲外の数字が入力されました。"_s;
    const QString first = u"一番目のレコードは削除できません。"_s;
    // A refusal is an input error shown with an icon unless a case says otherwise.
    const auto refused = [&](const char* name, const QString& typed, const QList<qint64>& numbers,
                             const QString& message,
                             Deletion::Problem::Kind kind = Deletion::Problem::Kind::InputError,
                             bool withIcon = true, const QList<int>& deleted = {}) {
        QTest::newRow(name) << typed << numbers << deleted << 0 << message << kind << withIcon
                            << QList<qint32>();
    };
    const auto deletes = [&](const char* name, const QString& typed, const QList<qint64>& numbers,
                             qint32 record, const QList<int>& deleted = {}) {
        QTest::newRow(name) << typed << numbers << deleted << record << QString() << input << true
                            << QList<qint32>();
    };
    const auto chooses = [&](const char* name, const QString& typed, const QList<qint64>& numbers,
                             const QList<qint32>& rows, const QList<int>& deleted = {}) {
        QTest::newRow(name) << typed << numbers << deleted << -1 << QString() << input << true
                            << rows;
    };
    const QList<qint64> ten = runOn(1, 10);

    // Only the empty text is refused without an icon.
    refused("empty (also a cancelled box)", u""_s, ten,
            u"何も入力されていません。\n必ず整理番号を入力して下さい。"_s, input, false);
    refused("blanks only", u"   "_s, ten, u"整理番号に数字以外が入力されました。"_s);
    refused("abc", u"abc"_s, ten, u"整理番号に数字以外が入力されました。"_s);
    refused("-3", u"-3"_s, ten, u"整理番号にマイナス数字が入力されました"_s);
    // The negative check comes before the fraction check, so -2.5 is reported as negative.
    refused("-2.5 is negative first", u"-2.5"_s, ten, u"整理番号にマイナス数字が入力されました"_s);
    refused("2.5", u"2.5"_s, ten, u"整理番号に小数点以下の数字が入力されました。"_s);
    refused("2.05", u"2.05"_s, ten, u"整理番号に小数点以下の数字が入力されました。"_s);
    // A zero fraction is accepted, and surrounding blanks and full-width digits are read as
    // ordinary digits.
    deletes("2.0 is 2", u"2.0"_s, ten, 2);
    deletes("blanks around", u" 7 "_s, ten, 7);
    deletes("full-width digits", u"５"_s, ten, 5);
    // The valid range runs from the first record's number to the last record's: 1 to 10 here.
    refused("0 below the first", u"0"_s, ten, range);
    refused("11 above the last", u"11"_s, ten, range);
    // The first record is refused as an operation error even though its number is in range.
    refused("1 is the first record", u"1"_s, ten, first, operation);
    deletes("10 is the last", u"10"_s, ten, 10);
    refused("101 is the first record", u"101"_s, runOn(101, 10), first, operation);
    // The result is the record's place, not its number: 105 in 101 to 110 is the fifth record.
    deletes("105 of 101..110 is record 5", u"105"_s, runOn(101, 10), 5);
    // Cut to 16 bits, 65537 would read 1 and 65538 would delete record 2.
    refused("65537 is not 1", u"65537"_s, ten, range);
    refused("65538 is not 2", u"65538"_s, ten, range);
    // 32770 in 32760 to 32800 is place 32770 − 32760 + 1 = 11, so no 16-bit cut applies.
    deletes("above 32767 within the list", u"32770"_s, runOn(32760, 41), 11);
    refused("above 32767 past the list", u"32801"_s, runOn(32760, 41), range);

    // A number typed over its proposal: 1 to 4, then 10. Counting from the first record, 5
    // would name record 5 (numbered 10) and 10 a record past the file.
    const QList<qint64> renumbered{1, 2, 3, 4, 10};
    refused("a number no record carries", u"5"_s, renumbered,
            u"整理番号 5 のデータはありません。"_s);
    deletes("the renumbered record by its number", u"10"_s, renumbered, 5);
    refused("past the renumbered one", u"11"_s, renumbered, range);
    // The place of the record carrying the number is returned even when the number breaks the run.
    deletes("a record moved out of the run", u"100"_s, {1, 2, 3, 100, 5}, 4);
    // 10 lies within the bounds 1 to 20 but no record carries it, so the refusal names the number
    // instead of the range.
    refused("a run broken by a larger number", u"10"_s, {1, 2, 3, 4, 20},
            u"整理番号 10 のデータはありません。"_s);

    // Deleted records: named again they stay deleted; a live one of the same number is the one.
    deletes("an already deleted record", u"3"_s, ten, 3, {3});
    // Record 3 (number 5, deleted) is passed over for the live record 4 with the same number.
    deletes("the live one of a deleted and a live", u"5"_s, {1, 2, 5, 5}, 4, {3});
    // The first-record refusal applies even when that record is already deleted.
    refused("the first record, deleted elsewhere", u"1"_s, ten, first, operation, true, {1});

    // Two live records carry the number: the user chooses.
    chooses("two live records", u"5"_s, {1, 2, 5, 5, 6}, {3, 4});
    // The first record can still appear among the rows to choose from.
    chooses("the first record among them", u"5"_s, {5, 2, 5}, {1, 3});
    // Of three records numbered 2, the deleted record 3 is left out of the choice.
    chooses("three of them, one deleted", u"2"_s, {1, 2, 2, 2}, {2, 4}, {3});
}

void TestDeletion::typedReferenceNumber()
{
    QFETCH(QString, typed);
    QFETCH(QList<qint64>, numbers);
    QFETCH(QList<int>, deleted);
    QFETCH(qint32, record);
    QFETCH(QString, message);
    QFETCH(Deletion::Problem::Kind, kind);
    QFETCH(bool, withIcon);
    QFETCH(QList<qint32>, rows);

    const std::variant<qint32, Deletion::Problem, Deletion::Several> result =
        check(typed, numbers, deleted);
    if (const auto* problem = std::get_if<Deletion::Problem>(&result)) {
        QVERIFY2(record == 0, qPrintable(problem->message));
        QCOMPARE(*problem, (Deletion::Problem{message, kind, withIcon}));
    } else if (const auto* several = std::get_if<Deletion::Several>(&result)) {
        QCOMPARE(record, -1);
        QCOMPARE(several->records, rows);
        // The Several keeps the typed number, truncated to an integer when typedNumber parsed it,
        // so the prompt can name it.
        QCOMPARE(several->number, Deletion::typedNumber(typed).index() == 0
                                      ? qint64(std::get<double>(Deletion::typedNumber(typed)))
                                      : 0);
    } else {
        QCOMPARE(std::get<qint32>(result), record);
    }
}

void TestDeletion::choosingAmongSeveral_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint32>("record"); // 0: refused; -1: nothing chosen
    QTest::addColumn<QString>("message");

    const QString which = u"行の番号は 1、3、4 のいずれかを入力して下さい。"_s;
    QTest::newRow("a listed row") << u"3"_s << 3 << QString();
    QTest::newRow("blanks around") << u" 4 "_s << 4 << QString();
    QTest::newRow("left empty") << u""_s << -1 << QString();
    QTest::newRow("a row not listed") << u"2"_s << 0 << which;
    QTest::newRow("past the file") << u"9"_s << 0 << which;
    QTest::newRow("not a number") << u"三"_s << 0 << which;
    QTest::newRow("a fraction") << u"3.5"_s << 0 << which;
    // Row 1 is listed, yet choosing it gets the first-record refusal rather than the list
    // reminder.
    QTest::newRow("the first record") << u"1"_s << 0 << u"一番目のレコードは削除できません。"_s;
}

void TestDeletion::choosingAmongSeveral()
{
    QFETCH(QString, typed);
    QFETCH(qint32, record);
    QFETCH(QString, message);

    // Number 7 is carried by rows 1, 3 and 4.
    const Deletion::Several several{7, {1, 3, 4}};
    // An empty answer gives no value, meaning nothing was chosen. Otherwise the value is either a
    // listed row or a Problem.
    const auto chosen = Deletion::chosenRecord(typed, several);
    if (record == -1) {
        QVERIFY(!chosen);
        return;
    }
    QVERIFY(chosen);
    if (record > 0) {
        QCOMPARE(std::get<qint32>(*chosen), record);
        return;
    }
    QCOMPARE(std::get<Deletion::Problem>(*chosen).message, message);
}

void TestDeletion::choicePromptTellsTheRowsApart()
{
    QByteArray bytes = ledgerBytes({7, 2, 7});
    // The third record's client and date differ from the first's.
    LedgerRecord third = SampleRecords::record(7, u"山田太郎"_s);
    third.DoneMonth = 6;
    third.DoneDay = 2;
    // Records take 296 bytes each here, so this overwrites the third record's slot.
    bytes.replace(2 * 296, 296, third.toBytes().value());
    // The prompt gives the count and, for each listed row, its place, client and date, so two rows
    // with the same number can be told apart.
    QCOMPARE(Deletion::choicePrompt(bytes, Deletion::Several{7, {1, 3}}),
             u"整理番号 7 のデータが 2 件あります。\n"
             u"1行目：R1（平成15年5月28日）\n"
             u"3行目：山田太郎（平成15年6月2日）\n"
             u"削除する行の番号を入力して下さい。"_s);
}

void TestDeletion::boundsAreTheFirstAndTheLastRecord_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<bool>("found");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::newRow("numbers above 16 bits")
        << ledgerBytes({40001, 40002, 40003}) << true << qint64(40001) << qint64(40003);
    QTest::newRow("one record") << ledgerBytes({7}) << true << qint64(7) << qint64(7);
    // Deleted records keep their place, so they bound the numbers all the same.
    QTest::newRow("the last deleted")
        << ledgerBytes({1, 2, 9}, {3}) << true << qint64(1) << qint64(9);
    // The bounds are the first and last records' numbers, not the smallest and largest: 5 and 3
    // here.
    QTest::newRow("not in order") << ledgerBytes({5, 2, 3}) << true << qint64(5) << qint64(3);
    // No records means no bounds.
    QTest::newRow("no record") << QByteArray() << false << qint64(0) << qint64(0);
}

void TestDeletion::boundsAreTheFirstAndTheLastRecord()
{
    QFETCH(QByteArray, records);
    QFETCH(bool, found);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    const std::optional<ReferenceBounds> bounds = Deletion::boundsOf(records);
    QCOMPARE(bounds.has_value(), found);
    if (found)
        QCOMPARE(*bounds, (ReferenceBounds{first, last}));
}

void TestDeletion::writesOnlyTheFlag()
{
    QTemporaryDir dir;
    const DataFolder folder(dir.path());
    const LedgerFile data(folder.dataFile());
    const LedgerFile backup(folder.backupFile());
    for (qint32 n = 1; n <= 3; ++n) {
        QVERIFY(data.write(n, SampleRecords::record(n)).ok());
        QVERIFY(backup.write(n, SampleRecords::record(n)).ok());
    }
    const QByteArray before = bytesOf(data.path());
    const QByteArray history = bytesOf(backup.path());
    const FileLedgerStore store(folder);

    QVERIFY(store.markDeleted(2, ReadMark()).ok());
    QByteArray expected = before;
    // The only change is byte 4 of the second 296-byte record, set to 1. All other bytes,
    // including the backup file, stay the same.
    expected[296 + 4] = '\x01';
    QCOMPARE(bytesOf(data.path()), expected);
    QCOMPARE(bytesOf(backup.path()), history);

    // Deleting it again leaves it deleted and every byte as it was.
    QVERIFY(store.markDeleted(2, ReadMark()).ok());
    QCOMPARE(bytesOf(data.path()), expected);

    // Never a record the file does not have.
    QVERIFY(!store.markDeleted(5, ReadMark()).ok());
    QCOMPARE(bytesOf(data.path()), expected);
}

QTEST_GUILESS_MAIN(TestDeletion)
#include "tst_deletion.moc"
