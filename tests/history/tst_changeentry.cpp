/*
 * Checks the change-history entry as bytes and as values. Hand-built entries are compared with
 * their hex layout, both ways. Entries made by the factory functions are round-tripped through
 * encode and decode. Damaged or resealed bytes must be refused with the exact Japanese reason.
 * Timeliness is checked against a record's processing date, and the author against the account the
 * process runs as. The helpers in the anonymous namespace supply the fixed entries, their expected
 * bytes and records with chosen processing dates; each test builds its own values, so the tests
 * share no state.
 */
#include "core/history/ChangeAuthor.h"
#include "core/history/ChangeEntry.h"
#include "core/store/LedgerRecord.h"
#include "support/SampleRecords.h"

#include <QCryptographicHash>
#include <QTest>
#include <QtEndian>

#if defined(Q_OS_UNIX)
#include <pwd.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

// Lets QTest data columns hold the timeliness enum, which timeliness_data adds as a column.
Q_DECLARE_METATYPE(ChangeEntry::Timeliness)

namespace {

// 2024年6月1日 0:30 in Japan: still 31 May in UTC.
QDateTime justAfterMidnightInJapan()
{
    // The offset is given in seconds: 9 × 3600 = 32400, the same figure the encoded entries carry
    // as their offset.
    return QDateTime(QDate(2024, 6, 1), QTime(0, 30), Qt::OffsetFromUTC, 9 * 3600);
}

QByteArray hex(const char* text)
{
    // Turns the spelled-out byte layouts below into raw bytes.
    return QByteArray::fromHex(QByteArray(text));
}

// An amendment of record 7 by tanaka on PC-01, 296 bytes of 'A' before and of 'B' after, the
// first entry of its file. The digest was worked out apart from this program (sha256sum).
ChangeEntry amendment()
{
    // Only the fields set here differ from a default entry; previous is 32 zero bytes because this
    // is the first entry of its file, with nothing before it to chain to.
    ChangeEntry entry;
    entry.sequence = 1;
    entry.kind = ChangeEntry::Kind::Amendment;
    entry.file = ChangeEntry::File::Data;
    entry.timeliness = ChangeEntry::Timeliness::Late;
    entry.record = 7;
    entry.utcMilliseconds = 1717169400000; // 2024-05-31 15:30 UTC
    entry.offsetSeconds = 32400;
    entry.user = u"tanaka"_s;
    entry.computer = u"PC-01"_s;
    entry.before = QByteArray(296, 'A');
    entry.after = QByteArray(296, 'B');
    entry.previous = QByteArray(32, '\0');
    return entry;
}

// The total works out as 40 header bytes + 32 previous + 11 name bytes + 296 before + 296 after +
// 32 digest = 707, the length the header states. The digest at the end is taken over every byte
// before it.
QByteArray amendmentBytes()
{
    return hex("4D4C4345"         // MLCE
               "C3020000"         // length 707
               "01000000"         // sequence 1
               "02"               // 修正
               "01"               // data file
               "01"               // late
               "03"               // before and after
               "07000000"         // record 7
               "C0A845CF8F010000" // 1717169400000 ms
               "907E0000"         // +9:00
               "0600"             // user, 6 bytes
               "0500"             // computer, 5 bytes
               "0000"             // no note
               "0000") +
           QByteArray(32, '\0') + "tanakaPC-01"_ba + QByteArray(296, 'A') + QByteArray(296, 'B') +
           hex("df19639e512b52b0f841c483f7561762de61bfea8465719a589fe3d9143e2450");
}

// A 年度更新 chained to the amendment: 田中, no computer name, the year file H30.dat.
ChangeEntry renewal()
{
    // No record number is set, and the file is Data: the encoded header carries zero for the
    // record.
    ChangeEntry entry;
    entry.sequence = 2;
    entry.kind = ChangeEntry::Kind::Renewal;
    entry.file = ChangeEntry::File::Data;
    entry.timeliness = ChangeEntry::Timeliness::None;
    entry.utcMilliseconds = 1717169400000;
    entry.offsetSeconds = 32400;
    entry.user = u"田中"_s;
    entry.note = u"H30.dat"_s;
    entry.yearFileDigest = QByteArray(32, '\x11');
    // Chains to the amendment: previous is the amendment's closing digest, byte for byte.
    entry.previous = hex("df19639e512b52b0f841c483f7561762de61bfea8465719a589fe3d9143e2450");
    return entry;
}

QByteArray renewalBytes()
{
    // The total works out as 40 + 32 previous + 6 user + 7 note + 32 year-file digest + 32 own
    // digest = 149. No before or after record is present.
    return hex("4D4C4345"         // MLCE
               "95000000"         // length 149
               "02000000"         // sequence 2
               "05"               // 年度更新
               "01"               // data file
               "03"               // no timeliness
               "04"               // the year file's digest
               "00000000"         // no record
               "C0A845CF8F010000" // 1717169400000 ms
               "907E0000"         // +9:00
               "0600"             // 田中 in UTF-8, 6 bytes
               "0000"             // no computer
               "0700"             // H30.dat
               "0000") +
           hex("df19639e512b52b0f841c483f7561762de61bfea8465719a589fe3d9143e2450") +
           hex("E794B0E4B8AD") + "H30.dat"_ba + QByteArray(32, '\x11') +
           hex("6a5db1c231721de9fcd9d81eca6e6b44417f1837fc4d507731c40f674e201fcc");
}

// Bytes changed and sealed again with a digest of their own, as someone who knew the format
// could: only the checks of the content find them.
QByteArray resealed(QByteArray bytes)
{
    // The last 32 bytes are the entry's digest over everything before them. Recomputing it makes
    // the digest check pass, so decode reaches its checks of the content.
    bytes.chop(32);
    return bytes + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QByteArray record(qint16 year, qint16 month, qint16 day)
{
    // The sample record with only its processing date replaced. value() is taken unchecked: the
    // sample is expected to encode.
    LedgerRecord r = SampleRecords::record();
    r.DoneYear = year;
    r.DoneMonth = month;
    r.DoneDay = day;
    return r.toBytes().value();
}

} // namespace

// Each slot builds its own entries and bytes, so the slots can run in any order.
class TestChangeEntry final : public QObject {
    Q_OBJECT

private slots:
    void encodesAsWritten_data();
    void encodesAsWritten();
    void roundTrip();
    void refusesWhatIsNoEntry_data();
    void refusesWhatIsNoEntry();
    void encodeRefusesMissingParts();
    void timeliness_data();
    void timeliness();
    void changeTakesTheLocalDateAndCutsNames();
    void authorIsTheAccount();
};

void TestChangeEntry::encodesAsWritten_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("amendment") << 0 << amendmentBytes();
    QTest::newRow("renewal") << 1 << renewalBytes();
}

