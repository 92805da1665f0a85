/*
 * Tests RecordHistory, which reads a list of change entries. It picks the entries that touched one
 * record in the data file, the history file, or a year file named by a renewal's digest. It also
 * lists which fields differ between two record images, along with their captions, and checks a
 * file's records against the last after image each record has in the history. Entries are built
 * directly, with only the fields these functions read and no chaining or digests, so results can
 * be compared as lists of sequence numbers.
 */
#include "core/history/RecordHistory.h"
#include "core/store/LedgerRecord.h"
#include "support/SampleRecords.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

using K = ChangeEntry::Kind;
using F = ChangeEntry::File;

QByteArray bytesOf(const LedgerRecord& record)
{
    return record.toBytes().value();
}

// Sets only kind, file, record, after and sequence; every other field keeps its default.
ChangeEntry entry(K kind, F file, qint32 record, QByteArray after, quint32 sequence)
{
    ChangeEntry e;
    e.kind = kind;
    e.file = file;
    e.record = record;
    e.after = std::move(after);
    e.sequence = sequence;
    return e;
}

// A renewal needs only the digest of the year file it closed and its sequence number.
ChangeEntry renewal(char digestByte, quint32 sequence)
{
    ChangeEntry e;
    e.kind = K::Renewal;
    e.yearFileDigest = QByteArray(32, digestByte);
    e.sequence = sequence;
    return e;
}

QList<quint32> sequences(const QList<ChangeEntry>& entries)
{
    QList<quint32> numbers;
    for (const ChangeEntry& e : entries)
        numbers << e.sequence;
    return numbers;
}

// Two periods: record 1 and 2 of the first (closed into the year file 'A'), record 1 of the
// second, and the history file's records 1 to 3 that hold them all.
QList<ChangeEntry> twoPeriods()
{
    // Every entry carries the same record image, because these tests look only at which entries
    // are chosen.
    const QByteArray r = bytesOf(SampleRecords::record());
    return {
        entry(K::Registration, F::Data, 1, r, 1), entry(K::Registration, F::History, 1, r, 2),
        entry(K::Registration, F::Data, 2, r, 3), entry(K::Registration, F::History, 2, r, 4),
        entry(K::Amendment, F::Data, 1, r, 5),    entry(K::Amendment, F::History, 1, r, 6),
        entry(K::Deletion, F::Data, 2, r, 7),     renewal('A', 8),
        entry(K::Registration, F::Data, 1, r, 9), entry(K::Registration, F::History, 3, r, 10),
        entry(K::Restoration, F::Data, 1, r, 11),
    };
}

} // namespace

class TestRecordHistory final : public QObject {
    Q_OBJECT

private slots:
    void entriesOfARecord_data();
    void entriesOfARecord();
    void changedFields_data();
    void changedFields();
    void captions();
    void compareWithFile();
};

void TestRecordHistory::entriesOfARecord_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<QByteArray>("yearDigest");
    QTest::addColumn<int>("record");
    QTest::addColumn<QList<quint32>>("expected");

    // The file is passed as an int column so ChangeEntry::File needs no metatype registration.
    const int data = int(F::Data);
    const int history = int(F::History);
    const int year = int(F::Year);
    // For the current data file, only entries after the renewal count. Record 2's entries (3 and
    // 7) come before it, so record 2 has none.
    QTest::newRow("data file now, record 1") << data << QByteArray() << 1 << QList<quint32>{9, 11};
    QTest::newRow("data file now, record 2") << data << QByteArray() << 2 << QList<quint32>{};
    // History-file entries are not split by the renewal: record 1 has sequences 2 and 6.
    QTest::newRow("history file, record 1") << history << QByteArray() << 1 << QList<quint32>{2, 6};
    QTest::newRow("history file, record 3") << history << QByteArray() << 3 << QList<quint32>{10};
    // A year file gets the data-file entries made before the renewal whose digest it matches, here
    // sequences 1 and 5.
    QTest::newRow("year file A, record 1")
        << year << QByteArray(32, 'A') << 1 << QList<quint32>{1, 5};
    QTest::newRow("year file A, record 2")
        << year << QByteArray(32, 'A') << 2 << QList<quint32>{3, 7};
    // A digest that no renewal carries, or an empty digest, selects nothing.
    QTest::newRow("a year file no renewal named")
        << year << QByteArray(32, 'B') << 1 << QList<quint32>{};
    QTest::newRow("no digest") << year << QByteArray() << 1 << QList<quint32>{};
}

void TestRecordHistory::entriesOfARecord()
{
    QFETCH(int, file);
    QFETCH(QByteArray, yearDigest);
    QFETCH(int, record);
    QFETCH(QList<quint32>, expected);

    const QList<ChangeEntry> all = twoPeriods();
    QList<ChangeEntry> found;
    switch (F(file)) {
    case F::Data:
        found = RecordHistory::ofDataRecord(all, record);
        break;
    case F::History:
        found = RecordHistory::ofHistoryRecord(all, record);
        break;
    case F::Year:
        found = RecordHistory::ofYearRecord(all, yearDigest, record);
        break;
    }
    QCOMPARE(sequences(found), expected);
}

