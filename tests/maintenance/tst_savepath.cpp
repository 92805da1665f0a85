/*
 * Tests SavePath::check, SavePath::withExtension, SavePath::yearLabel and LedgerShape::examine
 * against a temporary folder that init rebuilds before each test function. init lays out a data
 * folder holding its data, backup, office, journal and lock files. Beside it sit an earlier year
 * file, two CSV files and a text file, so check can be run on each kind of path and its action and
 * message compared with the expected ones. check_data mostly adds each row twice through the both
 * helper, once per SavePath::Kind, and adds rows singly where the outcome differs by kind.
 * ledgerShape writes crafted record bytes to one file, compares the finding's kind, record count
 * and reason, and confirms the file still holds the same bytes.
 */
#include "core/maintenance/LedgerShape.h"
#include "core/maintenance/SavePath.h"
#include "support/FileBytes.h"
#include "support/SampleRecords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(SavePath::Kind)
Q_DECLARE_METATYPE(SavePath::Verdict::Action)
Q_DECLARE_METATYPE(LedgerShape::Finding::Kind)

namespace {

// Builds one sample record with the given reference number, a name formed from that number and the
// given deletion flag, and returns its serialized bytes; value() takes for granted that toBytes
// succeeded.
QByteArray recordBytes(qint32 turnNum, qint16 deleted = 0)
{
    return SampleRecords::record(turnNum, u"株式会社%1"_s.arg(turnNum), deleted).toBytes().value();
}

// count records numbered 1, 2, ...; the second deleted when there is one.
QByteArray ledgerBytes(int count)
{
    QByteArray bytes;
    for (int n = 1; n <= count; ++n)
        bytes += recordBytes(n, n == 2 ? 1 : 0);
    return bytes;
}

// bytes is taken by value, so the caller's array is left unchanged; offset and the byte after it
// must lie inside bytes. For example, withValue(three, 2 * 296 + 4, 2) puts 2 in the deletion flag
// of the third record, which ledgerShape_data expects to be rejected.
QByteArray withValue(QByteArray bytes, int offset, qint16 value)
{
    qToLittleEndian<qint16>(value, bytes.data() + offset);
    return bytes;
}

// A CSV export of two records, as the export writes it (code page 932 bytes do not matter here).
const QByteArray CsvText = "\"1\",\"0\",\"1\",\"corp\",\"Tokyo\"\r\n\"2\",\"0\",\"1\",\"ind\"\r\n";

} // namespace

// The checks a path from a save dialog passes before anything is written to it, and the test
// that tells a ledger from other files.
class TestSavePath final : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function, so each one starts from a fresh folder and no test sees
    // files left or changed by another.
    void init();

    void check_data();
    void check();
    void nothingIsWrittenByTheCheck();
    void extensionIsAddedToANameWithout_data();
    void extensionIsAddedToANameWithout();
    void yearLabel_data();
    void yearLabel();
    void ledgerShape_data();
    void ledgerShape();
    void shapeOfWhatIsNoFile();

private:
    // Held by pointer so init can replace it; resetting it destroys the previous temporary
    // directory together with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of the data folder inside the temporary directory; the check rows name their paths
    // relative to the temporary directory, so rows reach this folder through its name.
    QString m_folderPath;
};

void TestSavePath::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_folderPath = m_dir->filePath(u"Vandrel"_s);
    // Makes the data folder and a subfolder, which the ".." row walks through and the folder row
    // chooses as a target.
    QVERIFY(QDir().mkpath(m_folderPath + u"/sub"_s));
    const DataFolder folder(m_folderPath);
    // The data file holds 5 records and the backup 8, so both pass as ledgers when check examines
    // them.
    QVERIFY(writeBytes(folder.dataFile(), ledgerBytes(5)));
    QVERIFY(writeBytes(folder.backupFile(), ledgerBytes(8)));
    QVERIFY(writeBytes(folder.officeFile(), "15\r\n"));
    QVERIFY(writeBytes(m_folderPath + u"/miltona.journal"_s, "journal"));
    QVERIFY(writeBytes(m_folderPath + u"/miltona.lock"_s, "123\n"));
    // An earlier year file of 12 records; that count is what the expected refusal message for a
    // CSV export over it reports.
    QVERIFY(writeBytes(m_dir->filePath(u"処理簿_平成15年度.dat"_s), ledgerBytes(12)));
    QVERIFY(writeBytes(m_dir->filePath(u"old.csv"_s), CsvText));
    // An existing empty file, which a CSV export may still be asked to replace.
    QVERIFY(writeBytes(m_dir->filePath(u"empty.csv"_s), QByteArray()));
    // As long as two records, but text: its flags are no ledger's.
    QVERIFY(writeBytes(m_dir->filePath(u"text.csv"_s), QByteArray(2 * 296, 'a')));
}

