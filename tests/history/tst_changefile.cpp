/*
 * Tests ChangeFile, which turns change entries into a hash-linked file and works with that file.
 * The tests cover building the bytes with chain, checking whole files with check, finding where
 * the next entry goes with endOf, and appending with progressOf, append and takeBack. Helpers in
 * the anonymous namespace build one fixed five-entry file and split it into the offsets and bytes
 * of each entry. Data rows then rebuild that file with entries removed, swapped, repeated, altered
 * or cut. The append tests first leave a file in some half-written state, then expect append to
 * finish it or takeBack to undo it.
 */
#include "core/history/ChangeFile.h"
#include "core/store/LedgerRecord.h"
#include "support/FailingDevice.h"
#include "support/SampleRecords.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace Qt::Literals::StringLiterals;

// Registers Progress as a metatype so it can be a QTest column in append_data and be read back
// with QFETCH.
Q_DECLARE_METATYPE(ChangeFile::Progress)

namespace {

// Gives a fixed time on the given day of one month at 10:00, with a nine-hour offset from UTC, so
// every run chains the same bytes.
QDateTime at(int day)
{
    return QDateTime(QDate(2018, 5, day), QTime(10, 0), Qt::OffsetFromUTC, 9 * 3600);
}

// The life of one record and a neighbour: 登録, 修正, 削除, 復元 of record 1, then 登録 of 2.
QList<ChangeEntry> fiveChanges()
{
    const ChangeAuthor author{u"tanaka"_s, u"PC-01"_s};
    // The registration's after image is also the amendment's before image, so each entry's before
    // matches the after of the entry before it.
    const QByteArray born = SampleRecords::record(1).toBytes().value();
    LedgerRecord amended = SampleRecords::record(1);
    amended.Remarks = LedgerRecord::fixedWidth(u"訂正"_s, LedgerRecord::RemarksWidth);
    const QByteArray corrected = amended.toBytes().value();
    // The deleted image is the corrected one with a single byte changed, so both the deletion and
    // the restoration carry a real difference.
    QByteArray deleted = corrected;
    deleted[4] = 1;
    using K = ChangeEntry::Kind;
    using F = ChangeEntry::File;
    // Record 1 goes through four entries and record 2 gets one, giving sequences 1 to 5 once
    // chained.
    return {
        ChangeEntry::change(K::Registration, F::Data, 1, QByteArray(), born, at(1), author),
        ChangeEntry::change(K::Amendment, F::Data, 1, born, corrected, at(2), author),
        ChangeEntry::change(K::Deletion, F::Data, 1, corrected, deleted, at(3), author),
        ChangeEntry::change(K::Restoration, F::Data, 1, deleted, corrected, at(4), author),
        ChangeEntry::change(K::Registration, F::Data, 2, QByteArray(),
                            SampleRecords::record(2).toBytes().value(), at(5), author),
    };
}

// Unwraps chain's Result and stops the whole test run with qFatal if chaining fails, so the
// helpers and tests can use plain values.
ChangeFile::Chained chained(const ChangeFile::Point& point, const QList<ChangeEntry>& entries)
{
    const Result<ChangeFile::Chained> result = ChangeFile::chain(point, entries);
    if (!result.ok())
        qFatal("%s", qPrintable(result.reason()));
    return result.value();
}

// Where each entry of a file of the five changes begins, and its bytes.
struct Layout final {
    // The whole file, header included.
    QByteArray file;
    // Zero-based byte offset of each entry from the start of the file.
    QList<qint64> offsets;
    // Bytes of each entry, in file order.
    QList<QByteArray> entries;
};

// Chains all five changes from an empty point and records where each entry starts, so data rows
// can rebuild the file from chosen entries.
Layout fiveChangeFile()
{
    Layout layout;
    layout.file = chained(ChangeFile::Point(), fiveChanges()).bytes;
    // Starts past the header, because chaining from a default Point writes the header first.
    qint64 at = ChangeFile::HeaderSize;
    while (at < layout.file.size()) {
        // lengthAt reads an entry's length from its first bytes, which moves the walk on to the
        // next entry.
        const qint64 length = ChangeEntry::lengthAt(QByteArrayView(layout.file).sliced(at));
        layout.offsets << at;
        layout.entries << layout.file.mid(at, length);
        at += length;
    }
    return layout;
}

// Replaces the last 32 bytes with the SHA-256 of everything before them, so an altered entry has a
// digest that matches its own content again.
QByteArray sealed(QByteArray entry)
{
    entry.chop(32);
    return entry + QCryptographicHash::hash(entry, QCryptographicHash::Sha256);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as the marker "(missing)", so a test can tell a missing
    // file from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestChangeFile final : public QObject {
    Q_OBJECT

private slots:
    void headerAsWritten();
    void chainNumbersAndLinks();
    void wholeFileChecks();
    void damageIsFound_data();
    void damageIsFound();
    void endIsFoundFromTheLastBytes_data();
    void endIsFoundFromTheLastBytes();
    void knownEndFindsEntriesTakenOffTheEnd();
    void checkFileOfAMissingFile();
    void append_data();
    void append();
    void appendIsRepeatable();
    void failedAppendIsFinishedOrTakenBack_data();
    void failedAppendIsFinishedOrTakenBack();
    void takeBack_data();
    void takeBack();
};

void TestChangeFile::headerAsWritten()
{
    // The header is 16 bytes, compared as hex in two halves. A first entry at offset 16 is
    // reported in messages as byte 17, because messages count bytes from 1.
    QCOMPARE(ChangeFile::header().toHex(), "4d4c434801001000"_ba + "0000000000000000"_ba);
    QCOMPARE(ChangeFile::fileName(), u"Vandrel_Changes.dat"_s);
}

void TestChangeFile::chainNumbersAndLinks()
{
    // Chaining from a default Point numbers entries from 1 and links the first entry to 32 zero
    // bytes.
    const ChangeFile::Chained first = chained(ChangeFile::Point(), fiveChanges().first(2));
    QVERIFY(first.bytes.startsWith(ChangeFile::header()));
    QCOMPARE(first.entries.size(), 2);
    QCOMPARE(first.entries[0].sequence, 1u);
    QCOMPARE(first.entries[0].previous, QByteArray(32, '\0'));
    QCOMPARE(first.entries[1].sequence, 2u);
    QCOMPARE(first.entries[1].previous, first.entries[0].digest);
    // end.length is the file's size after these bytes, and end's digest and sequence are those of
    // the last entry.
    QCOMPARE(first.end.length, first.bytes.size());
    QCOMPARE(first.end.lastDigest, first.entries[1].digest);
    QCOMPARE(first.end.lastSequence, 2u);
    // The digest is the SHA-256 of the entry before it, and the entry's last 32 bytes.
    QCOMPARE(first.bytes.right(32), first.entries[1].digest);

    // Chained on from where the first batch ended, without a second header.
    const ChangeFile::Chained second = chained(first.end, fiveChanges().mid(2));
    QVERIFY(!second.bytes.startsWith(ChangeFile::header()));
    QCOMPARE(second.entries[0].sequence, 3u);
    QCOMPARE(second.entries[0].previous, first.entries[1].digest);
    QCOMPARE(second.end.lastSequence, 5u);
    // Chaining in two batches gives the same bytes as chaining all five at once, which is what
    // lets append add to a file piece by piece.
    QCOMPARE(first.bytes + second.bytes, fiveChangeFile().file);
}

void TestChangeFile::wholeFileChecks()
{
    const Layout layout = fiveChangeFile();
    // On failure the message of the first problem is shown; value(0) gives an empty problem when
    // there are none.
    const ChangeFile::Checked checked = ChangeFile::check(layout.file);
    QVERIFY2(checked.ok(), qPrintable(checked.problems.value(0).message));
    QCOMPARE(checked.entries.size(), 5);
    QCOMPARE(checked.entries[3].kind, ChangeEntry::Kind::Restoration);
    QCOMPARE(checked.end, chained(ChangeFile::Point(), fiveChanges()).end);
    QVERIFY(checked.endsWhole);

    // An empty file counts as an empty history that ends whole at the default Point.
    QVERIFY(ChangeFile::check(QByteArray()).ok());
    QVERIFY(ChangeFile::check(QByteArray()).endsWhole);
    QCOMPARE(ChangeFile::check(QByteArray()).end, ChangeFile::Point());
    // A file holding only the header is whole, with no entries and last sequence 0.
    const ChangeFile::Checked headerOnly = ChangeFile::check(ChangeFile::header());
    QVERIFY(headerOnly.ok());
    QCOMPARE(headerOnly.end.length, ChangeFile::HeaderSize);
    QCOMPARE(headerOnly.end.lastSequence, 0u);
    QVERIFY(headerOnly.endsWhole);
}

void TestChangeFile::damageIsFound_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qint64>("offset");   // where the first problem is reported
    QTest::addColumn<QString>("message"); // the first problem's message
    QTest::addColumn<int>("entries");     // entries still read
    // Whether an entry may still be appended: the file ends in a whole entry, nothing after it.
    QTest::addColumn<bool>("endsWhole");