void TestChangeEntry::encodesAsWritten()
{
    QFETCH(int, which);
    QFETCH(QByteArray, bytes);
    // Not const: encode fills in entry.digest, which the next comparison reads.
    ChangeEntry entry = which == 0 ? amendment() : renewal();
    const Result<QByteArray> encoded = entry.encode();
    QVERIFY2(encoded.ok(), qPrintable(encoded.reason()));
    QCOMPARE(encoded.value().toHex(), bytes.toHex());
    QCOMPARE(entry.digest, bytes.last(32));

    const Result<ChangeEntry> decoded = ChangeEntry::decode(bytes);
    QVERIFY2(decoded.ok(), qPrintable(decoded.reason()));
    const ChangeEntry& back = decoded.value();
    QCOMPARE(back.sequence, entry.sequence);
    QCOMPARE(back.kind, entry.kind);
    QCOMPARE(back.file, entry.file);
    QCOMPARE(back.timeliness, entry.timeliness);
    QCOMPARE(back.record, entry.record);
    QCOMPARE(back.user, entry.user);
    QCOMPARE(back.computer, entry.computer);
    QCOMPARE(back.note, entry.note);
    QCOMPARE(back.before, entry.before);
    QCOMPARE(back.after, entry.after);
    QCOMPARE(back.yearFileDigest, entry.yearFileDigest);
    QCOMPARE(back.previous, entry.previous);
    QCOMPARE(back.digest, bytes.last(32));
    QCOMPARE(back.when(), QDateTime(QDate(2024, 6, 1), QTime(0, 30), Qt::OffsetFromUTC, 32400));
    QCOMPARE(back.when().offsetFromUtc(), 32400);
    // lengthAt reads the length from the header alone, so bytes after the entry do not change it.
    QCOMPARE(ChangeEntry::lengthAt(bytes + "more"_ba), bytes.size());
}