void TestSavePath::check_data()
{
    QTest::addColumn<QString>("chosen");   // relative to the temporary folder
    QTest::addColumn<QString>("link");     // made first as a symbolic link to this target
    QTest::addColumn<QString>("hardLink"); // made first as a hard link to this file
    QTest::addColumn<SavePath::Kind>("kind");
    QTest::addColumn<SavePath::Verdict::Action>("action");
    QTest::addColumn<QString>("message"); // %1: the chosen path

    using Action = SavePath::Verdict::Action;
    // The messages: %1 is the chosen path, %2 what the file was to become.
    const auto both = [](const char* name, const QString& chosen, const QString& link,
                         const QString& hardLink, Action action, const QString& message) {
        // Adds one row for each kind, labelled "CSV" or "year file", with the same expected action
        // and message, for outcomes that do not depend on what is being saved.
        for (const auto& [kind, label] : {std::pair{SavePath::Kind::Document, "CSV"},
                                          std::pair{SavePath::Kind::Ledger, "year file"}})
            QTest::addRow("%s, %s", name, label)
                << chosen << link << hardLink << kind << action << message;
    };
    // Every row that chooses one of the folder's own files expects a refusal whose message names
    // the file's role and its stored name; check fills in %1 and %2.
    const auto refusedAsOwn = [&](const char* name, const QString& chosen, const QString& what,
                                  const QString& link = QString(),
                                  const QString& hardLink = QString()) {
        both(name, chosen, link, hardLink, Action::Refuse,
             u"「%1」はミルトナの"_s + what + u"です。%2には別の名前を指定して下さい。"_s);
    };

    refusedAsOwn("the data file", u"Vandrel/Vandrel01.dat"_s, u"データファイル（Vandrel01.dat）"_s);
    refusedAsOwn("the history", u"Vandrel/Vandrel_Bup.dat"_s,
                 u"バックアップファイル（Vandrel_Bup.dat）"_s);
    refusedAsOwn("the office file", u"Vandrel/OfficeReg.csv"_s,
                 u"事務所データのファイル（OfficeReg.csv）"_s);
    refusedAsOwn("the journal", u"Vandrel/miltona.journal"_s,
                 u"書き込みの記録（miltona.journal）"_s);
    refusedAsOwn("the lock", u"Vandrel/miltona.lock"_s, u"使用中の印のファイル（miltona.lock）"_s);
    // Reaches the data file through the subfolder and "..", so check has to compare resolved
    // paths, not the text typed.
    refusedAsOwn("through ..", u"Vandrel/sub/../Vandrel01.dat"_s,
                 u"データファイル（Vandrel01.dat）"_s);
    // Differs from the data file only in letter case; the expected message still names the file as
    // stored.
    refusedAsOwn("another case", u"Vandrel/vandrel01.DAT"_s, u"データファイル（Vandrel01.dat）"_s);
    // The link column is set, so check first makes year.dat a symbolic link to the data file
    // before judging it.
    refusedAsOwn("a symbolic link to the data file", u"year.dat"_s,
                 u"データファイル（Vandrel01.dat）"_s, u"Vandrel/Vandrel01.dat"_s);
    // A link target without a dot is taken as a folder: check makes "books" a symbolic link to the
    // data folder, so books/OfficeReg.csv reaches the office file.
    refusedAsOwn("a link to the folder", u"books/OfficeReg.csv"_s,
                 u"事務所データのファイル（OfficeReg.csv）"_s, u"Vandrel"_s);
    // history.csv is made a hard link to the backup file; this row is skipped outside Unix.
    refusedAsOwn("a hard link to the history", u"history.csv"_s,
                 u"バックアップファイル（Vandrel_Bup.dat）"_s, QString(),
                 u"Vandrel/Vandrel_Bup.dat"_s);

    // A name that does not exist yet is written straight away with no message, whether it sits
    // beside the ledger or not.
    both("a new name", u"H16.csv"_s, QString(), QString(), Action::Write, QString());
    both("a new name beside the ledger", u"Vandrel/H16.dat"_s, QString(), QString(), Action::Write,
         QString());

    // A closed year and a history set aside are written once; an export never replaces a ledger.
    const QString exists = u"「%1」は既にあります。%2は既にあるファイルを置き換えずに"
                           u"新しく作ります。別の名前を指定して下さい。"_s;
    const QString ask = u"「%1」は既にあります。置き換えますか。"_s;
    // An export over a file that passes as a ledger is refused, and the message gives its record
    // count.
    QTest::newRow("an earlier year file, CSV")
        << u"処理簿_平成15年度.dat"_s << QString() << QString() << SavePath::Kind::Document
        << Action::Refuse
        << u"「%1」は業務処理簿のファイル（12件のレコード）です。%2で置き換える"
           u"ことはできません。別の名前を指定して下さい。"_s;
    // A year file is refused over any existing file, ledger or not, with the same message.
    QTest::newRow("an earlier year file, year file")
        << u"処理簿_平成15年度.dat"_s << QString() << QString() << SavePath::Kind::Ledger
        << Action::Refuse << exists;
    // An export over an existing file that is not a ledger asks before replacing it.
    QTest::newRow("an earlier CSV, CSV") << u"old.csv"_s << QString() << QString()
                                         << SavePath::Kind::Document << Action::AskReplace << ask;
    QTest::newRow("an earlier CSV, year file")
        << u"old.csv"_s << QString() << QString() << SavePath::Kind::Ledger << Action::Refuse
        << exists;
    QTest::newRow("an empty file, CSV") << u"empty.csv"_s << QString() << QString()
                                        << SavePath::Kind::Document << Action::AskReplace << ask;
    // text.csv is exactly two records long but fails the ledger test, so it is treated like any
    // other file.
    QTest::newRow("records' length, not a ledger, CSV")
        << u"text.csv"_s << QString() << QString() << SavePath::Kind::Document << Action::AskReplace
        << ask;
    // A folder at the chosen path is refused for both kinds.
    both("a folder", u"Vandrel/sub"_s, QString(), QString(), Action::Refuse,
         u"「%1」はファイルではありません（フォルダー）。%2には別の名前を指定して下さい。"_s);
}