    const Layout l = fiveChangeFile();
    const QByteArray header = ChangeFile::header();
    // Entries keep their original sequence numbers and links, so leaving one out or reordering
    // them breaks the chain where they meet.
    const auto joined = [&](const QList<int>& order) {
        QByteArray bytes = header;
        for (int i : order)
            bytes += l.entries[i];
        return bytes;
    };

    // Entry 3 now follows entry 1, so the link fails at offsets[1]. The message is 1-based (offset
    // + 1) and names sequence 2 as the one missing.
    QTest::newRow("second entry removed")
        << joined({0, 2, 3, 4}) << l.offsets[1]
        << u"2番目の記録（通し番号 3、%1バイト目から）が前の記録とつながっていません。通し番号 2 の記録が取り除かれています。"_s
               .arg(l.offsets[1] + 1)
        << 4 << true;
    QTest::newRow("first entry removed")
        << joined({1, 2, 3, 4}) << qint64(ChangeFile::HeaderSize)
        << u"1番目の記録（通し番号 2、17バイト目から）が前の記録とつながっていません。通し番号 1 の記録が取り除かれています。"_s
        << 4 << true;
    // The gap from sequence 1 to 4 is reported as the range 2〜3, and three entries are still read.
    QTest::newRow("two middle entries removed")
        << joined({0, 3, 4}) << l.offsets[1]
        << u"2番目の記録（通し番号 4、%1バイト目から）が前の記録とつながっていません。通し番号 2〜3 の記録が取り除かれています。"_s
               .arg(l.offsets[1] + 1)
        << 3 << true;
    // All five entries are still read. The sequence going back from 3 to 2 is reported as a change
    // of order, not as a removal.
    QTest::newRow("second and third swapped")
        << joined({0, 2, 1, 3, 4}) << l.offsets[1]
        << u"2番目の記録（通し番号 3、%1バイト目から）が前の記録とつながっていません。記録の順序が入れ替えられています。"_s
               .arg(l.offsets[1] + 1)
        << 5 << true;
    // The repeated entry has sequence 2 again, right after sequence 2. This gets a message that
    // also allows for a duplicate, and all six entries are read.
    QTest::newRow("an entry twice")
        << joined({0, 1, 1, 2, 3, 4}) << l.offsets[2]
        << u"3番目の記録（通し番号 2、%1バイト目から）が前の記録とつながっていません。記録の順序が入れ替えられているか、同じ記録が重ねられています。"_s
               .arg(l.offsets[2] + 1)
        << 6 << true;

