// What cannot be moved whole between a data folder and the server is refused before anything
// is read into the server or written into the folder, with the reason in Japanese.

#include "ServerFixtures.h"
#include "core/server/FolderLedger.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ServerFixtures;

// OfficeFiles is used as a QTest column type, which needs this metatype declaration.
Q_DECLARE_METATYPE(ServerFixtures::OfficeFiles)

class FolderLedgerTest final : public QObject {
    Q_OBJECT

private slots:
    void readRefused_data()
    {
        QTest::addColumn<OfficeFiles>("files");
        QTest::addColumn<QStringList>("extra"); // name=content written into the data folder
        QTest::addColumn<bool>("sameYearTwice");
        QTest::addColumn<QString>("message");

        // Three records, numbered 1 to 3, used as both data file and history, so the two agree.
        // Each row then breaks exactly one thing.
        const QByteArray c = records(1, 3, "C");
        QTest::newRow("no ledger files")
            << OfficeFiles{} << QStringList() << false << u"業務処理簿のファイル"_s;
        // 100 extra bytes leave the data file's length off a multiple of 296. The reason is
        // expected to name the repair command.
        QTest::newRow("a cut-off last record")
            << OfficeFiles{c + QByteArray(100, 'x'), c, officeFile(), {}} << QStringList() << false
            << u"miltona-ledger repair"_s;
        QTest::newRow("records without their history")
            << OfficeFiles{c, std::nullopt, officeFile(), {}} << QStringList() << false
            << u"全期間の履歴ファイル"_s;
        // An office file with one line where 22 are laid out.
        QTest::newRow("an office file that cannot be read")
            << OfficeFiles{c, c, QByteArray("15\r\n"), {}} << QStringList() << false
            << u"事務所データ"_s;
        // The extra column puts a miltona.journal file into the data folder before the read.
        QTest::newRow("a write left unfinished")
            << OfficeFiles{c, c, officeFile(), {}} << QStringList{u"miltona.journal=x"_s} << false
            << u"前回中断した書き込み"_s;
        QTest::newRow("an empty year file")
            << OfficeFiles{c, c, officeFile(), {OfficeFiles::Year{u"a.dat"_s, QByteArray(), {}}}}
            << QStringList() << false << u"レコードがありません"_s;
        // With sameYearTwice set, the test passes the first year file's path a second time.
        QTest::newRow("a year file given twice")
            << OfficeFiles{c, c, officeFile(), {OfficeFiles::Year{u"a.dat"_s, c, {}}}}
            << QStringList() << true << u"二度指定"_s;
    }

    void readRefused()
    {
        QFETCH(OfficeFiles, files);
        QFETCH(QStringList, extra);
        QFETCH(bool, sameYearTwice);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The data folder goes in f and the year files in y. The returned paths are the year list
        // handed to read.
        QStringList years = layOut(files, dir.filePath(u"f"_s), dir.filePath(u"y"_s));
        // section splits at the first '=' only, so the text after it may itself contain '='.
        for (const QString& item : extra)
            QVERIFY(writeFile(dir.filePath(u"f/"_s + item.section(u'=', 0, 0)),
                              item.section(u'=', 1).toUtf8()));
        if (sameYearTwice)
            years << years.first();
        const Result<FolderLedger> read = FolderFiles::read(dir.filePath(u"f"_s), years);
        QVERIFY(!read.ok());
        QVERIFY2(read.reason().contains(message), qPrintable(read.reason()));
    }

    void writeRefused_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<QString>("message");
        QTest::newRow("a write left unfinished")
            << u"miltona.journal"_s << u"前回中断した書き込み"_s;
        QTest::newRow("a file of that name") << u"Vandrel_Bup.dat"_s << u"--replace"_s;
        QTest::newRow("a year file of that name") << u"a.dat"_s << u"--replace"_s;
        QTest::newRow("its office data") << u"a_事務所.csv"_s << u"--replace"_s;
    }

    // Nothing is written when anything is in the way: the folder holds what it held.
    void writeRefused()
    {
        QFETCH(QString, there);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(there), "kept"));
        const QByteArray a = records(1, 2, "A");
        // The ledger includes a year file a.dat with an office copy. With years on, a write would
        // also create a_事務所.csv, which is why that name can be in the way.
        const FolderLedger ledger{
            QByteArray(), a, officeFile(), {FolderLedger::YearFile{u"a.dat"_s, a, officeFile()}}};
        // Years are written and replace is off, so any file already present with one of the
        // ledger's names must refuse the write.
        const Result<QStringList> written =
            FolderFiles::write(dir.path(), ledger, FolderFiles::WriteOptions{true, false});
        QVERIFY(!written.ok());
        QVERIFY2(written.reason().contains(message), qPrintable(written.reason()));
        // The folder must end up holding only the planted file, still reading "kept". Files whose
        // names were free were not written either.
        QCOMPARE(filesIn(dir.path()), (QMap<QString, QByteArray>{{there, "kept"}}));
    }
};

QTEST_GUILESS_MAIN(FolderLedgerTest)
#include "tst_folderledger.moc"