void TestSavePath::check()
{
    QFETCH(QString, chosen);
    QFETCH(QString, link);
    QFETCH(QString, hardLink);
    QFETCH(SavePath::Kind, kind);
    QFETCH(SavePath::Verdict::Action, action);
    QFETCH(QString, message);

    // Rows give paths relative to the temporary directory; the full path is what check receives.
    const QString path = m_dir->filePath(chosen);
    if (!link.isEmpty()) {
        // A target without a dot is a folder; the link is then made at the chosen path's parent
        // folder, not at the file.
        const bool toFolder = !link.contains(u'.');
        QVERIFY(
            QFile::link(m_dir->filePath(link), toFolder ? QFileInfo(path).absolutePath() : path));
    }
#ifdef Q_OS_UNIX
    // ::link returns 0 on success; it makes a second name for the same file, which only a check
    // that compares file identity can see through.
    if (!hardLink.isEmpty())
        QCOMPARE(::link(QFile::encodeName(m_dir->filePath(hardLink)).constData(),
                        QFile::encodeName(path).constData()),
                 0);
#else
    if (!hardLink.isEmpty())
        QSKIP("hard links are made with the system's own call");
#endif

    // The same text goes to check and is substituted as %2 in the expected message.
    const QString target = kind == SavePath::Kind::Document ? u"CSVファイル"_s : u"年度ファイル"_s;
    const SavePath::Verdict verdict = SavePath::check(path, DataFolder(m_folderPath), kind, target);
    QCOMPARE(verdict.action, action);
    // check shows the path with native separators, so the expected %1 uses them too.
    const QString shown = QDir::toNativeSeparators(path);
    // Messages with %2 take both the path and the target, messages without a message stay null,
    // and the rest take only the path.
    const QString expected = message.contains(u"%2"_s) ? message.arg(shown, target)
                             : message.isEmpty()       ? QString()
                                                       : message.arg(shown);
    QCOMPARE(verdict.message, expected);
}