    QByteArray altered = l.file;
    // A changed byte no longer matches the entry's digest, so that entry is dropped and four are
    // read. The file still ends on a whole entry.
    altered[l.offsets[2] + 80] = 'X'; // the user's name
    QTest::newRow("third entry altered")
        << altered << l.offsets[2]
        << u"3番目の記録（%1バイト目から）が壊れています：記録の内容が要約値と合いません（書き換えられたか壊れています）。"_s
               .arg(l.offsets[2] + 1)
        << 4 << true;
    // Altered and sealed again with its own digest: the next entry no longer links to it.
    QByteArray resealed = l.entries[2];
    resealed[72 + 296 + 296 - 10] = 'Z'; // inside the record after the deletion
    // The resealed entry checks out by itself, so the first problem is at the next entry,
    // offsets[3], whose stored link no longer matches. All five entries are read.
    QTest::newRow("third entry altered and resealed")
        << header + l.entries[0] + l.entries[1] + sealed(resealed) + l.entries[3] + l.entries[4]
        << l.offsets[3]
        << u"4番目の記録（通し番号 4、%1バイト目から）が前の記録とつながっていません。前の記録が書き換えられています。"_s
               .arg(l.offsets[3] + 1)
        << 5 << true;

    // Only 100 bytes of the last entry remain. The message gives the entry's full length, and
    // endsWhole is false, so nothing may be appended.
    QTest::newRow("cut inside the last entry")
        << l.file.first(l.offsets[4] + 100) << l.offsets[4]
        << u"5番目の記録（%1バイト目から）が途中で切れています（%2バイトのうち100バイトしかありません）。"_s
               .arg(l.offsets[4] + 1)
               .arg(l.entries[4].size())
        << 4 << false;
    // Three bytes are too few to read the entry's length, so the message says only that the entry
    // is cut.
    QTest::newRow("cut inside the last entry's start")
        << l.file.first(l.offsets[4] + 3) << l.offsets[4]
        << u"5番目の記録（%1バイト目から）が途中で切れています。"_s.arg(l.offsets[4] + 1) << 4
        << false;
    // Cut inside the header, the file yields no entries and is reported at offset 0.
    QTest::newRow("cut inside the header")
        << header.first(10) << qint64(0) << u"ファイルの先頭が途中で切れています。"_s << 0 << false;

