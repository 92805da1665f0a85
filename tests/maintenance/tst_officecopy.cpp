/*
 * Checks OfficeCopy, which derives a copy's path from a year file's path and writes the data
 * folder's office file under that name. pathFor is driven by a table of year paths and the copy
 * paths they must give. write is driven by a table that sets up the office file (sample, none or
 * damaged) and whatever already stands at the copy's name. It then compares the Result, the bytes
 * at the copy's name, the listing of the temporary folder and the office file itself. init gives
 * every row a fresh QTemporaryDir, so rows never see each other's files.
 */
#include "core/maintenance/OfficeCopy.h"
#include "core/office/OfficeFile.h"
#include "support/FileBytes.h"
#include "support/SampleOffice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using OfficeCopy::Outcome;

// Without this declaration Outcome could not be a QTest column, so addColumn<Outcome> and
// QFETCH(Outcome, ...) in write would not compile.
Q_DECLARE_METATYPE(OfficeCopy::Outcome)

namespace {} // namespace

// The office data's copy that the year-end renewal leaves beside the year file.
class TestOfficeCopy final : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each data row as well as each test function, so every row of write
    // starts in an empty folder.
    void init();

    void pathFor_data();
    void pathFor();
    void write_data();
    void write();

private:
    // Owned through a pointer so that init can swap in a new folder; the old QTemporaryDir is
    // destroyed, and by default removed, when the pointer is reset.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestOfficeCopy::init()
{
    // A failed QTemporaryDir would make every later path meaningless, so the row stops here
    // instead.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestOfficeCopy::pathFor_data()
{
    QTest::addColumn<QString>("yearPath");
    QTest::addColumn<QString>("copyPath");

    // A .dat extension is dropped and the suffix is added to the stem: "処理簿_平成30年度.dat" gives
    // "処理簿_平成30年度_事務所.csv". A name without an extension gives the same copy name.
    QTest::newRow("a .dat name") << u"/home/a/処理簿_平成30年度.dat"_s
                                 << u"/home/a/処理簿_平成30年度_事務所.csv"_s;
    QTest::newRow("no extension") << u"/home/a/処理簿_平成30年度"_s
                                  << u"/home/a/処理簿_平成30年度_事務所.csv"_s;
    // The .DAT extension is matched without regard to case.
    QTest::newRow("upper case") << u"/home/a/H30.DAT"_s << u"/home/a/H30_事務所.csv"_s;
    // Only the last suffix is dropped, so "H30.3.dat" keeps ".3" in "H30.3_事務所.csv".
    QTest::newRow("dots in the name") << u"/home/a/H30.3.dat"_s << u"/home/a/H30.3_事務所.csv"_s;
    // Any extension other than .dat stays part of the stem: "H30.bin" gives "H30.bin_事務所.csv".
    QTest::newRow("another extension") << u"/home/a/H30.bin"_s << u"/home/a/H30.bin_事務所.csv"_s;
}

void TestOfficeCopy::pathFor()
{
    QFETCH(QString, yearPath);
    QFETCH(QString, copyPath);
    QCOMPARE(OfficeCopy::pathFor(yearPath), copyPath);
}

void TestOfficeCopy::write_data()
{
    QTest::addColumn<QString>("office"); // "sample", "none" or "damaged"
    QTest::addColumn<QString>("beside"); // what is at the copy's name first
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("reasonHas"); // part of the failure's reason
    QTest::addColumn<QString>("copyHolds"); // "office" or what was there before

    // Without replace, only a missing copy or one with identical bytes leaves the office bytes at
    // the copy's name. A differing file is reported as Occupied and left as it was.
    QTest::newRow("nothing there") << u"sample"_s << u"nothing"_s << false << true
                                   << Outcome::Written << QString() << u"office"_s;
    QTest::newRow("the same bytes there") << u"sample"_s << u"same"_s << false << true
                                          << Outcome::AlreadyThere << QString() << u"office"_s;
    QTest::newRow("a user's file there") << u"sample"_s << u"other"_s << false << true
                                         << Outcome::Occupied << QString() << u"other"_s;
    QTest::newRow("a user's file, replace") << u"sample"_s << u"other"_s << true << true
                                            << Outcome::Written << QString() << u"office"_s;
    // When ok is false only the reason is checked, so the outcome column of these rows is not
    // compared.
    QTest::newRow("no office file") << u"none"_s << u"nothing"_s << false << false
                                    << Outcome::Written << u"がありません"_s << u"nothing"_s;
    QTest::newRow("a damaged office file")
        << u"damaged"_s << u"nothing"_s << false << false << Outcome::Written << u"読み込めません"_s
        << u"nothing"_s;
    // Even with replace set, a folder at the copy's name is refused and stays a folder.
    QTest::newRow("a folder in its place")
        << u"sample"_s << u"folder"_s << true << false << Outcome::Written
        << u"ファイルではありません"_s << u"folder"_s;
    // A symbolic link at the copy's name that points back to the office file is refused, and the
    // link is kept. Writing through it would overwrite the office file with itself.
    QTest::newRow("a link to the office file")
        << u"sample"_s << u"link"_s << true << false << Outcome::Written
        << u"事務所データのファイル（OfficeReg.csv）"_s << u"link"_s;
}

void TestOfficeCopy::write()
{
    QFETCH(QString, office);
    QFETCH(QString, beside);
    QFETCH(bool, replace);
    QFETCH(bool, ok);
    QFETCH(Outcome, outcome);
    QFETCH(QString, reasonHas);
    QFETCH(QString, copyHolds);

    // The data folder sits inside the temporary folder, beside the year file, so the listing at
    // the end sees it as one entry.
    const QString folderPath = m_dir->filePath(u"Vandrel"_s);
    QVERIFY(QDir().mkpath(folderPath));
    const DataFolder folder(folderPath);
    // For "none" nothing is written, so the office file is missing when write runs.
    if (office == u"sample"_s)
        QVERIFY(OfficeFile::save(folder.officeFile(), SampleOffice::corporation()).ok());
    else if (office == u"damaged"_s)
        QVERIFY(writeBytes(folder.officeFile(), "15\r\n"));
    // Taken before write runs, so the end of the test can show both that the copy matches and that
    // the office file did not change.
    const QByteArray officeBytes = bytesOf(folder.officeFile());

    // The year file itself is never created; write only needs its name. The copy's name is the one
    // pathFor gives for it.
    const QString yearPath = m_dir->filePath(u"処理簿_平成30年度.dat"_s);
    const QString copyPath = m_dir->filePath(u"処理簿_平成30年度_事務所.csv"_s);
    const QByteArray other = "a file of the user's\r\n";
    // "same" writes exactly the office bytes, which is the case that must come back as
    // AlreadyThere rather than Written.
    if (beside == u"same"_s)
        QVERIFY(writeBytes(copyPath, officeBytes));
    else if (beside == u"other"_s)
        QVERIFY(writeBytes(copyPath, other));
    else if (beside == u"folder"_s)
        QVERIFY(QDir().mkdir(copyPath));
    else if (beside == u"link"_s)
        QVERIFY(QFile::link(folder.officeFile(), copyPath));

    // The third argument is the table's replace flag, which decides whether an unrelated file at
    // the copy's name may be set aside.
    const Result<Outcome> written = OfficeCopy::write(folder, yearPath, replace);
    QCOMPARE(written.ok(), ok);
    // The value is read only on success and the reason only on failure, since a failed Result is
    // not expected to carry an Outcome.
    if (ok) {
        QCOMPARE(written.value(), outcome);
    } else {
        QVERIFY2(written.reason().contains(reasonHas), qPrintable(written.reason()));
    }

    if (copyHolds == u"office"_s)
        QCOMPARE(bytesOf(copyPath), officeBytes);
    else if (copyHolds == u"other"_s)
        QCOMPARE(bytesOf(copyPath), other);
    else if (copyHolds == u"nothing"_s)
        QVERIFY(!QFile::exists(copyPath));
    else if (copyHolds == u"folder"_s)
        QVERIFY(QFileInfo(copyPath).isDir());
    else if (copyHolds == u"link"_s)
        QVERIFY(QFileInfo(copyPath).isSymLink());

    // A user's file that was replaced is kept; nothing else is added beside the year file.
    QStringList expected{u"Vandrel"_s};
    // The copy's name appears in the listing whenever anything, even a folder or link, stands
    // there.
    if (copyHolds != u"nothing"_s)
        expected << u"処理簿_平成30年度_事務所.csv"_s;
    // Replacing a user's file moves it to the copy's name plus ".bak", and that file must hold the
    // user's original bytes.
    if (beside == u"other"_s && replace) {
        expected << u"処理簿_平成30年度_事務所.csv.bak"_s;
        QCOMPARE(bytesOf(copyPath + u".bak"_s), other);
    }
    // QDir::System widens the listing to special entries, so no stray entry of any kind escapes
    // the comparison.
    QStringList listed =
        QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    // Both lists are sorted because expected is built in case order; only the set of names
    // matters.
    listed.sort();
    expected.sort();
    QCOMPARE(listed, expected);
    // The office file itself is never touched.
    QCOMPARE(bytesOf(folder.officeFile()), officeBytes);
}

QTEST_GUILESS_MAIN(TestOfficeCopy)
#include "tst_officecopy.moc"