void TestSavePath::nothingIsWrittenByTheCheck()
{
    const DataFolder folder(m_folderPath);
    // The listing is taken before any check so it can be compared afterwards.
    const QStringList files = QDir(m_folderPath).entryList(QDir::Files);
    const QByteArray data = bytesOf(folder.dataFile());
    // Runs check on an own file, an existing CSV and a new name, each for both kinds; any of them
    // writing, creating or truncating a file would fail the comparisons below.
    for (const QString& chosen :
         {folder.dataFile(), m_dir->filePath(u"old.csv"_s), m_dir->filePath(u"new.csv"_s)}) {
        for (const SavePath::Kind kind : {SavePath::Kind::Document, SavePath::Kind::Ledger})
            (void)SavePath::check(chosen, folder, kind, u"CSVファイル"_s);
    }
    QCOMPARE(QDir(m_folderPath).entryList(QDir::Files), files);
    QCOMPARE(bytesOf(folder.dataFile()), data);
    QCOMPARE(bytesOf(m_dir->filePath(u"old.csv"_s)), CsvText);
    QVERIFY(!QFile::exists(m_dir->filePath(u"new.csv"_s)));
}

void TestSavePath::extensionIsAddedToANameWithout_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("path");
    // The extension is added only when the last path component has none: a dot at the end gets the
    // extension after it, a dot in the folder name does not count, and "R7.1" already has the
    // extension "1".
    QTest::newRow("no extension") << u"/d/業務処理簿"_s << u"/d/業務処理簿.csv"_s;
    QTest::newRow("its own extension") << u"/d/a.csv"_s << u"/d/a.csv"_s;
    QTest::newRow("another extension is the user's") << u"/d/a.txt"_s << u"/d/a.txt"_s;
    QTest::newRow("a dot at the end") << u"/d/a."_s << u"/d/a.csv"_s;
    QTest::newRow("a dot in the folder only") << u"/d.x/a"_s << u"/d.x/a.csv"_s;
    QTest::newRow("a year in the name") << u"/d/R7.1"_s << u"/d/R7.1"_s;
}

void TestSavePath::extensionIsAddedToANameWithout()
{
    QFETCH(QString, chosen);
    QFETCH(QString, path);
    QCOMPARE(SavePath::withExtension(chosen, u"csv"_s), path);
}

void TestSavePath::yearLabel_data()
{
    QTest::addColumn<QList<int>>("from"); // Heisei year, month, day
    QTest::addColumn<QString>("label");
    QTest::newRow("Heisei") << QList<int>{30, 4, 1} << u"平成30年度"_s;
    QTest::newRow("the last Heisei day") << QList<int>{31, 4, 30} << u"平成31年度"_s;
    // The same year 31 gives Heisei for 30 April and Reiwa from 1 May, where the first Reiwa year
    // is written with 元 instead of a number; year 37 gives Reiwa 37 - 30 = 7.
    QTest::newRow("the first Reiwa day") << QList<int>{31, 5, 1} << u"令和元年度"_s;
    QTest::newRow("Reiwa 7") << QList<int>{37, 1, 1} << u"令和7年度"_s;
    // A from-year of 0 means no period, and the label is then empty.
    QTest::newRow("no period") << QList<int>{0, 1, 1} << QString();
}

void TestSavePath::yearLabel()
{
    QFETCH(QList<int>, from);
    QFETCH(QString, label);
    // Only the from-date is filled in; yearLabel is expected to use nothing else.
    Period period;
    period.PeriodFromYear = qint16(from[0]);
    period.PeriodFromMonth = qint16(from[1]);
    period.PeriodFromDay = qint16(from[2]);
    QCOMPARE(SavePath::yearLabel(period), label);
}