void TestChangeEntry::roundTrip()
{
    const QDateTime when = justAfterMidnightInJapan();
    const ChangeAuthor author{u"山田 花子"_s, u"事務所のPC"_s};
    const QByteArray before = record(36, 4, 15);
    QByteArray after = before;
    // Changes one byte so that before and after differ.
    after[4] = 1;
    // Between them the four entries cover every file kind. The registration uses record 32767 and
    // an empty before; the renewal carries a long path containing non-ASCII text.
    for (ChangeEntry entry :
         {ChangeEntry::change(ChangeEntry::Kind::Registration, ChangeEntry::File::History, 32767,
                              QByteArray(), after, when, author),
          ChangeEntry::change(ChangeEntry::Kind::Deletion, ChangeEntry::File::Data, 1, before,
                              after, when, author),
          ChangeEntry::change(ChangeEntry::Kind::Restoration, ChangeEntry::File::Year, 2, after,
                              before, when, author),
          ChangeEntry::renewal(u"/home/事務所/平成30年度.dat"_s, QByteArray(32, '\x7F'), when,
                               author)}) {
        // encode refuses an entry without a 32-byte previous (see encodeRefusesMissingParts), so
        // each entry is given a sequence and previous first.
        entry.sequence = 9;
        entry.previous = QByteArray(32, '\x5A');
        const Result<QByteArray> encoded = entry.encode();
        QVERIFY2(encoded.ok(), qPrintable(encoded.reason()));
        const Result<ChangeEntry> decoded = ChangeEntry::decode(encoded.value());
        QVERIFY2(decoded.ok(), qPrintable(decoded.reason()));
        QCOMPARE(decoded.value().kind, entry.kind);
        QCOMPARE(decoded.value().file, entry.file);
        QCOMPARE(decoded.value().record, entry.record);
        QCOMPARE(decoded.value().user, author.user);
        QCOMPARE(decoded.value().computer, author.computer);
        QCOMPARE(decoded.value().note, entry.note);
        QCOMPARE(decoded.value().before, entry.before);
        QCOMPARE(decoded.value().after, entry.after);
        QCOMPARE(decoded.value().yearFileDigest, entry.yearFileDigest);
        // The time must come back with its offset; comparing the QDateTime alone would not show a
        // lost offset.
        QCOMPARE(decoded.value().when(), when);
        QCOMPARE(decoded.value().timeliness, entry.timeliness);
    }
}

void TestChangeEntry::refusesWhatIsNoEntry_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    // Each row breaks one thing in the known-good amendment. The rows before the digest ones leave
    // the digest stale, so those faults must be found before the digest is checked or without it.
    const QByteArray good = amendmentBytes();
    QByteArray otherStart = good;
    // Index 3 is the last byte of the start mark.
    otherStart[3] = 'X';
    QTest::newRow("another start") << otherStart << u"記録の始まりの印がありません"_s;
    QTest::newRow("cut short") << good.first(good.size() - 1) << u"記録が途中で切れています"_s;
    QTest::newRow("a byte more") << good + "\0"_ba << u"記録の後ろに余分なバイトがあります"_s;
    QByteArray huge = good;
    // Bytes 4 to 7 hold the length; 100000 is more than the bytes present.
    qToLittleEndian<quint32>(100000, huge.data() + 4);
    QTest::newRow("length out of bounds") << huge << u"記録の長さが正しくありません"_s;
    QByteArray flipped = good;
    // The header is 40 bytes, then 32 of previous and 11 of names, so the before record starts at
    // byte 83.
    flipped[100] = 'X'; // in the record before
    QTest::newRow("a byte altered")
        << flipped << u"記録の内容が要約値と合いません（書き換えられたか壊れています）"_s;
    QByteArray digestAltered = good;
    digestAltered[good.size() - 1] = char(digestAltered[good.size() - 1] ^ 1);
    QTest::newRow("digest altered")
        << digestAltered << u"記録の内容が要約値と合いません（書き換えられたか壊れています）"_s;
    QByteArray kind = good;
    // Byte 12 follows the start mark, the length and the sequence; bytes 13, 14 and 15 hold the
    // file, the timeliness and the parts flag.
    kind[12] = 9;
    QTest::newRow("unknown kind") << resealed(kind) << u"記録の種類 9 は知られていません"_s;
    QByteArray file = good;
    file[13] = 0;
    QTest::newRow("unknown file") << resealed(file)
                                  << u"記録のファイルの番号 0 は知られていません"_s;
    QByteArray late = good;
    late[14] = 4;
    QTest::newRow("unknown timeliness")
        << resealed(late) << u"記録の遅延の印 4 は知られていません"_s;
    QByteArray registration = good;
    // Kind 1 is registration, yet the amendment's bytes still carry a before record.
    registration[12] = 1; // 登録 with a before
    QTest::newRow("registration with a before")
        << resealed(registration) << u"登録の記録の内容が揃っていません"_s;
    QByteArray parts = good;
    parts[15] = 7; // a year file's digest on an amendment
    QTest::newRow("digest part on an amendment")
        << resealed(parts) << u"修正の記録の内容が揃っていません"_s;
    QByteArray names = good;
    // Byte 32 is the low byte of the user's length. 6 becomes 7, and the names no longer fit the
    // stated length.
    names[32] = 7; // the user one byte longer than the entry has room for
    QTest::newRow("names longer than the entry")
        << resealed(names) << u"記録の長さが中身と合いません"_s;
    QByteArray reserved = good;
    // Bytes 38 and 39 come after the three name lengths, at 32, 34 and 36, and must stay zero.
    reserved[38] = 1;
    QTest::newRow("reserved bytes")
        << resealed(reserved) << u"記録の空けておく欄が0ではありません"_s;
    QByteArray longName = good;
    // Byte 33 is the high byte of the user's length: 0x0106 = 262, which is more than a name may
    // hold.
    longName[33] = 1; // a user of 262 bytes
    QTest::newRow("a name longer than names may be")
        << resealed(longName) << u"記録の名前の長さが正しくありません"_s;
}