    // "some bytes" is 10 bytes, so reading resumes at offsets[1] + 10, shown 1-based as offsets[1]
    // + 11. Three entries are read after the reader finds its place again.
    QByteArray garbage = header + l.entries[0] + "some bytes"_ba + l.entries[1] + l.entries[2];
    QTest::newRow("bytes put between entries")
        << garbage << l.offsets[1]
        << u"2番目の記録（%1バイト目から）は記録として読めません（始まりの印か長さが壊れています）。%2バイト目から読み続けます。"_s
               .arg(l.offsets[1] + 1)
               .arg(l.offsets[1] + 11)
        << 3 << true;
    // The first bytes do not match the header's marker, so no entry is read.
    QTest::newRow("not a change history")
        << "Vandrel01.dat is no history"_ba << qint64(0)
        << u"変更履歴のファイルではありません（先頭の印が違います）。"_s << 0 << false;
    QByteArray version = l.file;
    // Setting header byte 4 to 2 makes check report version 2 and read nothing.
    version[4] = 2;
    QByteArray lastAltered = l.file;
    lastAltered[l.offsets[4] + 80] = 'X';
    // Unlike the altered third entry, an altered last entry leaves no whole entry at the end, so
    // endsWhole is false.
    QTest::newRow("last entry altered")
        << lastAltered << l.offsets[4]
        << u"5番目の記録（%1バイト目から）が壊れています：記録の内容が要約値と合いません（書き換えられたか壊れています）。"_s
               .arg(l.offsets[4] + 1)
        << 4 << false;
    // The four trailing bytes are reported as a sixth entry that cannot be read, at offset
    // file.size(). The five entries before them are kept.
    QTest::newRow("bytes after the last entry")
        << l.file + "tail"_ba << qint64(l.file.size())
        << u"6番目の記録（%1バイト目から）は記録として読めません（始まりの印か長さが壊れています）。この後ろは読めません。"_s
               .arg(l.file.size() + 1)
        << 5 << false;
    QTest::newRow("another version")
        << version << qint64(0) << u"この版の変更履歴は読めません（版 2）。"_s << 0 << false;
}

