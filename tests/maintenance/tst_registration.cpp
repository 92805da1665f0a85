/*
 * Checks the decisions Registration makes without its window. The first is the proposed next
 * reference number, built from the first number and the record count. The second is the question,
 * if any, that a typed number raises against the ledger's bytes, and the third is two fixed
 * messages. ledgerBytes builds those bytes in memory from SampleRecords, so no test touches a
 * file.
 */
#include "core/maintenance/Registration.h"
#include "support/SampleRecords.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The records' bytes: reference numbers as listed, the (1-based) places in deleted marked.
QByteArray ledgerBytes(const QList<qint32>& numbers, const QList<int>& deleted = {})
{
    // Records are appended in the order given. Each one carries the listed reference number, the
    // name "R" followed by its 1-based place, and a deletion mark of 1 when that place is in
    // deleted.
    QByteArray bytes;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const int n = int(i + 1);
        // value() takes the bytes from toBytes' Result directly, so these sample records are
        // expected always to convert.
        bytes += SampleRecords::record(numbers[i], u"R%1"_s.arg(n), deleted.contains(n) ? 1 : 0)
                     .toBytes()
                     .value();
    }
    return bytes;
}

} // namespace

// What 登録 decides without the window: the proposal, the question a typed number calls for and
// the advice after a recount.
class TestRegistration final : public QObject {
    Q_OBJECT

private slots:
    void proposalRunsOnFromTheFirstNumber_data();
    void proposalRunsOnFromTheFirstNumber();
    void typedNumberIsAskedAbout_data();
    void typedNumberIsAskedAbout();
    void recountTellsTheCountAndTheNextNumber();
};

void TestRegistration::proposalRunsOnFromTheFirstNumber_data()
{
    QTest::addColumn<qint16>("first");
    QTest::addColumn<qint32>("count");
    QTest::addColumn<qint32>("proposal");
    // The proposal is the first number plus the count: 0 + 0 = 0, 1 + 5 = 6 and 101 + 10 = 111.
    QTest::newRow("a ledger that never held a record") << qint16(0) << 0 << 0;
    QTest::newRow("five records from 1") << qint16(1) << 5 << 6;
    QTest::newRow("from 101") << qint16(101) << 10 << 111;
    // The first number is 16 bits, the proposal 32: it runs on past 32767.
    QTest::newRow("past 16 bits") << qint16(32760) << 10 << 32770;
}

void TestRegistration::proposalRunsOnFromTheFirstNumber()
{
    QFETCH(qint16, first);
    QFETCH(qint32, count);
    QFETCH(qint32, proposal);
    QCOMPARE(Registration::proposal(first, count), proposal);
}

void TestRegistration::typedNumberIsAskedAbout_data()
{
    QTest::addColumn<QList<qint32>>("numbers");
    QTest::addColumn<QList<int>>("deleted");
    QTest::addColumn<qint16>("first");
    QTest::addColumn<qint64>("typed");
    QTest::addColumn<QString>("question"); // empty: none

    const QList<qint32> four{1, 2, 3, 4};
    // With four records from 1 the proposal is 1 + 4 = 5, so typing 5 raises no question.
    QTest::newRow("the proposal") << four << QList<int>() << qint16(1) << qint64(5) << QString();
    // Record 3 is live and holds 3, so typing it asks whether to register it anyway.
    QTest::newRow("in use") << four << QList<int>() << qint16(1) << qint64(3)
                            << u"整理番号 3 は既に使われています。登録しますか。"_s;
    // Record 2 is marked deleted, so its number counts as free and no question is raised.
    QTest::newRow("a deleted record's is free")
        << four << QList<int>{2} << qint16(1) << qint64(2) << QString();
    // 10 is past the proposal 5, so the question names both numbers.
    QTest::newRow("jumps over the proposal")
        << four << QList<int>() << qint16(1) << qint64(10)
        << u"整理番号 10 は次の番号 5 を飛ばしています。登録しますか。"_s;
    // A number below the first one fills a gap rather than clashing, so it is accepted silently.
    QTest::newRow("below the first fills a gap")
        << four << QList<int>() << qint16(1) << qint64(0) << QString();
    // The proposal counts from the first number as the window read it, not from record 1.
    QTest::newRow("counted from the first number")
        << four << QList<int>() << qint16(0) << qint64(5)
        << u"整理番号 5 は次の番号 4 を飛ばしています。登録しますか。"_s;
    // With no records any typed number is accepted, since nothing can clash and there is no
    // proposal to skip.
    QTest::newRow("an empty ledger's first number is the user's")
        << QList<qint32>() << QList<int>() << qint16(0) << qint64(100) << QString();
}

void TestRegistration::typedNumberIsAskedAbout()
{
    QFETCH(QList<qint32>, numbers);
    QFETCH(QList<int>, deleted);
    QFETCH(qint16, first);
    QFETCH(qint64, typed);
    QFETCH(QString, question);
    const std::optional<QString> asked =
        Registration::numberQuestion(ledgerBytes(numbers, deleted), typed, first);
    // No question compares as an empty string, matching the empty question column.
    QCOMPARE(asked.value_or(QString()), question);
}

void TestRegistration::recountTellsTheCountAndTheNextNumber()
{
    // With a count of 11 and first number 1, the advice gives 11 records and next number 1 + 11 =
    // 12.
    QCOMPARE(Registration::recountAdvice(11, 1),
             u"今の登録件数は11件で、次の整理番号は12です。整理番号を確かめてから、もう一度"
             u"「登録」を押して下さい。"_s);
    QCOMPARE(Registration::firstRecordNotice(),
             u"「登録」ボタンを押した後、必ず「表示」ボタンを押して下さい。又、レコードの一番目"
             u"は削除しないで下さい"_s);
}

QTEST_GUILESS_MAIN(TestRegistration)
#include "tst_registration.moc"