void TestChangeEntry::refusesWhatIsNoEntry()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const Result<ChangeEntry> decoded = ChangeEntry::decode(bytes);
    // The exact reason is compared, so a fault caught by an earlier check than the one the row
    // targets still fails the test.
    QVERIFY(!decoded.ok());
    QCOMPARE(decoded.reason(), reason);
}

void TestChangeEntry::encodeRefusesMissingParts()
{
    ChangeEntry entry = amendment();
    entry.before.clear();
    // Each case starts from a fresh entry so that only one part is missing at a time.
    QVERIFY(!entry.encode().ok());
    entry = amendment();
    entry.after.chop(1);
    QVERIFY(!entry.encode().ok());
    entry = amendment();
    entry.previous.clear();
    QVERIFY(!entry.encode().ok());
    entry = renewal();
    entry.yearFileDigest.chop(1);
    // A 31-byte year-file digest is refused just like a missing one.
    QVERIFY(!entry.encode().ok());
}

void TestChangeEntry::timeliness_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QDate>("madeOn");
    QTest::addColumn<ChangeEntry::Timeliness>("timeliness");

    using T = ChangeEntry::Timeliness;
    // Processed 平成30年4月15日 (2018): in time to the end of May.
    QTest::newRow("same day") << 30 << 4 << 15 << QDate(2018, 4, 15) << T::InTime;
    // A date before the processing date still counts as in time: only the upper bound is checked.
    QTest::newRow("before the processing date") << 30 << 4 << 15 << QDate(2018, 3, 1) << T::InTime;
    QTest::newRow("last day of the next month") << 30 << 4 << 15 << QDate(2018, 5, 31) << T::InTime;
    QTest::newRow("the day after") << 30 << 4 << 15 << QDate(2018, 6, 1) << T::Late;
    QTest::newRow("a year later") << 30 << 4 << 15 << QDate(2019, 4, 15) << T::Late;
    // The end of the next month, whatever its length.
    QTest::newRow("31 Jan, 28 Feb") << 30 << 1 << 31 << QDate(2018, 2, 28) << T::InTime;
    // The deadline is the end of the month after the processing month. January's next month has 28
    // days in that year, so the day after that end is late.
    QTest::newRow("31 Jan, 1 Mar") << 30 << 1 << 31 << QDate(2018, 3, 1) << T::Late;
    // Year 32 is a leap year, so the next month's end moves one day later than in year 30.
    QTest::newRow("leap year, 29 Feb") << 32 << 1 << 31 << QDate(2020, 2, 29) << T::InTime;
    QTest::newRow("leap year, 1 Mar") << 32 << 1 << 31 << QDate(2020, 3, 1) << T::Late;
    // December rolls over into the next calendar year, and its deadline is the end of the
    // following January.
    QTest::newRow("December, 31 Jan") << 30 << 12 << 10 << QDate(2019, 1, 31) << T::InTime;
    QTest::newRow("December, 1 Feb") << 30 << 12 << 10 << QDate(2019, 2, 1) << T::Late;
    QTest::newRow("1 Nov, 31 Dec") << 30 << 11 << 1 << QDate(2018, 12, 31) << T::InTime;
    // Numbers that are no date are never in time.
    QTest::newRow("31 April") << 30 << 4 << 31 << QDate(2018, 5, 1) << T::NoDate;
    // Zero fields and a year too large to convert both give NoDate rather than Late.
    QTest::newRow("zero date") << 0 << 0 << 0 << QDate(2018, 5, 1) << T::NoDate;
    QTest::newRow("year 100") << 100 << 1 << 1 << QDate(2018, 5, 1) << T::NoDate;
}