void TestChangeFile::damageIsFound()
{
    QFETCH(QByteArray, file);
    QFETCH(qint64, offset);
    QFETCH(QString, message);
    QFETCH(int, entries);
    QFETCH(bool, endsWhole);

    const ChangeFile::Checked checked = ChangeFile::check(file);
    QVERIFY(!checked.ok());
    // Offsets are 0-based; the positions inside the messages are 1-based.
    QCOMPARE(checked.problems.first().offset, offset);
    QCOMPARE(checked.problems.first().message, message);
    QCOMPARE(checked.entries.size(), entries);
    QCOMPARE(checked.endsWhole, endsWhole);
    // Where the end is whole, the next entry goes right after the file's last byte.
    if (endsWhole)
        QCOMPARE(checked.end.length, file.size());
}

void TestChangeFile::endIsFoundFromTheLastBytes_data()
{
    // The marker "(missing)" stops the test from writing any file.
    QTest::addColumn<QByteArray>("file"); // "(missing)": no file at all
    // Where the next entry goes: the entries the file ends after (-1: none can follow)
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("damage");

    const Layout l = fiveChangeFile();
    const QByteArray header = ChangeFile::header();
    // %1 is the file's size in bytes: for example size + 4 when "tail" is appended, or size - 1
    // when one byte is cut.
    const QString cutOrAltered =
        u"ファイルの終わり（%1バイト目まで）が、最後まで揃った記録で終わっていません。"
        u"最後の記録が途中で切れているか、書き換えられています。"_s;
    // A missing file, an empty file and a header-only file all give the default point with no
    // damage.
    QTest::newRow("no file") << "(missing)"_ba << 0 << QString();
    QTest::newRow("an empty file") << QByteArray() << 0 << QString();
    QTest::newRow("the header alone") << header << 0 << QString();
    QTest::newRow("five entries") << l.file << 5 << QString();
    QTest::newRow("the first entry alone") << l.file.first(l.offsets[1]) << 1 << QString();
    // Damage further up is check()'s to report; entries still follow the last one.
    QTest::newRow("the second entry taken out")
        << header + l.entries[0] + l.entries[2] + l.entries[3] + l.entries[4] << 5 << QString();
    QByteArray altered = l.file;
    altered[l.offsets[2] + 80] = 'X';
    // The alteration is not at the end, so endOf reports no damage and gives the point after all
    // five entries.
    QTest::newRow("the third entry altered") << altered << 5 << QString();

    QByteArray lastAltered = l.file;
    lastAltered[l.offsets[4] + 80] = 'X';
    // Any end that is not a whole entry gives a damage text, and the row stops before the point is
    // compared.
    QTest::newRow("the last entry altered") << lastAltered << -1 << cutOrAltered.arg(l.file.size());
    QTest::newRow("the last entry cut short")
        << l.file.first(l.file.size() - 1) << -1 << cutOrAltered.arg(l.file.size() - 1);
    QTest::newRow("bytes after the last entry")
        << l.file + "tail"_ba << -1 << cutOrAltered.arg(l.file.size() + 4);
    QTest::newRow("the header cut short")
        << header.first(10) << -1 << u"ファイルの先頭が途中で切れています。"_s;
    QTest::newRow("another file") << QByteArray(400, 'x') << -1
                                  << u"変更履歴のファイルではありません（先頭の印が違います）。"_s;
    QByteArray version = l.file;
    version[4] = 2;
    QTest::newRow("another version")
        << version << -1 << u"この版の変更履歴は読めません（版 2）。"_s;
}

void TestChangeFile::endIsFoundFromTheLastBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(int, after);
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const QString path = dir.filePath(ChangeFile::fileName());
    if (file != "(missing)")
        writeFile(path, file);

    // endOf succeeds in every row; damage is returned as text in the value rather than as a failed
    // Result.
    const Result<ChangeFile::End> end = ChangeFile::endOf(path);
    QVERIFY2(end.ok(), qPrintable(end.reason()));
    QCOMPARE(end.value().damage, damage);
    if (after < 0)
        return;
    // The end of the file, after the last of the first entries (its digest and number); a
    // file that is not there or empty starts with the header.
    ChangeFile::Point expected;
    if (!file.isEmpty() && file != "(missing)") {
        expected = chained(ChangeFile::Point(), fiveChanges().first(after)).end;
        // The length comes from the file, not from the chain: with the second entry taken out, the
        // chain of five still ends at sequence 5, but the file is shorter by that entry's size.
        expected.length = file.size();
    }
    QCOMPARE(end.value().point, expected);
    // check(), reading the whole file, agrees.
    if (!file.isEmpty() && file != "(missing)") {
        QVERIFY(ChangeFile::check(file).endsWhole);
        QCOMPARE(ChangeFile::check(file).end, expected);
    }
}