void TestSavePath::ledgerShape_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<LedgerShape::Finding::Kind>("kind");
    QTest::addColumn<qint64>("records");
    QTest::addColumn<QString>("why");

    using Kind = LedgerShape::Finding::Kind;
    // Three records with the second deleted; most rows change one 16-bit value in a copy of these
    // bytes.
    const QByteArray three = ledgerBytes(3);
    QTest::newRow("empty") << QByteArray() << Kind::Empty << qint64(0) << QString();
    QTest::newRow("three records, one deleted") << three << Kind::Ledger << qint64(3) << QString();
    // The smallest and largest 16-bit reference numbers both pass.
    QTest::newRow("reference numbers -32768 and 32767")
        << recordBytes(-32768) + recordBytes(32767) << Kind::Ledger << qint64(2) << QString();
    // A value of 2 at offset 8 is accepted, while 3 at offset 10 is rejected below.
    QTest::newRow("a check box greyed")
        << withValue(three, 8, 2) << Kind::Ledger << qint64(3) << QString();
    // 700 bytes lie between 2 * 296 = 592 and 3 * 296 = 888, so the length alone rules it out and
    // no record is judged.
    QTest::newRow("cut short") << three.first(700) << Kind::NotLedger << qint64(0)
                               << u"長さ700バイトがレコードの長さ296バイトの倍数ではありません。"_s;
    // CsvText is 28 + 19 = 47 bytes long, not a multiple of 296.
    QTest::newRow("a CSV export")
        << CsvText << Kind::NotLedger << qint64(0)
        << u"長さ47バイトがレコードの長さ296バイトの倍数ではありません。"_s;
    // The length fits exactly one record, so the fields are judged, and the first one checked, the
    // reference number, fails.
    QTest::newRow("text of a record's length")
        << QByteArray(296, 'a') << Kind::NotLedger << qint64(0)
        << u"レコード1の整理番号の値が業務処理簿のものではありません。"_s;
    // 40000 does not fit in 16 bits; record 1 passes and record 2 is reported.
    QTest::newRow("a reference number above 16 bits")
        << recordBytes(1) + recordBytes(40000) << Kind::NotLedger << qint64(0)
        << u"レコード2の整理番号の値が業務処理簿のものではありません。"_s;
    // Offset 2 * 296 + 4 is the deletion flag of the third record.
    QTest::newRow("a deletion flag of 2")
        << withValue(three, 2 * 296 + 4, 2) << Kind::NotLedger << qint64(0)
        << u"レコード3の削除の印の値が業務処理簿のものではありません。"_s;
    QTest::newRow("a check box of 3")
        << withValue(three, 10, 3) << Kind::NotLedger << qint64(0)
        << u"レコード1の業務区分の値が業務処理簿のものではありません。"_s;
    // Offset 296 + 174 is a field of the second record.
    QTest::newRow("an option of 2")
        << withValue(three, 296 + 174, 2) << Kind::NotLedger << qint64(0)
        << u"レコード2の添付書面の値が業務処理簿のものではありません。"_s;
    QTest::newRow("a charge option of -2")
        << withValue(three, 184, -2) << Kind::NotLedger << qint64(0)
        << u"レコード1の担当の値が業務処理簿のものではありません。"_s;
    // Stored dates are not judged: files hold what the office typed over the years.
    QTest::newRow("a month of 13")
        << withValue(three, 168, 13) << Kind::Ledger << qint64(3) << QString();
    // Past the first block of records read.
    QByteArray long_ = ledgerBytes(1030);
    // Record 1030 starts at 1029 * 296, so offset 4 past that is its deletion flag; a NotLedger
    // finding reports 0 records.
    qToLittleEndian<qint16>(9, long_.data() + 1029 * 296 + 4);
    QTest::newRow("the 1030th record")
        << long_ << Kind::NotLedger << qint64(0)
        << u"レコード1030の削除の印の値が業務処理簿のものではありません。"_s;
}

void TestSavePath::ledgerShape()
{
    QFETCH(QByteArray, bytes);
    QFETCH(LedgerShape::Finding::Kind, kind);
    QFETCH(qint64, records);
    QFETCH(QString, why);

    const QString path = m_dir->filePath(u"examined.dat"_s);
    QVERIFY(writeBytes(path, bytes));
    // examine succeeds for any file it can read; whether the bytes are a ledger is told by the
    // finding's kind, not by failure.
    const Result<LedgerShape::Finding> finding = LedgerShape::examine(path);
    QVERIFY2(finding.ok(), qPrintable(finding.reason()));
    QCOMPARE(finding.value().kind, kind);
    QCOMPARE(finding.value().records, records);
    QCOMPARE(finding.value().why, why);
    // Examining must leave the file's bytes as they were.
    QCOMPARE(bytesOf(path), bytes);
}

void TestSavePath::shapeOfWhatIsNoFile()
{
    const QString missing = m_dir->filePath(u"missing.dat"_s);
    // A missing path fails and examine does not create it; a folder fails too.
    QVERIFY(!LedgerShape::examine(missing).ok());
    QVERIFY(!QFile::exists(missing));
    QVERIFY(!LedgerShape::examine(m_folderPath).ok());
#ifdef Q_OS_UNIX
    const QString fifo = m_dir->filePath(u"fifo.dat"_s);
    // mkfifo returns 0 on success; examine must refuse the named pipe with a reason that says what
    // it is.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const Result<LedgerShape::Finding> finding = LedgerShape::examine(fifo);
    QVERIFY(!finding.ok());
    QVERIFY2(finding.reason().contains(u"名前付きパイプ"_s), qPrintable(finding.reason()));
#endif
}

QTEST_GUILESS_MAIN(TestSavePath)
#include "tst_savepath.moc"