void TestChangeEntry::timeliness()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QDate, madeOn);
    QFETCH(ChangeEntry::Timeliness, timeliness);
    // The timeliness is worked out from the serialised record bytes, not from a LedgerRecord.
    QCOMPARE(ChangeEntry::timelinessOf(madeOn, record(qint16(year), qint16(month), qint16(day))),
             timeliness);
}

void TestChangeEntry::changeTakesTheLocalDateAndCutsNames()
{
    // Processed 令和6年4月15日 (平成36年): in time to 31 May 2024. At 0:30 on 1 June in Japan
    // it is 31 May in UTC, but the office's date is what counts.
    const QByteArray processed = record(36, 4, 15);
    // The user name has 300 three-byte characters, 900 bytes in all, well over the 256-byte limit,
    // so it must be cut.
    const ChangeAuthor author{QString(300, u'あ'), u"PC"_s};
    const ChangeEntry entry =
        ChangeEntry::change(ChangeEntry::Kind::Amendment, ChangeEntry::File::Data, 3, processed,
                            processed, justAfterMidnightInJapan(), author);
    // Late because the local date, taken at the +9:00 offset, is already past the deadline, though
    // the same instant in UTC is not.
    QCOMPARE(entry.timeliness, ChangeEntry::Timeliness::Late);
    QCOMPARE(entry.offsetSeconds, 32400);
    // The instant is kept exactly; only the date used for timeliness depends on the offset.
    QCOMPARE(entry.utcMilliseconds, justAfterMidnightInJapan().toMSecsSinceEpoch());
    // 85 whole characters of three bytes each fit in 256 bytes; none is cut in half.
    QCOMPARE(entry.user, QString(85, u'あ'));
    // A time whose own date is the deadline's last day is in time, which shows that the date comes
    // from the time's own offset.
    const QDateTime sameDayUtc(QDate(2024, 5, 31), QTime(23, 30), Qt::UTC);
    QCOMPARE(ChangeEntry::change(ChangeEntry::Kind::Amendment, ChangeEntry::File::Data, 3,
                                 processed, processed, sameDayUtc, author)
                 .timeliness,
             ChangeEntry::Timeliness::InTime);
    // A deletion is dated by its record; a registration by the record it made.
    QCOMPARE(ChangeEntry::change(ChangeEntry::Kind::Registration, ChangeEntry::File::Data, 3,
                                 QByteArray(), record(36, 5, 1), justAfterMidnightInJapan(), author)
                 .timeliness,
             ChangeEntry::Timeliness::InTime);
}

// Reads the account database on Unix because the USER variable can name someone else.
void TestChangeEntry::authorIsTheAccount()
{
#if !defined(Q_OS_UNIX)
    QSKIP("the account database is read on Unix only");
#else
    // The account the process runs as, even when the environment names someone else.
    const passwd* account = getpwuid(geteuid());
    QVERIFY(account != nullptr);
    const QByteArray saved = qgetenv("USER");
    qputenv("USER", "someone-else");
    const ChangeAuthor author = ChangeAuthor::current();
    // USER is restored before the comparison, so a failure does not leave the environment changed
    // for later tests.
    qputenv("USER", saved);
    QCOMPARE(author.user, QString::fromLocal8Bit(account->pw_name));
    // No exact name is checked for the computer: the test only requires that one is found.
    QVERIFY(!author.computer.isEmpty());
#endif
}

QTEST_GUILESS_MAIN(TestChangeEntry)
#include "tst_changeentry.moc"
