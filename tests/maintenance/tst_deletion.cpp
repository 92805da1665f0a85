#include "core/maintenance/Deletion.h"
#include "core/store/LedgerStore.h"
#include "support/SampleRecords.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(Deletion::Problem::Kind)

namespace {

// The record number of a typed reference number, or the refusal, as the command meets them.
std::variant<qint32, Deletion::Problem> check(const QString& typed, const ReferenceBounds& bounds,
                                              qint32 count)
{
    const std::variant<double, Deletion::Problem> value = Deletion::typedNumber(typed);
    if (const auto* problem = std::get_if<Deletion::Problem>(&value))
        return *problem;
    return Deletion::recordNumber(std::get<double>(value), bounds, count);
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDeletion final : public QObject {
    Q_OBJECT

private slots:
    void typedReferenceNumber_data();
    void typedReferenceNumber();
    void boundsFromTheDataFile();
    void writesOnlyTheFlag();
};

void TestDeletion::typedReferenceNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint32>("count");
    QTest::addColumn<qint32>("record"); // 0: refused
    QTest::addColumn<QString>("message");
    QTest::addColumn<Deletion::Problem::Kind>("kind");
    QTest::addColumn<bool>("withIcon");

    const auto input = Deletion::Problem::Kind::InputError;
    const auto operation = Deletion::Problem::Kind::OperationError;
    const QString range = u"範囲外の数字が入力されました。"_s;
    const auto refused = [&](const char* name, const QString& typed, qint64 first, qint64 last,
                             qint32 count, const QString& message,
                             Deletion::Problem::Kind kind = Deletion::Problem::Kind::InputError,
                             bool withIcon = true) {
        QTest::newRow(name) << typed << first << last << count << 0 << message << kind << withIcon;
    };
    const auto deletes = [&](const char* name, const QString& typed, qint64 first, qint64 last,
                             qint32 count, qint32 record) {
        QTest::newRow(name) << typed << first << last << count << record << QString() << input
                            << true;
    };

    refused("empty (also a cancelled box)", u""_s, 1, 10, 10,
            u"何も入力されていません。\n必ず整理番号を入力して下さい。"_s, input, false);
    refused("blanks only", u"   "_s, 1, 10, 10, u"整理番号に数字以外が入力されました。"_s);
    refused("abc", u"abc"_s, 1, 10, 10, u"整理番号に数字以外が入力されました。"_s);
    refused("-3", u"-3"_s, 1, 10, 10, u"整理番号にマイナス数字が入力されました"_s);
    refused("-2.5 is negative first", u"-2.5"_s, 1, 10, 10,
            u"整理番号にマイナス数字が入力されました"_s);
    refused("2.5", u"2.5"_s, 1, 10, 10, u"整理番号に小数点以下の数字が入力されました。"_s);
    refused("2.05", u"2.05"_s, 1, 10, 10, u"整理番号に小数点以下の数字が入力されました。"_s);
    deletes("2.0 is 2", u"2.0"_s, 1, 10, 10, 2);
    deletes("blanks around", u" 7 "_s, 1, 10, 10, 7);
    deletes("full-width digits", u"５"_s, 1, 10, 10, 5);
    refused("0 below the first", u"0"_s, 1, 10, 10, range);
    refused("11 above the last", u"11"_s, 1, 10, 10, range);
    refused("1 is the first record", u"1"_s, 1, 10, 10, u"一番目のレコードは削除できません。"_s,
            operation);
    deletes("10 is the last", u"10"_s, 1, 10, 10, 10);
    refused("101 is the first record", u"101"_s, 101, 110, 10,
            u"一番目のレコードは削除できません。"_s, operation);
    deletes("105 of 101..110 is record 5", u"105"_s, 101, 110, 10, 5);
    // Cut to 16 bits, 65537 would read 1 and 65538 would delete record 2.
    refused("65537 is not 1", u"65537"_s, 1, 10, 10, range);
    refused("65538 is not 2", u"65538"_s, 1, 10, 10, range);
    deletes("above 32767 within the list", u"32770"_s, 32760, 32800, 41, 11);
    refused("above 32767 past the list", u"32801"_s, 32760, 32800, 41, range);
    // Numbers that do not run on (1 to 4, then 20): 10 would name a record past the file.
    refused("record past the data file", u"10"_s, 1, 20, 5, range);
}

void TestDeletion::typedReferenceNumber()
{
    QFETCH(QString, typed);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(qint32, count);
    QFETCH(qint32, record);
    QFETCH(QString, message);
    QFETCH(Deletion::Problem::Kind, kind);
    QFETCH(bool, withIcon);

    const std::variant<qint32, Deletion::Problem> result =
        check(typed, ReferenceBounds{first, last}, count);
    if (record > 0) {
        if (const auto* problem = std::get_if<Deletion::Problem>(&result))
            QFAIL(qPrintable(problem->message));
        QCOMPARE(std::get<qint32>(result), record);
        return;
    }
    QVERIFY(std::holds_alternative<Deletion::Problem>(result));
    QCOMPARE(std::get<Deletion::Problem>(result), (Deletion::Problem{message, kind, withIcon}));
}

void TestDeletion::boundsFromTheDataFile()
{
    QTemporaryDir dir;
    const LedgerFile data(dir.filePath(u"Vandrel01.dat"_s));
    for (qint32 n = 1; n <= 3; ++n)
        QVERIFY(data.write(n, SampleRecords::record(40000 + n)).ok());
    const Result<ReferenceBounds> bounds = Deletion::boundsFromFile(data, 3);
    QVERIFY2(bounds.ok(), qPrintable(bounds.reason()));
    QCOMPARE(bounds.value(), (ReferenceBounds{40001, 40003}));

    // A count the file does not reach is reported, not read as zeros.
    QVERIFY(!Deletion::boundsFromFile(data, 4).ok());
    QVERIFY(!Deletion::boundsFromFile(data, 0).ok());
    QVERIFY(!Deletion::boundsFromFile(LedgerFile(dir.filePath(u"missing.dat"_s)), 1).ok());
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
    const LedgerStore store(folder);

    QVERIFY(store.markDeleted(2).ok());
    QByteArray expected = before;
    expected[296 + 4] = '\x01';
    QCOMPARE(bytesOf(data.path()), expected);
    QCOMPARE(bytesOf(backup.path()), history);

    // Deleting it again leaves it deleted and every byte as it was.
    QVERIFY(store.markDeleted(2).ok());
    QCOMPARE(bytesOf(data.path()), expected);

    // Never a record the file does not have.
    QVERIFY(!store.markDeleted(5).ok());
    QCOMPARE(bytesOf(data.path()), expected);
}

QTEST_GUILESS_MAIN(TestDeletion)
#include "tst_deletion.moc"