void TestRecordHistory::changedFields_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("fields");

    const LedgerRecord base = SampleRecords::record();
    const QByteArray b = bytesOf(base);
    QTest::newRow("nothing") << b << b << QStringList();

    LedgerRecord r = base;
    r.TurnNum = 102;
    QTest::newRow("reference number") << b << bytesOf(r) << QStringList{u"整理番号"_s};
    r = base;
    r.Deleted = 1;
    QTest::newRow("deleted") << b << bytesOf(r) << QStringList{u"削除"_s};
    r = base;
    r.EntrustName = LedgerRecord::fixedWidth(u"株式会社ミルトナ商事"_s, 30);
    QTest::newRow("name") << b << bytesOf(r) << QStringList{u"委嘱者法人名・氏名"_s};
    r = base;
    r.DoneDay = 29;
    // Fields are listed in the record's order, not the order they were set in.
    r.Devision[1] = 1;
    r.Remarks = LedgerRecord::fixedWidth(u"期限内申告済"_s, 80);
    QTest::newRow("three fields, in the record's order")
        << b << bytesOf(r) << QStringList{u"業務区分 ２号"_s, u"業務処理日付（日）"_s, u"摘要"_s};
    r = base;
    r.IsCorporation = 0;
    r.IsIndividual = LedgerRecord::Selected;
    // Changing one setting for another changes two fields, so both captions are listed.
    QTest::newRow("corporation to individual")
        << b << bytesOf(r) << QStringList{u"法人"_s, u"個人"_s};

    // One byte in the middle of a field, and in its last byte.
    QByteArray raw = b;
    // Bytes are changed directly, bypassing LedgerRecord, to test fields by byte position.
    raw[12 + 25] = 'x';
    QTest::newRow("a byte of the address") << b << raw << QStringList{u"委嘱者住所"_s};
    raw = b;
    raw[295] = 'x';
    QTest::newRow("the last byte") << b << raw << QStringList{u"摘要"_s};
    raw = b;
    raw[3] = 1;
    QTest::newRow("the high byte of the number") << b << raw << QStringList{u"整理番号"_s};
    // An empty before, as for a registration, lists no fields.
    QTest::newRow("no before (a registration)") << QByteArray() << b << QStringList();
    // A before one byte short of a full record is not read as a record, so nothing is listed.
    QTest::newRow("not a record") << b.first(295) << b << QStringList();
}

void TestRecordHistory::changedFields()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, fields);

    QStringList captions;
    for (int field : RecordHistory::changedFields(before, after))
        captions << RecordHistory::fieldCaption(field);
    QCOMPARE(captions, fields);
}

void TestRecordHistory::captions()
{
    // Every field has a caption of its own.
    QStringList all;
    // Every index of LedgerFields must have a non-empty caption unlike any other; indices outside
    // the table give an empty string.
    for (int i = 0; i < int(LedgerFields.size()); ++i) {
        const QString caption = RecordHistory::fieldCaption(i);
        QVERIFY2(!caption.isEmpty(), LedgerFields[std::size_t(i)].name.data());
        QVERIFY(!all.contains(caption));
        all << caption;
    }
    QCOMPARE(RecordHistory::fieldCaption(-1), QString());
    QCOMPARE(RecordHistory::fieldCaption(int(LedgerFields.size())), QString());
}

void TestRecordHistory::compareWithFile()
{
    const QByteArray one = bytesOf(SampleRecords::record(1));
    const QByteArray two = bytesOf(SampleRecords::record(2));
    LedgerRecord amended = SampleRecords::record(2);
    amended.Remarks = LedgerRecord::fixedWidth(u"訂正"_s, 80);
    const QList<ChangeEntry> entries{
        entry(K::Registration, F::Data, 1, one, 1),
        entry(K::Registration, F::Data, 2, two, 2),
        entry(K::Amendment, F::Data, 2, bytesOf(amended), 3),
    };
    const QString name = u"データファイル"_s;

    // The file as the history left it; record 3 has no entries and is not compared.
    QVERIFY(RecordHistory::compareWithFile(entries, one + bytesOf(amended) + two, name).isEmpty());

    // The amendment reached the file, its entry was taken off the end of the history.
    const QList<RecordHistory::Disagreement> found =
        RecordHistory::compareWithFile(entries.first(2), one + bytesOf(amended), name);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].record, 2);
    QCOMPARE(
        found[0].message,
        u"データファイルのレコード 2 が、変更履歴の最後の記録（通し番号 2、登録）の後の内容と違います。"_s);

    // A record the history knows that the file does not hold.
    const QList<RecordHistory::Disagreement> missing =
        RecordHistory::compareWithFile(entries, one, name);
    QCOMPARE(missing.size(), 1);
    QCOMPARE(missing[0].message,
             u"データファイルにレコード 2 がありません（変更履歴では修正されています）。"_s);
}

QTEST_GUILESS_MAIN(TestRecordHistory)
#include "tst_recordhistory.moc"