void TestChangeFile::knownEndFindsEntriesTakenOffTheEnd()
{
    const Layout l = fiveChangeFile();
    // Stands for the end of the history kept somewhere other than the file itself.
    const ChangeFile::Point end = ChangeFile::check(l.file).end;
    // Without the end kept elsewhere, a shorter chain is whole.
    const QByteArray shorter = l.file.first(l.offsets[4]);
    QVERIFY(ChangeFile::check(shorter).ok());
    // Against the known end, the file cut back to four entries gives one problem at offsets[4].
    // The message gives the full length and offsets[4] + 1.
    const ChangeFile::Checked checked = ChangeFile::check(shorter, end);
    QCOMPARE(checked.problems.size(), 1);
    QCOMPARE(checked.problems[0].offset, l.offsets[4]);
    QCOMPARE(
        checked.problems[0].message,
        u"変更履歴が短くなっています。%1バイトまであったはずの記録が、%2バイト目から後ろで失われています。"_s
            .arg(l.file.size())
            .arg(l.offsets[4] + 1));
    QVERIFY(ChangeFile::check(l.file, end).ok());
    // A file as long as the known end whose last entry is another.
    ChangeFile::Point other = end;
    other.lastDigest = QByteArray(32, '\x01');
    QVERIFY(!ChangeFile::check(l.file, other).ok());
    // An empty file with a known end gives one problem.
    QCOMPARE(ChangeFile::check(QByteArray(), end).problems.size(), 1);
}

void TestChangeFile::checkFileOfAMissingFile()
{
    QTemporaryDir dir;
    // A missing file is read as an empty history: the Result and the check both succeed, with no
    // entries.
    const Result<ChangeFile::Checked> checked =
        ChangeFile::checkFile(dir.filePath(ChangeFile::fileName()));
    QVERIFY(checked.ok());
    QVERIFY(checked.value().ok());
    QVERIFY(checked.value().entries.isEmpty());
}

void TestChangeFile::append_data()
{
    // What the file holds before the three changes after the first two are appended.
    QTest::addColumn<int>("before"); // bytes of the appended part already there
    QTest::addColumn<bool>("zeros"); // the part already there reads as zeros
    QTest::addColumn<ChangeFile::Progress>("progress");

    // before is the number of rest's bytes already on disk, and -1 means all of them. Any part
    // already written but not all of it gives Partial.
    QTest::newRow("nothing yet") << 0 << false << ChangeFile::Progress::Untouched;
    QTest::newRow("cut after 1 byte") << 1 << false << ChangeFile::Progress::Partial;
    QTest::newRow("cut inside the second entry") << 900 << false << ChangeFile::Progress::Partial;
    // The file is as long as it would be after 900 bytes, but those bytes are zeros, so append has
    // to write over them.
    QTest::newRow("zeros where the write did not reach")
        << 900 << true << ChangeFile::Progress::Partial;
    QTest::newRow("all there") << -1 << false << ChangeFile::Progress::Done;
}

void TestChangeFile::append()
{
    QFETCH(int, before);
    QFETCH(bool, zeros);
    QFETCH(ChangeFile::Progress, progress);

    QTemporaryDir dir;
    const QString path = dir.filePath(ChangeFile::fileName());
    const ChangeFile::Chained first = chained(ChangeFile::Point(), fiveChanges().first(2));
    const ChangeFile::Chained rest = chained(first.end, fiveChanges().mid(2));
    const qsizetype there = before < 0 ? rest.bytes.size() : before;
    // Writes the first two entries, then either a prefix of rest or the same number of zero bytes.
    writeFile(path, first.bytes + (zeros ? QByteArray(there, '\0') : rest.bytes.first(there)));

    const Result<ChangeFile::Progress> found = ChangeFile::progressOf(path, first.end, rest.bytes);
    QVERIFY2(found.ok(), qPrintable(found.reason()));
    QCOMPARE(found.value(), progress);
    // Whatever it starts from, append must leave exactly first plus rest, after which progressOf
    // reports Done.
    const Status appended = ChangeFile::append(path, first.end, rest.bytes);
    QVERIFY2(appended.ok(), qPrintable(appended.reason()));
    QCOMPARE(readFile(path), first.bytes + rest.bytes);
    QCOMPARE(ChangeFile::progressOf(path, first.end, rest.bytes).value(),
             ChangeFile::Progress::Done);
    const ChangeFile::Checked checked = ChangeFile::check(readFile(path));
    QVERIFY(checked.ok());
    QCOMPARE(checked.end, rest.end);
}

void TestChangeFile::appendIsRepeatable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(ChangeFile::fileName());
    // The first change of a folder makes the file, header first.
    const ChangeFile::Chained first = chained(ChangeFile::Point(), fiveChanges().first(1));
    // A missing file with a default point has received none of the bytes.
    QCOMPARE(ChangeFile::progressOf(path, ChangeFile::Point(), first.bytes).value(),
             ChangeFile::Progress::Untouched);
    QVERIFY(ChangeFile::append(path, ChangeFile::Point(), first.bytes).ok());
    // The second append finds the bytes already there and leaves the file as it is.
    QVERIFY(ChangeFile::append(path, ChangeFile::Point(), first.bytes).ok());
    QCOMPARE(readFile(path), first.bytes);

    // The next append goes after it; repeating an older one now changes nothing.
    const ChangeFile::Chained second = chained(first.end, fiveChanges().mid(1, 1));
    QVERIFY(ChangeFile::append(path, first.end, second.bytes).ok());
    QVERIFY(ChangeFile::append(path, first.end, second.bytes).ok());
    QCOMPARE(readFile(path), first.bytes + second.bytes);
    // Once the file has moved past the default point, an append for that point fails and the file
    // is left unchanged.
    const Status old = ChangeFile::append(path, ChangeFile::Point(), first.bytes);
    QVERIFY(!old.ok());
    QCOMPARE(
        old.reason(),
        u"変更履歴に書き込めません。変更履歴「%1」の終わりが、書き込みを始めたときと違っているため、そのままにしました。"_s
            .arg(path));
    QCOMPARE(readFile(path), first.bytes + second.bytes);

    // Bytes made for a point the file is not at: its last entry is another one.
    ChangeFile::Point elsewhere = second.end;
    elsewhere.lastDigest = first.end.lastDigest;
    QCOMPARE(ChangeFile::progressOf(path, elsewhere, "x"_ba).value(),
             ChangeFile::Progress::Foreign);
    QVERIFY(!ChangeFile::append(path, elsewhere, "x"_ba).ok());
    // A file that is longer than point and bytes together.
    QCOMPARE(ChangeFile::progressOf(path, first.end, second.bytes.first(10)).value(),
             ChangeFile::Progress::Foreign);
    QCOMPARE(readFile(path), first.bytes + second.bytes);
    // A point inside the header is no place an entry could end.
    ChangeFile::Point inside;
    inside.length = 20;
    QCOMPARE(ChangeFile::progressOf(path, inside, QByteArray(4096, 'x')).value(),
             ChangeFile::Progress::Foreign);
    // A missing file is not at a point past its start.
    QCOMPARE(ChangeFile::progressOf(dir.filePath(u"none"_s), first.end, second.bytes).value(),
             ChangeFile::Progress::Foreign);
}

void TestChangeFile::failedAppendIsFinishedOrTakenBack_data()
{
    QTest::addColumn<bool>("fresh");
    QTest::newRow("the first change makes the file") << true;
    QTest::newRow("appended to entries") << false;
}

void TestChangeFile::failedAppendIsFinishedOrTakenBack()
{
    // Each step of an append fails in turn, a write after letting 300 of its bytes through: the
    // failure is reported, and running the append again (as a journal does after a crash)
    // finishes it, or taking it back leaves the file as it was.
    QFETCH(bool, fresh);
    const ChangeFile::Chained first = chained(ChangeFile::Point(), fiveChanges().first(2));
    const ChangeFile::Chained rest = chained(first.end, fiveChanges().mid(2));
    const QByteArray initial = fresh ? QByteArray() : first.bytes;
    const ChangeFile::Point point = fresh ? ChangeFile::Point() : first.end;
    const QByteArray bytes = fresh ? first.bytes : rest.bytes;
    const auto prepare = [&](const QString& path) {
        if (!fresh)
            writeFile(path, initial);
    };
    // A run with a FailingDevice and no plan counts how many steps a successful append takes. Each
    // of those steps is then failed in turn.
    int steps = 0;
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(ChangeFile::fileName());
        prepare(path);
        const FailingDevice device;
        QVERIFY(ChangeFile::append(path, point, bytes).ok());
        steps = device.steps();
    }
    QVERIFY(steps >= 2);
    for (int step = 0; step < steps; ++step) {
        // Each failed step is recovered both ways: once by appending again, once by taking the
        // append back.
        for (const bool finish : {true, false}) {
            QTemporaryDir dir;
            const QString path = dir.filePath(ChangeFile::fileName());
            prepare(path);
            // The FailingDevice lives only inside this lambda, so it is destroyed before the retry
            // or takeBack runs.
            const Status failed = [&] {
                // Fails at this step with ENOSPC, after 300 bytes for a write, as the comment
                // above describes.
                const FailingDevice device(FailingDevice::Plan{step, 300, ENOSPC, false});
                return ChangeFile::append(path, point, bytes);
            }();
            QVERIFY2(!failed.ok(), qPrintable(QString::number(step)));
            // The ENOSPC error appears in the reason as a message about lack of disk space.
            QVERIFY(failed.reason().contains(u"ディスクの空き容量が足りません"_s));
            if (finish) {
                QVERIFY(ChangeFile::append(path, point, bytes).ok());
                QCOMPARE(readFile(path), initial + bytes);
            } else {
                QVERIFY(ChangeFile::takeBack(path, point, bytes).ok());
                const QByteArray left = readFile(path);
                // A file the failed append made may stay behind, empty.
                QVERIFY2(left == initial || (fresh && left == "(missing)"), left.left(20));
            }
        }
    }
}

void TestChangeFile::takeBack_data()
{
    // before counts rest's bytes on disk before takeBack: -1 means all of them, and -2 means bytes
    // that are not from rest.
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("leftOver"); // bytes of the file after it; -1 the file as it was

    QTest::newRow("nothing written") << 0 << true << 0;
    QTest::newRow("part written") << 500 << true << 0;
    QTest::newRow("all written") << -1 << true << 0;
    // Bytes after the point that are not a prefix of rest make takeBack fail and leave the file as
    // it was.
    QTest::newRow("something else after the point") << -2 << false << -1;
}

void TestChangeFile::takeBack()
{
    QFETCH(int, before);
    QFETCH(bool, succeeds);
    QFETCH(int, leftOver);

    QTemporaryDir dir;
    const QString path = dir.filePath(ChangeFile::fileName());
    const ChangeFile::Chained first = chained(ChangeFile::Point(), fiveChanges().first(2));
    const ChangeFile::Chained rest = chained(first.end, fiveChanges().mid(2));
    QByteArray initial = first.bytes;
    if (before == -1)
        initial += rest.bytes;
    else if (before == -2)
        initial += "another program's bytes"_ba;
    else
        initial += rest.bytes.first(before);
    writeFile(path, initial);

    const Status status = ChangeFile::takeBack(path, first.end, rest.bytes);
    QCOMPARE(status.ok(), succeeds);
    // On success the file is cut back to first.bytes; otherwise it still holds initial.
    QCOMPARE(readFile(path), leftOver < 0 ? initial : first.bytes);
}

QTEST_GUILESS_MAIN(TestChangeFile)
#include "tst_changefile.moc"
